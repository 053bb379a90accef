# Linux on 32-bit x86: what the g++ and the clang++ toolchain files share.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
use_cross_sysroot(/usr/i686-linux-gnu)

# An x86-64 kernel normally runs 32-bit programs itself, with the host's own
# 32-bit C and C++ libraries (Debian's libc6-i386 and lib32stdc++6). Where
# either is missing, qemu runs them with the cross libraries instead.
execute_process(COMMAND /lib/ld-linux.so.2 --version
                RESULT_VARIABLE loader_status OUTPUT_QUIET ERROR_QUIET)
if(loader_status EQUAL 0 AND EXISTS /usr/lib32/libstdc++.so.6)
  # Defined but empty: probes and tests run the binaries directly.
  set(CMAKE_CROSSCOMPILING_EMULATOR "")
else()
  require_tool(qemu qemu-i386 qemu-user)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${qemu} -L /usr/i686-linux-gnu)
endif()
