add_library(lexpak_host_options ${CMAKE_CURRENT_LIST_DIR}/host_options.cpp)
target_link_libraries(lexpak_host_options PUBLIC lexpak_textutil lexpak_word_query)
target_compile_definitions(lexpak_host_options PRIVATE LEXPAK_VERSION="${PROJECT_VERSION}")
lexpak_test(lexpak_host_options_test ${CMAKE_CURRENT_LIST_DIR}/host_options_test.cpp LIBS lexpak_host_options)
