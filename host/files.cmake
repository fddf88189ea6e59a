add_library(lexpak_cp437 ${CMAKE_CURRENT_LIST_DIR}/cp437.cpp ${CMAKE_CURRENT_LIST_DIR}/utf8.cpp)

# What an interrupting signal must still do, for every host piece that leaves something behind.
if(WIN32)
  add_library(lexpak_interruption ${CMAKE_CURRENT_LIST_DIR}/win32_interruption.cpp)
else()
  add_library(lexpak_interruption ${CMAKE_CURRENT_LIST_DIR}/interruption.cpp)
endif()

# The files of this machine (on POSIX with the search for a name in any case; on Windows with
# its names, its failure codes and its wide arguments), and the base of the doubles that wrap them.
if(WIN32)
  set(machine_files ${CMAKE_CURRENT_LIST_DIR}/win32_files.cpp ${CMAKE_CURRENT_LIST_DIR}/win32_names.cpp
                    ${CMAKE_CURRENT_LIST_DIR}/win32_errors.cpp ${CMAKE_CURRENT_LIST_DIR}/win32_arguments.cpp)
else()
  set(machine_files ${CMAKE_CURRENT_LIST_DIR}/posix_files.cpp ${CMAKE_CURRENT_LIST_DIR}/dos_names.cpp)
endif()
add_library(lexpak_host_files ${machine_files} ${CMAKE_CURRENT_LIST_DIR}/buffered_file.cpp
                              ${CMAKE_CURRENT_LIST_DIR}/forwarding_files.cpp)
target_link_libraries(lexpak_host_files PUBLIC lexpak_cp437 lexpak_interruption)

# The host the program runs on, picked by the build.
add_library(lexpak_default_host ${CMAKE_CURRENT_LIST_DIR}/${platform}_default_host.cpp
                                ${CMAKE_CURRENT_LIST_DIR}/${platform}_ready_signal.cpp
                                ${CMAKE_CURRENT_LIST_DIR}/${platform}_usable_cores.cpp)
target_link_libraries(lexpak_default_host PUBLIC lexpak_host_files lexpak_host_video)

# What the tests and fuzz targets ask of the host: the fault double, scratch folders and
# running another program.
add_library(lexpak_host_test_support
  ${CMAKE_CURRENT_LIST_DIR}/faulty_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/${platform}_scratch_folder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/${platform}_process_runner.cpp)
target_link_libraries(lexpak_host_test_support PUBLIC lexpak_host_files)

if(WIN32)
  lexpak_test(lexpak_win32_files_test ${CMAKE_CURRENT_LIST_DIR}/win32_files_test.cpp LIBS lexpak_host_files)
  lexpak_test(lexpak_win32_arguments_test ${CMAKE_CURRENT_LIST_DIR}/win32_arguments_test.cpp
              LIBS lexpak_host_files lexpak_command_tail)
else()
  lexpak_test(lexpak_posix_files_test ${CMAKE_CURRENT_LIST_DIR}/posix_files_test.cpp LIBS lexpak_host_files)
  lexpak_test(lexpak_dos_names_test ${CMAKE_CURRENT_LIST_DIR}/dos_names_test.cpp LIBS lexpak_host_files)
endif()
lexpak_test(lexpak_buffered_file_test ${CMAKE_CURRENT_LIST_DIR}/buffered_file_test.cpp LIBS lexpak_host_files)
lexpak_test(lexpak_utf8_test ${CMAKE_CURRENT_LIST_DIR}/utf8_test.cpp LIBS lexpak_cp437)
