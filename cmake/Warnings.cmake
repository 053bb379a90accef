# The warnings that the build asks for, by the compiler's command line, not
# its name: clang-cl is Clang with MSVC's options, where -Wall would mean
# -Weverything.
#   project_warnings(<variable> <compiler id> <front end>)
# and those that a program's build leaves out, where they warn of what the
# program teaches; a form to write instead is built with them on:
#   lesson_exemptions(<variable> <compiler id>)
# tests/warnings.cmake (the test build.warnings) checks both, for each compiler.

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
