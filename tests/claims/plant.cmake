# cmake -DPLANT=<file> -P plant.cmake: proves that a check catches one fault.
# PLANT sets:
#   NAME        the fault's test
#   CHECK       reader (the reader alone must reject the planted program, or
#               accept it where CAUGHT is "accepted"), readme, or the SETTINGS
#               of a test of tests/claims/check.cmake, which must then fail
#   SOURCE, FORMS, ERRORS, README   the files a fault may be planted in
#   WRITTEN     where the forms together are written for a reader, untouched
#   EDITS       how many plants; EDIT_<n>_IN (source, forms, errors or readme),
#               EDIT_<n>_FIND and EDIT_<n>_PUT: the text to find, once, and what to put there
#   CAUGHT      what the failure must say (a regular expression)
#   OUT         a directory for the planted copies
cmake_minimum_required(VERSION 3.22)
include(${PLANT})
include(${CMAKE_CURRENT_LIST_DIR}/claims.cmake)

foreach(file source forms errors readme)
  string(TOUPPER ${file} variable)
  get_filename_component(name ${${variable}} NAME)
  set(planted_${file} ${OUT}/${name})
  file(READ ${${variable}} text_${file})
endforeach()
foreach(n RANGE 1 ${EDITS})
  set(in ${EDIT_${n}_IN})
  claims_count(times "${text_${in}}" "${EDIT_${n}_FIND}")
  if(NOT times EQUAL 1)
    message(FATAL_ERROR "${NAME}: the text to plant the fault at stands ${times} times in the ${in}, not once:\n\
${EDIT_${n}_FIND}")
  endif()
  string(REPLACE "${EDIT_${n}_FIND}" "${EDIT_${n}_PUT}" text_${in} "${text_${in}}")
endforeach()
foreach(file source forms errors readme)
  file(WRITE ${planted_${file}} "${text_${file}}")
endforeach()
# What a reader is told to open, which no planted check may write.
file(GLOB written ${WRITTEN}/*.cpp)
set(before "")
foreach(file IN LISTS written)
  file(READ ${file} text)
  string(APPEND before "${file}\n${text}")
endforeach()

if(CHECK STREQUAL "reader")
  set(CLAIMS_FORMS ${planted_forms})
  set(CLAIMS_ERRORS ${planted_errors})
  read_claims(${planted_source} planted)
  if(CAUGHT STREQUAL "accepted")
    if(planted_error)
      message(FATAL_ERROR "${NAME}: the reader rejects what it must accept:\n${planted_error}")
    endif()
    message(STATUS "${NAME}: accepted")
    return()
  endif()
  set(result 1)
  set(log "${planted_error}")
  if(planted_error STREQUAL "")
    set(result 0)
  endif()
elseif(CHECK STREQUAL "readme")
  execute_process(COMMAND ${CMAKE_COMMAND} -DREADME=${planted_readme} -DCHECK=ON
                          -P ${CMAKE_CURRENT_LIST_DIR}/readme.cmake
                  RESULT_VARIABLE result OUTPUT_VARIABLE log ERROR_VARIABLE log TIMEOUT 300)
else()
  execute_process(COMMAND ${CMAKE_COMMAND} -DSETTINGS=${CHECK} -DPLANTED_SOURCE=${planted_source}
                          -DPLANTED_FORMS=${planted_forms} -DPLANTED_ERRORS=${planted_errors}
                          -P ${CMAKE_CURRENT_LIST_DIR}/check.cmake
                  RESULT_VARIABLE result OUTPUT_VARIABLE log ERROR_VARIABLE log TIMEOUT 600)
endif()
set(after "")
foreach(file IN LISTS written)
  file(READ ${file} text)
  string(APPEND after "${file}\n${text}")
endforeach()
if(NOT after STREQUAL before)
  message(FATAL_ERROR "${NAME}: the planted check wrote a file that a reader is told to open, in ${WRITTEN}")
endif()
if(result EQUAL 0)
  message(FATAL_ERROR "${NAME}: it passed with the fault planted:\n${log}")
endif()
if(NOT log MATCHES "${CAUGHT}")
  message(FATAL_ERROR "${NAME}: it failed, but without saying \"${CAUGHT}\":\n${log}")
endif()
message(STATUS "${NAME}: caught, as \"${CAUGHT}\":\n${log}")
