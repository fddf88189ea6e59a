# Writes the manual page as plain text and the README, both with CR LF line ends, for the
# Windows package. Run with -P and GROFF, MANUAL, MANUAL_TEXT, README, README_TEXT defined.
execute_process(COMMAND ${GROFF} -man -Tutf8 -P-cbou ${MANUAL}
                OUTPUT_VARIABLE manual
                COMMAND_ERROR_IS_FATAL ANY)
file(READ ${README} readme)
foreach(pair "manual;${MANUAL_TEXT}" "readme;${README_TEXT}")
  list(GET pair 0 name)
  list(GET pair 1 target)
  string(REPLACE "\r\n" "\n" text "${${name}}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${target} "${text}")
endforeach()
