# cmake -DSETTINGS=<file> -P try_it.cmake: tries one edit that a program's
# comment offers, an experiment or a form to write instead, a line of the form
#   // Try it: change `<code>` to `<other code>`. <what then happens>
#   // Try it: delete `<code>`. <what then happens>
#   // Instead: change `<code>` to `<other code>`. <why>
# with further lines of the comment indented under it. The first sentence is
# the edit; several are joined with "and" or commas ("change `a` to `b`, and
# `c` to `d`"), and every one is made. In the new code, \n is a line break.
#
# A form to write instead must build warning-free as C++17 and then print and
# end exactly as the program does. What an experiment then does is read from
# the comment's own words, and must be what the table in tests/claims/CMakeLists.txt
# says:
#   PRINTS            "prints `<text>`": exactly that on standard output (\n
#                     in it is a newline), nothing on standard error, status 0
#   DOES_NOT_COMPILE  "It does not compile: <why>", where <why> names the
#                     table's reason, and the compiler's error gives it
#   TERMINATES        "std::terminate ends the program": the exception of the
#                     table's type leaves main, and the runtime says so
# The copy of an experiment is built in the build tree as the program is, but
# as a reader builds it by hand: its warnings stay warnings. SETTINGS sets:
#   KIND      try_it or instead
#   SOURCE    the program's source file, which is only read
#   INDEX     which of its edits of this kind this is, from 1
#   COUNT     how many there are: for try_it, the table's rows for the
#             program; for instead, the lines that configuring found
#   ORIGINAL  the program's own binary, which a form must match
#   COPY      the copy to write; TARGET, the build's target for it, and FILE, its binary
#   BUILD_DIR and CONFIG, the build and its configuration
#   LAUNCHER  what starts a program of this build here (an emulator, or nothing)
#   WINDOWS   whether the program is a Windows one
#   MSVC      whether its C++ runtime is MSVC's, which reports no uncaught exception
#   OUTCOME   PRINTS, DOES_NOT_COMPILE or TERMINATES
#   EXPECTED  for DOES_NOT_COMPILE, the reason (abstract, private, temporary or
#             pointer); for TERMINATES, the exception's type
cmake_minimum_required(VERSION 3.22)
include(${SETTINGS})
# tests/claims/edit_fault.cmake tries the edit on a copy of the source with a fault in it.
if(DEFINED SOURCE_WITH_FAULT)
  set(SOURCE ${SOURCE_WITH_FAULT})
endif()
get_filename_component(program ${SOURCE} NAME_WE)

if(KIND STREQUAL "instead")
  set(marker "// Instead: ")
  set(loose "^[ \t]*(//+|/[*]+|[*])[ \t]*instead[ \t]*:")
  set(what "form to write instead")
else()
  set(marker "// Try it: ")
  set(loose "^[ \t]*(//+|/[*]+|[*])[ \t]*try[ \t_-]*it([^a-z]|$)")
  set(what "experiment")
endif()
string(LENGTH "${marker}" marker_length)

# Says why, with the texts as they are (FATAL_ERROR would rewrap them), and fails.
function(fail text)
  message(NOTICE "${program}, ${what} ${INDEX}: ${text}")
  message(FATAL_ERROR "${program}, ${what} ${INDEX} failed")
endfunction()

# What each reason's error says, in the words of g++, clang and MSVC.
set(reason_abstract "abstract class")
set(reason_private "private|inaccessible")
set(reason_temporary "non-const lvalue reference|expects an lvalue|non-const reference may only be bound")
set(reason_pointer "pointer|->")

file(READ ${SOURCE} source)

# The edits of this kind, in order: the INDEX-th is kept, with the lines under
# it, and all are counted. A line that looks like one but is not written
# exactly so fails, rather than go unseen. Line by line with FIND: a CMake
# list would split a line at a semicolon.
set(found 0)
set(text "")
set(in_experiment FALSE)
set(rest "${source}")
while(NOT rest STREQUAL "")
  string(FIND "${rest}" "\n" end)
  if(end LESS 0)
    fail("its source does not end with a new line")
  endif()
  string(SUBSTRING "${rest}" 0 ${end} line)
  math(EXPR end "${end} + 1")
  string(SUBSTRING "${rest}" ${end} -1 rest)
  string(TOLOWER "${line}" lower)
  if(lower MATCHES "${loose}")
    string(FIND "${line}" "${marker}" at)
    string(SUBSTRING "${line}" 0 ${at} indent)
    if(at LESS 0 OR NOT indent MATCHES "^ *$")
      fail("a line offers a ${what}, but not as \"${marker}\" at the start of a line: ${line}")
    endif()
    math(EXPR found "${found} + 1")
    set(in_experiment FALSE)
    if(found EQUAL INDEX)
      set(in_experiment TRUE)
      math(EXPR at "${at} + ${marker_length}")
      string(SUBSTRING "${line}" ${at} -1 text)
    endif()
  elseif(in_experiment AND line MATCHES "^ *//   +(.*)$")
    string(APPEND text " ${CMAKE_MATCH_1}")
  else()
    set(in_experiment FALSE)
  endif()
