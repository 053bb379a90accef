# A Linux target built with Debian's cross g++ and run through qemu-user. Its
# configure preset names it with two cache variables, so a new target needs no
# CMake code: four presets (configure, build, test and workflow) in
# cmake/presets/targets.json, and its compiler's package in .ci/run.
#   CROSS_TRIPLET   the GNU triplet, which names the compiler, its Debian
#                   package and the target's libraries: arm-linux-gnueabihf
#   CROSS_EMULATOR  the qemu-user program that runs it: qemu-arm
include(${CMAKE_CURRENT_LIST_DIR}/require.cmake)
if(NOT CROSS_TRIPLET OR NOT CROSS_EMULATOR)
  message(FATAL_ERROR "This toolchain needs CROSS_TRIPLET and CROSS_EMULATOR, for example "
                      "-DCROSS_TRIPLET=aarch64-linux-gnu -DCROSS_EMULATOR=qemu-aarch64")
endif()
# The checks' own builds read this file again; they need the two as well.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CROSS_TRIPLET CROSS_EMULATOR)

set(CMAKE_SYSTEM_NAME Linux)
string(REGEX REPLACE "-.*" "" CMAKE_SYSTEM_PROCESSOR ${CROSS_TRIPLET})
require_tool(CMAKE_CXX_COMPILER ${CROSS_TRIPLET}-g++ g++-${CROSS_TRIPLET})
require_tool(CMAKE_C_COMPILER ${CROSS_TRIPLET}-gcc gcc-${CROSS_TRIPLET})
require_tool(qemu ${CROSS_EMULATOR} qemu-user)
use_cross_sysroot(/usr/${CROSS_TRIPLET})
# -L: where a dynamically linked binary's loader and libraries are.
set(CMAKE_CROSSCOMPILING_EMULATOR ${qemu} -L /usr/${CROSS_TRIPLET})
