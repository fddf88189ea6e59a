# What an installed libgridlex is: the shared library (its runtime component, libgridlex0 in
# Debian's terms) and what a program needs to be built against it (libgridlex-dev): the header,
# the archive, the pkg-config file, the CMake package and the manual page.
set(GRIDLEX_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/gridlex)
# In the Windows ZIP, gridlex.dll lies beside lexpak.exe, in the one folder a user puts on PATH.
set(GRIDLEX_RUNTIME_DIR ${CMAKE_INSTALL_BINDIR})
if(WIN32)
  set(GRIDLEX_RUNTIME_DIR .)
  # The ZIP holds what a Windows program needs to use the library: gridlex.dll, its import
  # library lib/libgridlex.dll.a and the header. Not the archive, which a program could link only
  # together with MinGW's own C++ runtime and threads library, nor the pkg-config file and the
  # CMake package, made to describe the archive too: a Windows build names the header and the
  # import library itself.
  install(FILES gridlex.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/gridlex COMPONENT libgridlex-dev)
  if(GRIDLEX_SHARED)
    install(TARGETS gridlex_shared RUNTIME DESTINATION ${GRIDLEX_RUNTIME_DIR} COMPONENT libgridlex0
            ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libgridlex-dev)
  endif()
  return()
endif()

install(FILES gridlex.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/gridlex COMPONENT libgridlex-dev)
install(TARGETS gridlex EXPORT gridlex_targets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libgridlex-dev)
if(GRIDLEX_SHARED)
  install(TARGETS gridlex_shared EXPORT gridlex_targets
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libgridlex0 NAMELINK_COMPONENT libgridlex-dev
          RUNTIME DESTINATION ${GRIDLEX_RUNTIME_DIR} COMPONENT libgridlex0
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libgridlex-dev)
endif()
install(EXPORT gridlex_targets NAMESPACE gridlex:: FILE gridlex-targets.cmake DESTINATION ${GRIDLEX_CMAKE_DIR}
        COMPONENT libgridlex-dev)

include(CMakePackageConfigHelpers)
configure_package_config_file(gridlex-config.cmake.in ${CMAKE_CURRENT_BINARY_DIR}/gridlex-config.cmake
                              INSTALL_DESTINATION ${GRIDLEX_CMAKE_DIR})
# The soname is 0 while the API grows: a user asks for the version it was written against.
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/gridlex-config-version.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/gridlex-config.cmake ${CMAKE_CURRENT_BINARY_DIR}/gridlex-config-version.cmake
        DESTINATION ${GRIDLEX_CMAKE_DIR} COMPONENT libgridlex-dev)

# The pkg-config file names its folders from where it lies, so that it holds wherever the
# prefix is (a package's /usr, a user's own prefix).
file(RELATIVE_PATH GRIDLEX_PC_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" GRIDLEX_PC_PREFIX "\${pcfiledir}/${GRIDLEX_PC_PREFIX}")
# Linked static, the archive needs the C++ runtime and the threads library beside libc.
set(GRIDLEX_PC_PRIVATE "-lstdc++ -lm")
if(CMAKE_THREAD_LIBS_INIT)
  string(APPEND GRIDLEX_PC_PRIVATE " ${CMAKE_THREAD_LIBS_INIT}")
endif()
configure_file(gridlex.pc.in ${CMAKE_CURRENT_BINARY_DIR}/gridlex.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/gridlex.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT libgridlex-dev)

# The manual page gridlex(3) is compressed and installed with lexpak(1) (packaging/).
