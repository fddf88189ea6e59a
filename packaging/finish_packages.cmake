# Run by CPack once the packages are made, for what its DEB generator has no variable for:
# - "Multi-Arch: same" in the control file of each package named in CPACK_LEXPAK_MULTI_ARCH_SAME;
# - no maintainer script that only calls ldconfig, which CPack writes for a package with a
#   library in /usr/lib/...: the library's package activates dpkg's ldconfig trigger instead
#   (its triggers file), as Debian asks.
# A package is unpacked and built again by dpkg-deb, its files and their sums unchanged.
find_program(DPKG_DEB dpkg-deb REQUIRED)
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name ${deb} NAME)
  string(REGEX REPLACE "_.*" "" package "${name}")
  set(tree ${deb}.tree)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND ${DPKG_DEB} --raw-extract ${deb} ${tree} COMMAND_ERROR_IS_FATAL ANY)
  set(changed OFF)
  file(READ ${tree}/DEBIAN/control control)
  if(package IN_LIST CPACK_LEXPAK_MULTI_ARCH_SAME AND NOT control MATCHES "\nMulti-Arch:")
    # After Architecture:, which CPack writes first.
    string(REGEX REPLACE "(Architecture: [^\n]*\n)" "\\1Multi-Arch: same\n" control "${control}")
    file(WRITE ${tree}/DEBIAN/control "${control}")
    set(changed ON)
  endif()
  foreach(script postinst postrm)
    if(EXISTS ${tree}/DEBIAN/${script})
      file(READ ${tree}/DEBIAN/${script} text)
      if(text MATCHES "^#!/bin/sh\n+set -e\n+if \\[ \"\\$1\" = \"[a-z]+\" \\]; then\n\tldconfig\nfi\n*$")
        if(NOT EXISTS ${tree}/DEBIAN/triggers)
          message(FATAL_ERROR "${name}: its ${script} calls ldconfig and it has no triggers file")
        endif()
        file(REMOVE ${tree}/DEBIAN/${script})
        set(changed ON)
      endif()
    endif()
  endforeach()
  if(changed)
    execute_process(COMMAND ${DPKG_DEB} --root-owner-group -Zxz --build ${tree} ${deb} OUTPUT_QUIET
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
  file(REMOVE_RECURSE ${tree})
endforeach()
