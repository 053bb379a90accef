# Runs each program in PROGRAMS, whose file is the same item of FILES, through
# LAUNCHER (the target's emulator, or nothing): shows its name, then its
# standard output and its standard error byte for byte, each under a label of
# its own, and any non-zero exit status; fails unless every program ends with
# its status in STATUSES. START and END, where the toolchain gives them, run
# before the first program and after the last (wine's server, held up).
set(unexpected "")
set(out_file "${CMAKE_CURRENT_BINARY_DIR}/run_programs.out")
set(err_file "${CMAKE_CURRENT_BINARY_DIR}/run_programs.err")

function(say text)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${text}")
endfunction()

# show(<label> <file>): the stream's bytes under its label, and " (no-eol)"
# after a last line that no newline ends, as the transcripts write it.
function(show label file)
  file(READ "${file}" text HEX)
  if(text STREQUAL "")
    say("-- ${label}: nothing")
    return()
  endif()
  say("-- ${label}:")
  execute_process(COMMAND ${CMAKE_COMMAND} -E cat "${file}")
  if(NOT text MATCHES "0a$")
    say(" (no-eol)")
  endif()
endfunction()

if(START)
  execute_process(COMMAND ${START} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${START}: ${result}")
  endif()
endif()
foreach(name file status IN ZIP_LISTS PROGRAMS FILES STATUSES)
  say("== ${name}")
  execute_process(COMMAND ${LAUNCHER} "${file}" OUTPUT_FILE "${out_file}" ERROR_FILE "${err_file}"
                  RESULT_VARIABLE result)
  show("standard output" "${out_file}")
  show("standard error" "${err_file}")
  if(NOT result STREQUAL "0")
    say("-- exit status ${result}")
  endif()
  if(NOT result STREQUAL status)
    list(APPEND unexpected "${name} (${result}, expected ${status})")
  endif()
endforeach()

if(END)
  execute_process(COMMAND ${END} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    list(APPEND unexpected "${END}: ${result}")
  endif()
endif()
file(REMOVE "${out_file}" "${err_file}")
if(unexpected)
  list(JOIN unexpected ", " unexpected)
  message(FATAL_ERROR "Unexpected exit status: ${unexpected}")
endif()
