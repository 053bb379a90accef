# Linux on s390x, a 64-bit big-endian machine, run through qemu-user.
set(CMAKE_SYSTEM_PROCESSOR s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-qemu.cmake)
