# require_tool(<variable> <program> <Debian package> [<directory>...]): finds a
# program the target needs, or stops the configure naming the package that
# provides it.
function(require_tool variable program package)
  find_program(${variable} NAMES ${program} PATHS ${ARGN} NO_CACHE)
  if(NOT ${variable})
    message(FATAL_ERROR "${program} not found: install the Debian package ${package}")
  endif()
  set(${variable} "${${variable}}" PARENT_SCOPE)
endfunction()

# Libraries and headers of a cross target live under /usr/<triplet>; the
# host's must never be picked up in their place.
macro(use_cross_sysroot sysroot)
  set(CMAKE_FIND_ROOT_PATH ${sysroot})
  set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
  set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
endmacro()
