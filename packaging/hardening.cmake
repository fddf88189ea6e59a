# The hardening the shipped program is built with: fortified memory and string functions,
# the stack protector, a relocation table made read-only once every symbol is bound at start
# (relro, bindnow) and a position-independent executable. Only the Release configuration
# takes it; the debug, sanitizer and fuzzing builds stay as they are, so that what they
# find and report is not changed by it.
#
# Where dpkg-buildflags exists it says which flags this Debian release hardens with, and
# only those are kept: its -O2 and -g would override the Release configuration's own
# optimisation. Elsewhere the same flags are given by hand.
function(lexpak_harden_release)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    return()
  endif()

  set(hardening_compile "")
  set(hardening_link "")
  find_program(LEXPAK_DPKG_BUILDFLAGS dpkg-buildflags)
  if(LEXPAK_DPKG_BUILDFLAGS)
    set(hardening_pattern
        "^(-D_FORTIFY_SOURCE=[0-9]+|-U_FORTIFY_SOURCE|-fstack-protector(-strong|-all)?|-fstack-clash-protection|-fcf-protection(=.*)?|-mbranch-protection=.*|-Wformat(=.*)?|-Werror=format-security|-fPIE|-pie|-specs=.*|-Wl,-z,(relro|now))$")
    # Debian leaves bindnow out unless asked. A packager who says which hardening they want
    # is followed: dpkg-buildflags takes the last hardening= setting alone, so adding ours
    # would not combine with theirs.
    set(options "$ENV{DEB_BUILD_MAINT_OPTIONS}")
    if(NOT options MATCHES "(^|[ \t,])hardening=")
      string(PREPEND options "hardening=+all ")
    endif()
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
      execute_process(COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_MAINT_OPTIONS=${options}"
                              ${LEXPAK_DPKG_BUILDFLAGS} --get ${kind}
                      OUTPUT_VARIABLE flags RESULT_VARIABLE failed ERROR_QUIET
                      OUTPUT_STRIP_TRAILING_WHITESPACE)
      if(failed)
        message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
      endif()
      separate_arguments(flags UNIX_COMMAND "${flags}")
      foreach(flag IN LISTS flags)
        if(NOT flag MATCHES "${hardening_pattern}")
          continue()
        endif()
        if(kind STREQUAL "LDFLAGS")
          list(APPEND hardening_link "${flag}")
        else()
          list(APPEND hardening_compile "${flag}")
        endif()
      endforeach()
    endforeach()
  else()
    set(hardening_compile -D_FORTIFY_SOURCE=2 -fstack-protector-strong -Wformat -Werror=format-security -fPIE)
    set(hardening_link -Wl,-z,relro -Wl,-z,now -pie)
  endif()

  # A Windows executable has no relocation table to make read-only and is position-independent
  # (ASLR) and non-executable in its data (DEP) by the linker's defaults; of the rest, the
  # stack protector and fortified functions need mingw-w64's libssp, which the driver links
  # when the link is given the stack protector too.
  if(WIN32)
    list(FILTER hardening_compile EXCLUDE REGEX "^(-fPIE|-specs=.*)$")
    set(hardening_link "")
    foreach(flag IN LISTS hardening_compile)
      if(flag MATCHES "^-fstack-protector")
        list(APPEND hardening_link "${flag}")
      endif()
    endforeach()
  endif()

  foreach(flag IN LISTS hardening_compile)
    add_compile_options("$<$<CONFIG:Release>:${flag}>")
  endforeach()
  foreach(flag IN LISTS hardening_link)
    if(flag STREQUAL "-pie")
      # A shared library linked with -pie would be an executable.
      add_link_options("$<$<AND:$<CONFIG:Release>,$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>>:-pie>")
    else()
      add_link_options("$<$<CONFIG:Release>:${flag}>")
    endif()
  endforeach()
endfunction()

lexpak_harden_release()
