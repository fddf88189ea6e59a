add_library(lexpak_host_video host_video.cpp terminal.cpp glyphs.cpp)
lexpak_test(lexpak_host_video_test host_video_test.cpp terminal_test.cpp glyphs_test.cpp LIBS lexpak_host_video)
