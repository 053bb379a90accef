# Runs each program in PROGRAMS, whose file is the same item of FILES, through
# LAUNCHER (the target's emulator, or nothing): shows its name, its standard
# output byte for byte and any non-zero exit status, and fails unless every
# program ends with its status in STATUSES.
set(unexpected "")
set(output "${CMAKE_CURRENT_BINARY_DIR}/run_programs.out")

foreach(name file status IN ZIP_LISTS PROGRAMS FILES STATUSES)
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo "== ${name}")
  execute_process(COMMAND ${LAUNCHER} "${file}" OUTPUT_FILE "${output}" RESULT_VARIABLE result)
  execute_process(COMMAND ${CMAKE_COMMAND} -E cat "${output}")

  file(READ "${output}" text HEX)
  if(NOT text STREQUAL "" AND NOT text MATCHES "0a$")
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "")
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "== (no end of line)")
  endif()
  if(NOT result STREQUAL "0")
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "== exit status ${result}")
  endif()
  if(NOT result STREQUAL status)
    list(APPEND unexpected "${name} (${result}, expected ${status})")
  endif()
endforeach()

file(REMOVE "${output}")
if(unexpected)
  list(JOIN unexpected ", " unexpected)
  message(FATAL_ERROR "Unexpected exit status: ${unexpected}")
endif()
