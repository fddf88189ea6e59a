# Reliability: every host call of a conversion failed in turn, and real faults against the
# built program. Both need the driver and the program, declared before this piece.
if(NOT TARGET lexpak_driver OR NOT TARGET lexpak_host_faulty OR NOT TARGET lexpak)
  return()
endif()

lexpak_test(lexpak_fault_sweep_test ${CMAKE_CURRENT_LIST_DIR}/fault_sweep_test.cpp
            LIBS lexpak_driver lexpak_command_tail lexpak_host_files lexpak_host_faulty lexpak_host_video)

if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/real_faults_test.cpp)
  lexpak_test(lexpak_real_faults_test ${CMAKE_CURRENT_LIST_DIR}/real_faults_test.cpp
              LIBS lexpak_program_runner lexpak_driver lexpak_host_files lexpak_host_video)
endif()
