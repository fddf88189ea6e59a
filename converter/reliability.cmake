# Reliability: every host call of a conversion failed in turn, and real faults against the
# built program.

lexpak_test(lexpak_fault_sweep_test ${CMAKE_CURRENT_LIST_DIR}/fault_sweep_test.cpp
            LIBS lexpak_driver lexpak_command_tail lexpak_default_host lexpak_host_test_support lexpak_host_video)

# The real faults are POSIX's own (mount, setpriv, /dev/full, signals); scripts/windows-e2e
# gives lexpak.exe a full disk under Wine. Files past 2 GiB are read on every host.
if(NOT WIN32)
  lexpak_test(lexpak_real_faults_test ${CMAKE_CURRENT_LIST_DIR}/real_faults_test.cpp LIBS lexpak_host_files)
endif()
lexpak_test(lexpak_large_file_test ${CMAKE_CURRENT_LIST_DIR}/large_file_test.cpp
            LIBS lexpak_driver lexpak_default_host lexpak_host_test_support lexpak_host_video)
