# cmake -P tests/warnings.cmake: the warnings that cmake/Warnings.cmake asks
# each compiler for, and those that a program's build leaves out, each list
# whole, in its order; and the comparison shown to tell a list from the
# same list with a flag changed, and the check to fail on a copy of the file
# with flags taken out. The lists are here, apart from the file that they
# check, so that no one edit changes both. -DWARNINGS_FILE=<file> checks that
# file instead, alone.
cmake_policy(VERSION 3.22)
set(planting OFF)
if(NOT DEFINED WARNINGS_FILE)
  set(WARNINGS_FILE ${CMAKE_CURRENT_LIST_DIR}/../cmake/Warnings.cmake)
  set(planting ON)
endif()
include(${WARNINGS_FILE})
set(gnu_warnings -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast -Wcast-qual
                 -Wundef)
# differs(<variable> <got> <expected>): sets the variable where the two
# lists differ, in any flag, in their order or in their length.
function(differs variable got expected)
  set(${variable} OFF PARENT_SCOPE)
  if(NOT "${got}" STREQUAL "${expected}")
    set(${variable} ON PARENT_SCOPE)
  endif()
endfunction()
# expect(<compiler id> <front end> <warnings> <exemptions>): each list whole.
function(expect id frontend expected exemptions)
  project_warnings(warnings "${id}" "${frontend}")
  lesson_exemptions(left_out "${id}")
  differs(other_warnings "${warnings}" "${expected}")
  differs(other_exemptions "${left_out}" "${exemptions}")
  if(other_warnings OR other_exemptions)
    message(FATAL_ERROR "${id} with the front end '${frontend}': '${warnings}', leaving out '${left_out}'; "
                        "not '${expected}', leaving out '${exemptions}'")
  endif()
  message(STATUS "${id} with the front end '${frontend}': ${warnings}, leaving out '${left_out}'")
endfunction()
expect(MSVC "" "/W4;/permissive-" "/wd4670;/wd4673")
expect(MSVC MSVC "/W4;/permissive-" "/wd4670;/wd4673")
expect(Clang MSVC "/W4;/permissive-" "")
expect(Clang GNU "${gnu_warnings}" "")
expect(AppleClang GNU "${gnu_warnings}" "")
expect(GNU GNU "${gnu_warnings}" "")
expect(Intel "" "" "")
# The comparison tells the list from the same list with any one flag left
# out, with the first two swapped, and with one more.
function(must_tell what plant)
  differs(told "${plant}" "${gnu_warnings}")
  if(NOT told)
    message(FATAL_ERROR "the check of the warnings does not tell the list ${what} from the list itself")
  endif()
endfunction()
set(count 0)
foreach(flag IN LISTS gnu_warnings)
  set(without "${gnu_warnings}")
  list(REMOVE_ITEM without ${flag})
  must_tell("without ${flag}" "${without}")
  math(EXPR count "${count} + 1")
endforeach()
set(swapped "${gnu_warnings}")
list(REMOVE_AT swapped 0)
list(INSERT swapped 1 -Wall)
must_tell("with -Wall second" "${swapped}")
must_tell("with -Werror more" "${gnu_warnings};-Werror")
math(EXPR count "${count} + 2")
message(STATUS "the check of the warnings tells the list from each of ${count} lists with a flag changed")

# The whole check, on a copy of cmake/Warnings.cmake with -Wextra, -Wconversion
# and -Wsign-conversion taken out of the list for GNU's options, must fail.
if(planting)
  file(READ ${WARNINGS_FILE} text)
  string(REPLACE " -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion " " -Wpedantic -Wshadow " planted "${text}")
  if(planted STREQUAL text)
    message(FATAL_ERROR "the flags to take out are not in ${WARNINGS_FILE} as this copies it")
  endif()
  set(copy ${CMAKE_CURRENT_BINARY_DIR}/warnings-planted.cmake)
  file(WRITE ${copy} "${planted}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DWARNINGS_FILE=${copy} -P ${CMAKE_CURRENT_LIST_FILE}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out TIMEOUT 120)
  file(REMOVE ${copy})
  if(status EQUAL 0 OR NOT out MATCHES "Clang with the front end 'GNU':")
    message(FATAL_ERROR "the check passed, or failed otherwise, with -Wextra, -Wconversion and -Wsign-conversion "
                        "taken out (status ${status}):\n${out}")
  endif()
  message(STATUS "the check fails with -Wextra, -Wconversion and -Wsign-conversion taken out")
endif()
