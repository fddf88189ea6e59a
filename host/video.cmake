# The screen store, the terminal presenter of this platform (its folder adds it) and what
# every presenter shares.
add_library(lexpak_host_video host_video.cpp plain_screen.cpp glyphs.cpp)
target_link_libraries(lexpak_host_video PUBLIC lexpak_cp437 lexpak_interruption)
if(NOT WIN32)
  # A job set going in the background is watched for its return to the foreground.
  target_link_libraries(lexpak_host_video PRIVATE lexpak_host_threads)
endif()
lexpak_test(lexpak_host_video_test host_video_test.cpp glyphs_test.cpp LIBS lexpak_host_video)
