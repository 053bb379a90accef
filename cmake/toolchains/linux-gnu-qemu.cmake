# A Linux target whose programs run through qemu-user: what the aarch64 and
# s390x toolchain files share. They set CMAKE_SYSTEM_PROCESSOR first, which
# names the cross compiler, its Debian packages and the emulator.
include(${CMAKE_CURRENT_LIST_DIR}/require.cmake)
set(CMAKE_SYSTEM_NAME Linux)
set(triplet ${CMAKE_SYSTEM_PROCESSOR}-linux-gnu)
require_tool(CMAKE_CXX_COMPILER ${triplet}-g++ g++-${triplet})
require_tool(CMAKE_C_COMPILER ${triplet}-gcc gcc-${triplet})
require_tool(qemu qemu-${CMAKE_SYSTEM_PROCESSOR} qemu-user)
use_cross_sysroot(/usr/${triplet})
# -L: where a dynamically linked binary's loader and libraries are.
set(CMAKE_CROSSCOMPILING_EMULATOR ${qemu} -L /usr/${triplet})
