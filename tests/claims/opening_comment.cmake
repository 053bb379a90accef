# cmake -DSOURCE=<file> -DPROGRAM=<binary> -DLAUNCHER=<list> -DWINDOWS=<bool> -DOUT=<prefix>
#   -P opening_comment.cmake
# checks that the program's opening comment, its first paragraph, tells what
# the program does, exactly: "prints `<text>`" (\n a newline) or "prints
# nothing on standard output"; "writes `<text>` to standard error", where it
# writes anything there; and "ends with exit status <n>", where that is not 0.
cmake_minimum_required(VERSION 3.22)
get_filename_component(name ${SOURCE} NAME_WE)
file(READ ${SOURCE} source)

# The first paragraph: the comment lines up to the first empty one.
set(paragraph "")
string(REGEX MATCH "^(//[^\n]*[^/\n][^\n]*\n)+" lines "${source}")
string(REGEX REPLACE "\n//[ ]*" " " paragraph "\n${lines}")
string(STRIP "${paragraph}" paragraph)
if(paragraph STREQUAL "")
  message(FATAL_ERROR "${name}: the file opens with no comment")
endif()

if(paragraph MATCHES "prints nothing on standard output")
  set(out "")
elseif(paragraph MATCHES "prints `([^`]*)`")
  set(out "${CMAKE_MATCH_1}")
else()
  message(FATAL_ERROR "${name}: the opening comment does not say what it prints:\n${paragraph}")
endif()
set(err "")
if(paragraph MATCHES "writes `([^`]*)` to standard error")
  set(err "${CMAKE_MATCH_1}")
endif()
set(status 0)
if(paragraph MATCHES "ends with exit status ([0-9]+)")
  set(status "${CMAKE_MATCH_1}")
endif()

foreach(stream out err)
  string(REPLACE "\\n" "\n" ${stream} "${${stream}}")
  if(WINDOWS)
    string(REPLACE "\n" "\r\n" ${stream} "${${stream}}")
  endif()
  string(HEX "${${stream}}" ${stream}_expected)
endforeach()
execute_process(COMMAND ${LAUNCHER} ${PROGRAM} RESULT_VARIABLE ran OUTPUT_FILE ${OUT}.out ERROR_FILE ${OUT}.err
                TIMEOUT 30)
file(READ ${OUT}.out out_bytes HEX)
file(READ ${OUT}.err err_bytes HEX)
if(NOT ran STREQUAL status OR NOT out_bytes STREQUAL out_expected OR NOT err_bytes STREQUAL err_expected)
  message(FATAL_ERROR "${name}: it does not do what its opening comment says\n"
                      "the comment: status ${status}, standard output ${out_expected}, standard error ${err_expected}\n"
                      "the program: status ${ran}, standard output ${out_bytes}, standard error ${err_bytes}\n"
                      "(bytes in hex)\n${paragraph}")
endif()
message(STATUS "${name} does what its opening comment says")
