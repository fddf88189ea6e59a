add_library(lexpak_driver
  ${CMAKE_CURRENT_LIST_DIR}/convert_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gridlex_name.cpp
  ${CMAKE_CURRENT_LIST_DIR}/main_sequence.cpp
  ${CMAKE_CURRENT_LIST_DIR}/diagnostics.cpp)
target_link_libraries(lexpak_driver PUBLIC lexpak_passes lexpak_command_line lexpak_screens lexpak_word_set lexpak_dos_files
                                           lexpak_dos_video lexpak_host_video lexpak_textutil
                                           lexpak_command_tail)

# The host's entry turns its command line into the program's words; Windows starts it at wmain.
if(WIN32)
  add_executable(lexpak ${CMAKE_CURRENT_LIST_DIR}/main.cpp ${PROJECT_SOURCE_DIR}/host/win32/entry.cpp)
  target_link_options(lexpak PRIVATE -municode)
else()
  add_executable(lexpak ${CMAKE_CURRENT_LIST_DIR}/main.cpp ${PROJECT_SOURCE_DIR}/host/posix/entry.cpp)
endif()
target_link_libraries(lexpak PRIVATE lexpak_driver lexpak_command_tail lexpak_host_options lexpak_default_host)
# The shipped program carries its own copy of the C++ runtime: finding, mapping and binding the
# shared one at every start cost more than half of what a run on an empty list takes beyond
# starting a process at all (1.9 ms against 1.3 ms and 1.0 ms for /bin/true).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT WIN32)
  target_link_options(lexpak PRIVATE $<$<CONFIG:Release>:-static-libstdc++ -static-libgcc>)
endif()

# The built program run through a POSIX shell, with glibc's iconv as the model of its lines;
# on Windows scripts/windows-e2e runs lexpak.exe under Wine against the Linux build instead.
if(NOT WIN32)
  lexpak_test(lexpak_program_test ${CMAKE_CURRENT_LIST_DIR}/program_test.cpp
              ${CMAKE_CURRENT_LIST_DIR}/program_options_test.cpp ${CMAKE_CURRENT_LIST_DIR}/program_sets_test.cpp
              ${CMAKE_CURRENT_LIST_DIR}/program_lines_test.cpp ${CMAKE_CURRENT_LIST_DIR}/program_terminal_test.cpp
              ${CMAKE_CURRENT_LIST_DIR}/program_grid_test.cpp ${CMAKE_CURRENT_LIST_DIR}/program_docs_test.cpp
              ${CMAKE_CURRENT_LIST_DIR}/program_layers_test.cpp ${CMAKE_CURRENT_LIST_DIR}/program_query_test.cpp
              ${PROJECT_SOURCE_DIR}/testing/list_model.cpp
              LIBS lexpak_textutil)
  if(LEXPAK_TESTS)
    target_compile_definitions(lexpak_program_test PRIVATE LEXPAK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  endif()
else()
  lexpak_test(lexpak_win32_program_test ${CMAKE_CURRENT_LIST_DIR}/win32_program_test.cpp LIBS lexpak_textutil)
endif()

lexpak_test(lexpak_convert_files_test ${CMAKE_CURRENT_LIST_DIR}/convert_files_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/report_lines_test.cpp ${CMAKE_CURRENT_LIST_DIR}/machine_faults_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/gridlex_list_check_test.cpp
            LIBS lexpak_driver lexpak_command_tail lexpak_default_host lexpak_host_test_support lexpak_host_video)

lexpak_test(lexpak_diagnostics_test ${CMAKE_CURRENT_LIST_DIR}/diagnostics_test.cpp
            LIBS lexpak_driver lexpak_host_test_support)