endwhile()
if(NOT found EQUAL COUNT)
  fail("its comment offers ${found} of the kind ${marker}and the build made tests for ${COUNT} \
(for Try it, the table in tests/claims/CMakeLists.txt; for Instead, configure again)")
endif()
if(found EQUAL 0)
  fail("its comment offers no ${what}")
endif()

# Each `code` becomes @ in the skeleton, and piece_<n> keeps it.
set(skeleton "")
set(pieces 0)
set(rest "${text}")
while(rest MATCHES "^([^`]*)`([^`]*)`(.*)$")
  math(EXPR pieces "${pieces} + 1")
  string(APPEND skeleton "${CMAKE_MATCH_1}@")
  set(piece_${pieces} "${CMAKE_MATCH_2}")
  set(rest "${CMAKE_MATCH_3}")
endwhile()
if(rest MATCHES "`")
  fail("a ` is not closed: ${text}")
endif()
string(APPEND skeleton "${rest}")

# The edit: the first sentence, each clause a change or a deletion.
string(FIND "${skeleton}" "." stop)
if(stop LESS 0)
  fail("the edit does not end with a full stop: ${text}")
endif()
string(SUBSTRING "${skeleton}" 0 ${stop} sentence)
string(SUBSTRING "${skeleton}" ${stop} -1 outcome_skeleton)
string(REGEX REPLACE ",? and |, " ";" clauses "${sentence}")
set(edits 0)
set(next 1)
set(last "")
foreach(clause IN LISTS clauses)
  if(clause STREQUAL "change @ to @" OR (clause STREQUAL "@ to @" AND last STREQUAL "change"))
    set(last change)
    math(EXPR edits "${edits} + 1")
    math(EXPR to "${next} + 1")
    set(find_${edits} "${piece_${next}}")
    set(put_${edits} "${piece_${to}}")
    math(EXPR next "${next} + 2")
  elseif(clause STREQUAL "delete @" OR (clause STREQUAL "@" AND last STREQUAL "delete"))
    set(last delete)
    math(EXPR edits "${edits} + 1")
    set(find_${edits} "${piece_${next}}")
    set(put_${edits} "")
    math(EXPR next "${next} + 1")
  else()
    fail("the edit is not of the form \"change `code` to `code`\" or \"delete `code`\", \
joined by \"and\" or commas: ${text}")
  endif()
endforeach()

# hide_comments(<text>): sets hidden, the text with each comment, of both
# kinds, put aside as <hole><n><hole>, comment_<n> for each, and comments,
# their count. String and character literals are kept whole, so that a // or
# /* in one is no comment. No code to find holds a hole, so none is found in
# a comment, and none changes one.
string(ASCII 1 hole)
function(hide_comments text)
  set(code "")
  set(n 0)
  while(NOT text STREQUAL "")
    if(text MATCHES "^([^/\"']+)(.*)$")
      string(APPEND code "${CMAKE_MATCH_1}")
      set(text "${CMAKE_MATCH_2}")
    elseif(text MATCHES "^(//[^\n]*)(.*)$")
      math(EXPR n "${n} + 1")
      set(comment_${n} "${CMAKE_MATCH_1}" PARENT_SCOPE)
      string(APPEND code "${hole}${n}${hole}")
      set(text "${CMAKE_MATCH_2}")
    elseif(text MATCHES "^/[*]")
      string(FIND "${text}" "*/" end)
      if(end LESS 0)
        fail("a /* comment is not closed")
      endif()
      math(EXPR end "${end} + 2")
      math(EXPR n "${n} + 1")
      string(SUBSTRING "${text}" 0 ${end} comment)
      set(comment_${n} "${comment}" PARENT_SCOPE)
      string(APPEND code "${hole}${n}${hole}")
      string(SUBSTRING "${text}" ${end} -1 text)
    elseif(text MATCHES "^(\"([^\"\\\n]|\\\\.)*\")(.*)$")
      string(APPEND code "${CMAKE_MATCH_1}")
      set(text "${CMAKE_MATCH_3}")
    elseif(text MATCHES "^('([^'\\\n]|\\\\.)*')(.*)$")
      string(APPEND code "${CMAKE_MATCH_1}")
      set(text "${CMAKE_MATCH_3}")
    elseif(text MATCHES "^/(.*)$")
      string(APPEND code "/")
      set(text "${CMAKE_MATCH_1}")
    else()
      fail("a literal is not closed on its line")
    endif()
  endwhile()
  set(hidden "${code}" PARENT_SCOPE)
  set(comments ${n} PARENT_SCOPE)
