add_library(lexpak_screens screens.cpp screen_names.cpp)
target_link_libraries(lexpak_screens PUBLIC lexpak_dos_files lexpak_dos_video lexpak_textutil lexpak_geterror lexpak_word_set)
lexpak_test(lexpak_screens_test screens_test.cpp screen_names_test.cpp LIBS lexpak_screens)

# A screen shown on a real terminal (tmux, when installed) against the store it painted.
add_executable(screens_demo screens_demo.cpp screens_demo_main.cpp)
target_link_libraries(screens_demo PRIVATE lexpak_screens lexpak_default_host)
# The test drives tmux through POSIX pseudo-terminals, so it is built on POSIX only.
if(NOT WIN32)
  lexpak_test(lexpak_screens_tmux_test screens_tmux_test.cpp screens_demo.cpp LIBS lexpak_screens)
  if(LEXPAK_TESTS)
    target_compile_definitions(lexpak_screens_tmux_test PRIVATE LEXPAK_SCREENS_DEMO="$<TARGET_FILE:screens_demo>"
                                                               LEXPAK_PROGRAM="$<TARGET_FILE:lexpak>")
    add_dependencies(lexpak_screens_tmux_test screens_demo lexpak)
  endif()
endif()
