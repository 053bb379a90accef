# cmake -DSETTINGS=<file> -P try_it.cmake: tries one experiment that a
# program's comment offers, a line of the form
#   // Try it: change `<code>` to `<other code>`. <what then happens>
#   // Try it: delete `<code>`. <what then happens>
# It puts the change into a copy of the program in the build tree, builds the
# copy as the program is built, and checks the outcome that the table in
# tests/CMakeLists.txt gives for it. SETTINGS, written by that table, sets:
#   SOURCE    the program's source file, which is only read
#   INDEX     which of its experiments this is, from 1
#   COUNT     how many the table has for the program
#   COPY      the copy to write; TARGET, the build's target for it, and FILE, its binary
#   BUILD_DIR and CONFIG, the build and its configuration
#   LAUNCHER  what starts a program of this build here (an emulator, or nothing)
#   WINDOWS   whether the program is a Windows one
#   OUTCOME   DOES_NOT_COMPILE, PRINTS or TERMINATES
#   EXPECTED  for DOES_NOT_COMPILE, what an error about the copy names; for
#             PRINTS, its exact standard output, with exit status 0 and
#             nothing on standard error
cmake_minimum_required(VERSION 3.22)
include(${SETTINGS})
get_filename_component(program ${SOURCE} NAME_WE)

# Says why, with the texts as they are (FATAL_ERROR would rewrap them), and fails.
function(fail text)
  message(NOTICE "${program}, experiment ${INDEX}: ${text}")
  message(FATAL_ERROR "${program}, experiment ${INDEX} failed")
endfunction()

file(READ ${SOURCE} source)

# The experiments, in order: the INDEX-th is kept, and all are counted.
set(marker "// Try it: ")
set(rest "${source}")
set(found 0)
set(line "")
while(TRUE)
  string(FIND "${rest}" "${marker}" at)
  if(at LESS 0)
    break()
  endif()
  math(EXPR found "${found} + 1")
  string(SUBSTRING "${rest}" ${at} -1 rest)
  string(FIND "${rest}" "\n" end)
  if(end LESS 0)
    fail("its source does not end with a new line")
  endif()
  if(found EQUAL INDEX)
    string(SUBSTRING "${rest}" 0 ${end} line)
  endif()
  string(SUBSTRING "${rest}" ${end} -1 rest)
endwhile()
if(NOT found EQUAL COUNT)
  fail("its comment offers ${found} experiments, and the table in tests/CMakeLists.txt checks ${COUNT}")
endif()
if(found EQUAL 0)
  fail("its comment offers no experiment")
endif()

if(line MATCHES "^// Try it: change `([^`]+)` to `([^`]*)`")
  set(find "${CMAKE_MATCH_1}")
  set(put "${CMAKE_MATCH_2}")
elseif(line MATCHES "^// Try it: delete `([^`]+)`")
  set(find "${CMAKE_MATCH_1}")
  set(put "")
else()
  fail("not of the form \"change `code` to `code`\" or \"delete `code`\": ${line}")
endif()

# The code to change must stand exactly once in the program outside its
# comments; else the experiment no longer fits the code it was written for.
string(REGEX REPLACE "//[^\n]*" "" code "${source}")
string(REPLACE "${find}" "" rest "${code}")
string(LENGTH "${code}" with)
string(LENGTH "${rest}" without)
string(LENGTH "${find}" length)
math(EXPR times "(${with} - ${without}) / ${length}")
if(NOT times EQUAL 1)
  fail("stale: `${find}` stands ${times} times in the program's code, not once")
endif()

# The comment's own copy of the code changes too, which changes nothing.
string(REPLACE "${find}" "${put}" changed "${source}")
file(WRITE ${COPY} "${changed}")

execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --config ${CONFIG} --target ${TARGET}
                RESULT_VARIABLE built OUTPUT_VARIABLE log ERROR_VARIABLE log TIMEOUT 300)
get_filename_component(copy_name ${COPY} NAME)
if(OUTCOME STREQUAL "DOES_NOT_COMPILE")
  if(built EQUAL 0)
    fail("it compiled, and it should not have")
  endif()
  # g++, clang and MSVC all name the file before the error on one line.
  string(REPLACE "." "\\." copy_pattern "${copy_name}")
  if(NOT log MATCHES "[^\n]*${copy_pattern}[^\n]*error[^\n]*${EXPECTED}")
    fail("its build failed, but no error about ${copy_name} names ${EXPECTED}:\n${log}")
  endif()
  message(STATUS "${program}: `${find}` -> `${put}` does not compile, as promised")
  return()
endif()
if(NOT built EQUAL 0)
  fail("its build failed:\n${log}")
endif()

# Through files, read as hex, which keeps every byte: read as text, CMake
# drops each CR.
execute_process(COMMAND ${LAUNCHER} ${FILE} RESULT_VARIABLE status OUTPUT_FILE ${COPY}.out ERROR_FILE ${COPY}.err
                TIMEOUT 30)
file(READ ${COPY}.out out)
file(READ ${COPY}.err err)
file(READ ${COPY}.out out_bytes HEX)
file(READ ${COPY}.err err_bytes HEX)
if(status MATCHES "timeout")
  fail("it did not end within 30 s, and was killed")
endif()
if(OUTCOME STREQUAL "TERMINATES")
  # std::terminate calls abort: SIGABRT on POSIX, which CMake reports as
  # "Subprocess aborted", and exit status 3 on Windows.
  if(WINDOWS)
    set(aborted "3")
  else()
    set(aborted "Subprocess aborted")
  endif()
  if(NOT status STREQUAL aborted)
    fail("it ended with '${status}', not '${aborted}'\nstandard output:\n${out}\nstandard error:\n${err}")
  endif()
  message(STATUS "${program}: `${find}` -> `${put}` ends in std::terminate, as promised")
elseif(OUTCOME STREQUAL "PRINTS")
  if(WINDOWS)
    string(REPLACE "\n" "\r\n" EXPECTED "${EXPECTED}")
  endif()
  string(HEX "${EXPECTED}" expected_bytes)
  if(NOT status STREQUAL "0" OR NOT out_bytes STREQUAL expected_bytes OR NOT err_bytes STREQUAL "")
    fail("it ended with '${status}', not 0, or it did not print exactly what was promised\n\
standard output:\n[${out}]\nexpected:\n[${EXPECTED}]\nstandard error:\n[${err}]\n\
(in hex) standard output ${out_bytes}, expected ${expected_bytes}")
  endif()
  message(STATUS "${program}: `${find}` -> `${put}` prints what was promised")
else()
  fail("unknown outcome ${OUTCOME}")
endif()