endfunction()

# Each code to change must stand exactly once in the program's code, else the
# edit no longer fits the code it was written for. The comments, the one that
# offers the edit among them, stay as they are.
hide_comments("${source}")
set(changed "${hidden}")
set(described "")
foreach(edit RANGE 1 ${edits})
  set(find "${find_${edit}}")
  string(REPLACE "\\n" "\n" put "${put_${edit}}")
  if(find STREQUAL "")
    fail("an edit has no code to find: ${text}")
  endif()
  string(REPLACE "${find}" "" without_find "${changed}")
  string(LENGTH "${changed}" with)
  string(LENGTH "${without_find}" without)
  string(LENGTH "${find}" length)
  math(EXPR times "(${with} - ${without}) / ${length}")
  if(NOT times EQUAL 1)
    fail("stale: `${find}` stands ${times} times in the program's code, not once")
  endif()
  string(REPLACE "${find}" "${put}" changed "${changed}")
  string(APPEND described " `${find}` -> `${put_${edit}}`")
endforeach()
if(comments GREATER 0)
  foreach(n RANGE 1 ${comments})
    string(REPLACE "${hole}${n}${hole}" "${comment_${n}}" changed "${changed}")
  endforeach()
endif()
file(WRITE ${COPY} "${changed}")
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --config ${CONFIG} --target ${TARGET}
                RESULT_VARIABLE built OUTPUT_VARIABLE log ERROR_VARIABLE log TIMEOUT 300)

# run(<prefix> <file>): runs a binary as the program is run, and sets
# <prefix>_status and, in hex, which keeps every byte (read as text, CMake
# drops each CR), <prefix>_out and <prefix>_err; <prefix>_text holds both
# streams as text, for a message.
function(run prefix file)
  execute_process(COMMAND ${LAUNCHER} ${file} RESULT_VARIABLE status OUTPUT_FILE ${COPY}.out ERROR_FILE ${COPY}.err
                  TIMEOUT 30)
  if(status MATCHES "timeout")
    fail("${file} did not end within 30 s, and was killed")
  endif()
  file(READ ${COPY}.out out HEX)
  file(READ ${COPY}.err err HEX)
  file(READ ${COPY}.out out_text)
  file(READ ${COPY}.err err_text)
  set(${prefix}_status "${status}" PARENT_SCOPE)
  set(${prefix}_out "${out}" PARENT_SCOPE)
  set(${prefix}_err "${err}" PARENT_SCOPE)
  set(${prefix}_err_text "${err_text}" PARENT_SCOPE)
  set(${prefix}_text "standard output:\n[${out_text}]\nstandard error:\n[${err_text}]" PARENT_SCOPE)
endfunction()

if(KIND STREQUAL "instead")
  if(NOT built EQUAL 0)
    fail("it does not build warning-free as C++17:\n${log}")
  endif()
  run(program ${ORIGINAL})
  run(copy ${FILE})
  if(NOT copy_status STREQUAL program_status OR NOT copy_out STREQUAL program_out OR NOT copy_err STREQUAL program_err)
    fail("it does not print and end as the program does: the program ended with '${program_status}', \
and the form with '${copy_status}'\nthe program's ${program_text}\nthe form's ${copy_text}")
  endif()
  message(STATUS "${program}:${described} builds warning-free and prints and ends as the program does")
  return()
endif()

# What the comment says then happens: exactly one of the three outcomes.
set(said "")
set(said_count 0)
if(outcome_skeleton MATCHES "prints @")
  # The piece that follows "prints": count the pieces before it.
  string(FIND "${outcome_skeleton}" "prints @" at)
  string(SUBSTRING "${outcome_skeleton}" 0 ${at} before)
  string(REGEX MATCHALL "@" before_pieces "${before}")
  list(LENGTH before_pieces before_count)
  math(EXPR printed "${next} + ${before_count}")
  set(said PRINTS)
  math(EXPR said_count "${said_count} + 1")
endif()
if(outcome_skeleton MATCHES "[Ii]t does not compile: ([^.]*)")
  set(why "${CMAKE_MATCH_1}")
  set(said DOES_NOT_COMPILE)
  math(EXPR said_count "${said_count} + 1")
endif()
if(outcome_skeleton MATCHES "std::terminate ends the program")
  set(said TERMINATES)
  math(EXPR said_count "${said_count} + 1")
endif()
if(NOT said_count EQUAL 1)
  fail("the comment must say what happens in one of three ways, \"prints `text`\", \
\"It does not compile: why\" or \"std::terminate ends the program\", and it says ${said_count}: ${text}")
endif()
if(NOT said STREQUAL OUTCOME)
  fail("the comment says ${said}, and the table in tests/claims/CMakeLists.txt says ${OUTCOME}: ${text}")
