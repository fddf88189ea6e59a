# The Windows package, in place of the Debian one: a ZIP holding lexpak.exe, the README and
# the manual as text, with Windows' line ends, in one folder to put on PATH; gridlex.dll beside
# them, with its import library in lib/ and its header in include/gridlex/, comes from
# gridlex/install.cmake. Included by a Windows build before include(CPack); it uses the groff of
# the build machine for the manual.
find_program(LEXPAK_GROFF groff REQUIRED)

set(windows_manual ${CMAKE_CURRENT_BINARY_DIR}/MANUAL.TXT)
set(windows_readme ${CMAKE_CURRENT_BINARY_DIR}/README.TXT)
add_custom_command(OUTPUT ${windows_manual} ${windows_readme}
                   COMMAND ${CMAKE_COMMAND} -DGROFF=${LEXPAK_GROFF}
                           -DMANUAL=${CMAKE_CURRENT_LIST_DIR}/lexpak.1 -DMANUAL_TEXT=${windows_manual}
                           -DREADME=${PROJECT_SOURCE_DIR}/README.md -DREADME_TEXT=${windows_readme}
                           -P ${CMAKE_CURRENT_LIST_DIR}/windows_texts.cmake
                   DEPENDS ${CMAKE_CURRENT_LIST_DIR}/lexpak.1 ${PROJECT_SOURCE_DIR}/README.md
                           ${CMAKE_CURRENT_LIST_DIR}/windows_texts.cmake
                   VERBATIM)
add_custom_target(lexpak_windows_texts ALL DEPENDS ${windows_manual} ${windows_readme})

if(TARGET lexpak)
  install(TARGETS lexpak RUNTIME DESTINATION .)
endif()
install(FILES ${windows_readme} ${windows_manual} DESTINATION .)

set(CPACK_GENERATOR "ZIP")
set(CPACK_PACKAGE_NAME "lexpak")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_FILE_NAME "lexpak-${PROJECT_VERSION}-windows-x86_64")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_STRIP_FILES ON)
