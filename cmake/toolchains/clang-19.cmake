# Linux x86-64 with clang 19, newer than Debian 12's own clang; Debian 12 and 13 both have it.
include(${CMAKE_CURRENT_LIST_DIR}/require.cmake)
require_tool(CMAKE_CXX_COMPILER clang++-19 clang-19)
require_tool(CMAKE_C_COMPILER clang-19 clang-19)
