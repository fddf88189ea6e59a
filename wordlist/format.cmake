# The GRIDLEX word-file format: front coding of one word and the reader's record cutting.
add_library(lexpak_gridlex STATIC ${CMAKE_CURRENT_LIST_DIR}/gridlex_format.cpp)

lexpak_test(lexpak_gridlex_format_test ${CMAKE_CURRENT_LIST_DIR}/gridlex_format_test.cpp LIBS lexpak_gridlex)
