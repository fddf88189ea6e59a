# How the machine runs the passes' worker threads.
add_library(lexpak_host_threads ${CMAKE_CURRENT_LIST_DIR}/${platform}_background_thread.cpp)
if(NOT WIN32)
  lexpak_test(lexpak_background_thread_test ${CMAKE_CURRENT_LIST_DIR}/background_thread_test.cpp
              LIBS lexpak_host_threads)
endif()
