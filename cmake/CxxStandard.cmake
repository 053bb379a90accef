# The C++ standard the programs are built with.
set(PROGRAM_CXX_STANDARD 17 CACHE STRING "C++ standard the programs are built with: 11, 14, 17, 20, 23 or 26")
set_property(CACHE PROGRAM_CXX_STANDARD PROPERTY STRINGS 11 14 17 20 23 26)

# CMake 3.25 predates clang 17: it asks it for C++23 by the draft name c++2b,
# and for C++26 not at all. Only for clang's own command line: clang-cl, whose
# compiler id is Clang too, takes MSVC's /std: options instead.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND NOT CMAKE_CXX_COMPILER_FRONTEND_VARIANT STREQUAL "MSVC"
   AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 17)
  set(CMAKE_CXX23_STANDARD_COMPILE_OPTION -std=c++23)
  set(CMAKE_CXX23_EXTENSION_COMPILE_OPTION -std=gnu++23)
  set(CMAKE_CXX26_STANDARD_COMPILE_OPTION -std=c++2c)
  set(CMAKE_CXX26_EXTENSION_COMPILE_OPTION -std=gnu++2c)
endif()
