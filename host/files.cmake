# The files of this machine: the handle core over the platform's machine calls (which the
# platform folder adds), and what an interrupting signal must still do.
add_library(lexpak_interruption)
add_library(lexpak_host_files ${CMAKE_CURRENT_LIST_DIR}/handle_files.cpp ${CMAKE_CURRENT_LIST_DIR}/buffered_file.cpp)
target_link_libraries(lexpak_host_files PUBLIC lexpak_cp437 lexpak_interruption lexpak_host_threads)

# The host the program runs on, picked by the build.
add_library(lexpak_default_host ${CMAKE_CURRENT_LIST_DIR}/default_host.cpp)
target_link_libraries(lexpak_default_host PUBLIC lexpak_host_files lexpak_host_video)

# Scratch folders and running another program, for the tests and the fuzz targets.
add_library(lexpak_host_scratch)
target_link_libraries(lexpak_host_scratch PUBLIC lexpak_host_files)

# The cases every machine's files pass alike, which each machine's test program runs over its own.
if(LEXPAK_TESTS)
  add_library(lexpak_files_conformance OBJECT ${CMAKE_CURRENT_LIST_DIR}/files_conformance.cpp)
  target_link_libraries(lexpak_files_conformance PUBLIC lexpak_host_files GTest::gtest)
endif()

lexpak_test(lexpak_buffered_file_test ${CMAKE_CURRENT_LIST_DIR}/buffered_file_test.cpp LIBS lexpak_host_files)
