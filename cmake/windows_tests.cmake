# What the Windows tests need before anything of this tree runs under Wine, made at configure
# time so that `cmake --workflow --preset windows` works from a clean tree: the tree's own Wine
# prefix with its server started and warm (test discovery runs every test program under a
# time-out; a first start of Wine takes about 7 s), and GoogleTest built with this toolchain,
# installed where the windows preset's GTest_DIR points. scripts/check-windows does the same
# first and ends the server when all is done; by hand: scripts/wine-prefix build/windows --stop.
execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/wine-prefix ${PROJECT_BINARY_DIR}
                COMMAND_ERROR_IS_FATAL ANY)
if(NOT EXISTS ${PROJECT_BINARY_DIR}/googletest/lib/cmake/GTest/GTestConfig.cmake)
  message(STATUS "Building GoogleTest for Windows into ${PROJECT_BINARY_DIR}/googletest")
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/build-googletest-mingw ${PROJECT_BINARY_DIR}
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
endif()
if(NOT GTest_DIR)
  set(GTest_DIR ${PROJECT_BINARY_DIR}/googletest/lib/cmake/GTest CACHE PATH "GoogleTest built for Windows")
endif()
