# cmake -DFAULT=<file> -DSETTINGS=<file> -P edit_fault.cmake: proves that
# tests/claims/try_it.cmake catches one fault. FAULT sets PROGRAM_SOURCE, FIND,
# REPLACE and CAUGHT: the fault is planted by replacing FIND with REPLACE in a
# copy of the program's source, and the edit that SETTINGS names is then tried
# on that copy. It must fail, and say CAUGHT (a regular expression).
cmake_minimum_required(VERSION 3.22)
include(${FAULT})
get_filename_component(program ${PROGRAM_SOURCE} NAME)
get_filename_component(fault ${FAULT} NAME_WE)

file(READ ${PROGRAM_SOURCE} text)
string(FIND "${text}" "${FIND}" at)
if(at LESS 0)
  message(FATAL_ERROR "${fault}: the text to plant the fault in is not in ${PROGRAM_SOURCE}:\n${FIND}")
endif()
string(REPLACE "${FIND}" "${REPLACE}" planted "${text}")
get_filename_component(dir ${FAULT} DIRECTORY)
set(source ${dir}/${fault}/${program})
file(WRITE ${source} "${planted}")

execute_process(COMMAND ${CMAKE_COMMAND} -DSETTINGS=${SETTINGS} -DSOURCE_WITH_FAULT=${source}
                        -P ${CMAKE_CURRENT_LIST_DIR}/try_it.cmake
                RESULT_VARIABLE result OUTPUT_VARIABLE log ERROR_VARIABLE log TIMEOUT 300)
if(result EQUAL 0)
  message(FATAL_ERROR "${fault}: the edit passed with the fault planted:\n${log}")
endif()
if(NOT log MATCHES "${CAUGHT}")
  message(FATAL_ERROR "${fault}: the edit failed, but without saying \"${CAUGHT}\":\n${log}")
endif()
message(STATUS "${fault}: caught, as \"${CAUGHT}\"")
