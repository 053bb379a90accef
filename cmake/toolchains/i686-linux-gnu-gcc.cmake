# Linux on 32-bit x86 with g++.
include(${CMAKE_CURRENT_LIST_DIR}/require.cmake)
require_tool(CMAKE_CXX_COMPILER i686-linux-gnu-g++ g++-i686-linux-gnu)
require_tool(CMAKE_C_COMPILER i686-linux-gnu-gcc gcc-i686-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/i686-linux-gnu-common.cmake)