endif()

get_filename_component(copy_name ${COPY} NAME)
if(OUTCOME STREQUAL "DOES_NOT_COMPILE")
  if(NOT DEFINED reason_${EXPECTED})
    fail("unknown reason ${EXPECTED}: abstract, private, temporary or pointer")
  endif()
  if(NOT why MATCHES "${EXPECTED}")
    fail("the comment's reason does not say ${EXPECTED}: It does not compile: ${why}")
  endif()
  if(built EQUAL 0)
    fail("it compiled, and it should not have:\n${log}")
  endif()
  # The compiler's diagnostics about the copy, one a line: g++ and clang write
  # file:line:column: error: (or note:), MSVC file(line): error C<n>: (or note:).
  # A warning made an error (-Werror, MSVC's C2220) is no error of the code.
  string(REGEX REPLACE "[][;]" "," flat "${log}")
  string(REPLACE "." "\\." copy_pattern "${copy_name}")
  set(where "${copy_pattern}(:[0-9]+:[0-9]+|\\([0-9]+(,[0-9]+)?\\)):")
  string(REGEX MATCHALL "[^\n]*${where} (fatal )?error( C[0-9]+)?:[^\n]*" errors "${flat}")
  string(REGEX MATCHALL "[^\n]*${where} (fatal )?(error( C[0-9]+)?|note):[^\n]*" diagnostics "${flat}")
  list(FILTER errors EXCLUDE REGEX "-Werror|error C2220")
  if(NOT errors)
    fail("its build failed, but with no error of the compiler's about ${copy_name}:\n${log}")
  endif()
  set(explained FALSE)
  foreach(diagnostic IN LISTS diagnostics)
    string(REGEX REPLACE ".*${where} [^:]*: " "" message "${diagnostic}")
    if(message MATCHES "${reason_${EXPECTED}}")
      set(explained TRUE)
    endif()
  endforeach()
  if(NOT explained)
    fail("it does not compile, but no error about ${copy_name} says it is ${EXPECTED} \
(${reason_${EXPECTED}}):\n${log}")
  endif()
  message(STATUS "${program}:${described} does not compile: ${EXPECTED}, as the comment says")
  return()
endif()
if(NOT built EQUAL 0)
  fail("its build failed:\n${log}")
endif()

run(copy ${FILE})
if(OUTCOME STREQUAL "TERMINATES")
  # std::terminate calls abort: SIGABRT on POSIX, which CMake reports as
  # "Subprocess aborted", and exit status 3 on Windows. Before it, the
  # runtime names the exception that left main: libstdc++ (MinGW's too) and
  # libc++abi do; MSVC's runtime says nothing, so there the status alone tells.
  if(WINDOWS)
    set(aborted "3")
  else()
    set(aborted "Subprocess aborted")
  endif()
  set(report "terminate called after throwing an instance of '([a-zA-Z0-9_:]*::)?${EXPECTED}'\
|terminating (with|due to) uncaught exception of type ([a-zA-Z0-9_:]*::)?${EXPECTED}([^a-zA-Z0-9_:]|$)")
  if(NOT copy_status STREQUAL aborted)
    fail("it ended with '${copy_status}', not '${aborted}'\n${copy_text}")
  endif()
  if(NOT copy_out STREQUAL "")
    fail("it wrote to standard output\n${copy_text}")
  endif()
  if(NOT MSVC AND NOT copy_err_text MATCHES "${report}")
    fail("it aborted, but the runtime did not report an uncaught ${EXPECTED} on standard error\n${copy_text}")
  endif()
  message(STATUS "${program}:${described} lets ${EXPECTED} leave main, and std::terminate ends it, as the comment says")
elseif(OUTCOME STREQUAL "PRINTS")
  set(expected "${piece_${printed}}")
  string(REPLACE "\\n" "\n" expected "${expected}")
  if(WINDOWS)
    string(REPLACE "\n" "\r\n" expected "${expected}")
  endif()
  string(HEX "${expected}" expected_bytes)
  set(streams "${copy_text}\nexpected standard output:\n[${expected}]\n\
(in hex) standard output ${copy_out}, expected ${expected_bytes}")
  if(NOT copy_status STREQUAL "0")
    fail("it ended with '${copy_status}', not 0\n${streams}")
  endif()
  if(NOT copy_out STREQUAL expected_bytes)
    fail("it did not print exactly what the comment says\n${streams}")
  endif()
  if(NOT copy_err STREQUAL "")
    fail("it wrote to standard error\n${streams}")
  endif()
  message(STATUS "${program}:${described} prints what the comment says")
else()
  fail("unknown outcome ${OUTCOME}")
endif()
