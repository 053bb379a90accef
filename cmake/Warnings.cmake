# The warnings that the build asks for, by the compiler's command line, not
# its name: clang-cl is Clang with MSVC's options, where -Wall would mean
# -Weverything.
#   project_warnings(<variable> <compiler id> <front end>)
# and those that a program's build leaves out, where they warn of what the
# program teaches; a form to write instead is built with them on:
#   lesson_exemptions(<variable> <compiler id>)
# cmake -DCHECK=ON -P cmake/Warnings.cmake checks both, for each compiler.

function(project_warnings variable id frontend)
  if(id STREQUAL "MSVC" OR frontend STREQUAL "MSVC")
    set(warnings /W4 /permissive-)
  elseif(id MATCHES "GNU|Clang")
    set(warnings -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast -Wcast-qual
                 -Wundef)
  else()
    set(warnings "")
  endif()
  set(${variable} "${warnings}" PARENT_SCOPE)
endfunction()

function(lesson_exemptions variable id)
  set(exemptions "")
  if(id STREQUAL "MSVC")
    # At each throw of bounded_stack's exceptions cl says that a handler of their private base will not
    # catch them (C4670, C4673), which is the lesson; clang-cl has no such warnings.
    set(exemptions /wd4670 /wd4673)
  endif()
  set(${variable} "${exemptions}" PARENT_SCOPE)
endfunction()

if(CHECK)
  cmake_policy(VERSION 3.22)
  # expect(<compiler id> <front end> <first warning> <exemptions>)
  function(expect id frontend first exemptions)
    project_warnings(warnings "${id}" "${frontend}")
    lesson_exemptions(left_out "${id}")
    list(GET warnings 0 got)
    if(NOT got STREQUAL first OR NOT left_out STREQUAL exemptions)
      message(FATAL_ERROR "${id} with the front end '${frontend}': ${warnings}, leaving out '${left_out}'; "
                          "not ${first}..., leaving out '${exemptions}'")
    endif()
    message(STATUS "${id} with the front end '${frontend}': ${warnings}, leaving out '${left_out}'")
  endfunction()
  expect(MSVC "" /W4 "/wd4670;/wd4673")
  expect(MSVC MSVC /W4 "/wd4670;/wd4673")
  expect(Clang MSVC /W4 "")
  expect(Clang GNU -Wall "")
  expect(AppleClang GNU -Wall "")
  expect(GNU GNU -Wall "")
endif()
