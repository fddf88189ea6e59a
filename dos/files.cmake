add_library(lexpak_dos_files
  ${CMAKE_CURRENT_LIST_DIR}/dos_error.cpp
  ${CMAKE_CURRENT_LIST_DIR}/error_tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dos_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/read_line.cpp)
