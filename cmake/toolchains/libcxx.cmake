# Linux x86-64 with clang++ and LLVM's own C++ library, libc++.
include(${CMAKE_CURRENT_LIST_DIR}/require.cmake)
require_tool(CMAKE_CXX_COMPILER clang++ clang)
require_tool(CMAKE_C_COMPILER clang clang)
set(CMAKE_CXX_FLAGS_INIT -stdlib=libc++)
set(CMAKE_EXE_LINKER_FLAGS_INIT -stdlib=libc++)
foreach(library libc++ libc++abi)
  # clang prints the bare name back when it cannot find the file.
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -stdlib=libc++ -print-file-name=${library}.so
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}")
    message(FATAL_ERROR "${library} not found for clang++: install the Debian packages libc++-dev and libc++abi-dev")
  endif()
endforeach()
