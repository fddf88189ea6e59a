add_library(lexpak_dos_files
  ${CMAKE_CURRENT_LIST_DIR}/dos_error.cpp
  ${CMAKE_CURRENT_LIST_DIR}/error_tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/dos_files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/read_line.cpp)

lexpak_test(lexpak_dos_error_test ${CMAKE_CURRENT_LIST_DIR}/dos_error_test.cpp
            LIBS lexpak_dos_files lexpak_default_host lexpak_host_test_support)
lexpak_test(lexpak_dos_files_test ${CMAKE_CURRENT_LIST_DIR}/dos_files_test.cpp
            LIBS lexpak_dos_files lexpak_default_host lexpak_host_test_support)
lexpak_test(lexpak_line_cut_test ${CMAKE_CURRENT_LIST_DIR}/line_cut_test.cpp LIBS lexpak_dos_files)
