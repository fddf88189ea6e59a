# The screen store, the terminal presenter of this platform (its folder adds it) and what
# every presenter shares.
add_library(lexpak_host_video host_video.cpp plain_screen.cpp glyphs.cpp)
target_link_libraries(lexpak_host_video PUBLIC lexpak_cp437 lexpak_interruption)
lexpak_test(lexpak_host_video_test host_video_test.cpp glyphs_test.cpp LIBS lexpak_host_video)
