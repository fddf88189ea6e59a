# Reading the command tail into the conversion request.
add_library(lexpak_command_line STATIC ${CMAKE_CURRENT_LIST_DIR}/parse_command_line.cpp)
target_link_libraries(lexpak_command_line PUBLIC lexpak_textutil)

lexpak_test(lexpak_parse_command_line_test ${CMAKE_CURRENT_LIST_DIR}/parse_command_line_test.cpp
  LIBS lexpak_command_line)

# Naming a set of word files and showing it.
add_library(lexpak_word_set STATIC ${CMAKE_CURRENT_LIST_DIR}/word_set.cpp)
target_link_libraries(lexpak_word_set PUBLIC lexpak_textutil)
lexpak_test(lexpak_word_set_test ${CMAKE_CURRENT_LIST_DIR}/word_set_test.cpp LIBS lexpak_word_set)
