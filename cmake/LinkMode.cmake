# How the programs are linked, decided once per build by probes that link a
# small program that throws, and run it (through the emulator when the target
# is not this machine). A probe that links with only a linker warning fails:
# a flag the linker ignores, such as -z pack-relative-relocs on aarch64, would
# otherwise look like a pass.
#
# Defines set_program_link_mode(<target>).
include(CheckCXXSourceRuns)

set(link_probe_source "#include <iostream>
int main() { try { throw 1; } catch (int) { std::cout << 1; } return 0; }")

# Options of GNU-style compiler drivers (g++, clang++), not of MSVC or clang-cl.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" AND NOT CMAKE_CXX_COMPILER_FRONTEND_VARIANT STREQUAL "MSVC")
  set(gnu_driver ON)
endif()

set(runtime_link_options "")
if(MINGW)
  # Windows finds a program's DLLs beside it or on the path. Linked statically,
  # each .exe (the tests' too) runs on its own, without libstdc++-6.dll,
  # libgcc_s_seh-1.dll or libwinpthread-1.dll.
  set(runtime_link_options -static)
  add_link_options(${runtime_link_options})
endif()

# link_probe(<result> <compile flags> <link options>...)
function(link_probe result compile_flags)
  set(CMAKE_REQUIRED_FLAGS "${compile_flags}")
  set(CMAKE_REQUIRED_LINK_OPTIONS -Werror -Wl,--fatal-warnings ${runtime_link_options} ${ARGN})
  set(CMAKE_REQUIRED_QUIET ON)
  check_cxx_source_runs("${link_probe_source}" ${result})
  list(JOIN ARGN " " options)
  if(${result})
    message(STATUS "Link probe ${options}: works")
  else()
    message(STATUS "Link probe ${options}: does not work here")
  endif()
endfunction()

if(gnu_driver)
  link_probe(GC_SECTIONS_WORK "" -Wl,--gc-sections)
endif()

# Start-up cost: a dynamically linked program spends nearly all of its run in
# the loader relocating the C++ library. Linked as a static PIE it does not, and
# its first throw stays cheap (a plain -static link makes the unwinder sort
# every frame description in the binary). Packed relative relocations trim the
# rest. On by default only where such a program links and runs.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND gnu_driver)
  link_probe(STATIC_PIE_WORKS -fPIE -static-pie)
  if(STATIC_PIE_WORKS)
    link_probe(PACKED_RELOCATIONS_WORK -fPIE -static-pie -Wl,-z,pack-relative-relocs)
  endif()
endif()
option(STATIC_PIE "Link each program as a static PIE, for the cheapest start-up" "${STATIC_PIE_WORKS}")
if(STATIC_PIE AND NOT STATIC_PIE_WORKS)
  message(FATAL_ERROR "STATIC_PIE is ON, but this toolchain cannot link and run a static PIE")
endif()

function(set_program_link_mode target)
  # MSVC's way to the same end as MinGW's -static: the C and C++ runtimes
  # linked into the .exe. The tests keep the default DLL runtime, as an
  # installed GoogleTest has it.
  set_target_properties(${target} PROPERTIES MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>")
  if(GC_SECTIONS_WORK)
    target_link_options(${target} PRIVATE -Wl,--gc-sections)
  endif()
  if(STATIC_PIE)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_link_options(${target} PRIVATE -static-pie)
    if(PACKED_RELOCATIONS_WORK)
      target_link_options(${target} PRIVATE -Wl,-z,pack-relative-relocs)
    endif()
  endif()
endfunction()
