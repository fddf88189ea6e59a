# How the machine runs the threads that work beside the pass, and how many processors it may
# use (the platform folder adds them).
add_library(lexpak_host_threads ${CMAKE_CURRENT_LIST_DIR}/thread_start.cpp)
find_package(Threads REQUIRED)
target_link_libraries(lexpak_host_threads PUBLIC Threads::Threads)
lexpak_test(lexpak_thread_start_test ${CMAKE_CURRENT_LIST_DIR}/thread_start_test.cpp LIBS lexpak_host_threads)
