# cmake -DSETTINGS=<file> -P check.cmake: checks one claim of a program as it
# now stands, by building and running what the claim is about. SETTINGS sets:
#   KIND       comment   the program's own run is its opening transcript
#              try_it    experiment INDEX does what the comment says
#              instead   form INDEX alone builds warning-free and runs as the
#                        program does (and, where it needs C++14, C++11 fails)
#              forms     every form together does the same, each experiment
#                        that still applies does what it says with them, and
#                        the version runs with no leak suppression
#   SOURCE     the program's source, only read; FORMS, the forms' edits
#   INDEX      which experiment or form, from 1
#   PROGRAM    the program's own binary
#   COPY       the copy to write, TARGET its target and FILE its binary;
#              TARGET_11 and TARGET_14 build the same copy as C++11 and C++14
#   WITH_<n>_COPY, _TARGET, _FILE: for instead, experiment <n> made on the form
#   EXPERIMENT_<n>_COPY, _TARGET, _FILE: for forms, each experiment made on them
#   WRITTEN    for forms, the file a reader opens; TARGET_OLDEST builds the
#              copy as C++<OLDEST>, the oldest standard that the forms need
#   BUILD_DIR, CONFIG   the build, and its configuration
#   LAUNCHER   what starts a program of this build here: an emulator, or nothing
#   WINDOWS    whether the programs are Windows programs (CR LF line ends)
#   COMPILER   gnu, clang or msvc: whose words tests/claims/compile_errors.txt gives
#   RUNTIME, LAUNCH   the row of tests/claims/terminate.txt: libstdc++,
#              libc++abi, mingw or msvc; native, the qemu-user emulator
#              (qemu-arm...) or wine
cmake_minimum_required(VERSION 3.22)
include(${SETTINGS})
# A fault test (tests/claims/plant.cmake) checks planted copies instead.
if(DEFINED PLANTED_SOURCE)
  set(SOURCE ${PLANTED_SOURCE})
endif()
if(DEFINED PLANTED_FORMS)
  set(CLAIMS_FORMS ${PLANTED_FORMS})
endif()
if(DEFINED PLANTED_ERRORS)
  set(CLAIMS_ERRORS ${PLANTED_ERRORS})
endif()
include(${CMAKE_CURRENT_LIST_DIR}/claims.cmake)
get_filename_component(program ${SOURCE} NAME_WE)

# Says why, with the texts as they are (FATAL_ERROR would rewrap them), and fails.
function(fail text)
  message(NOTICE "${program}: ${text}")
  message(FATAL_ERROR "${program}: ${KIND} ${INDEX} failed")
endfunction()

read_claims(${SOURCE} claims)
if(claims_error)
  fail("its comments are rejected: ${claims_error}")
endif()

# written(<variable> <text>): the bytes, in hex, that a program writes for the
# text: on Windows each newline reaches the pipe as CR LF.
function(written variable text)
  if(WINDOWS)
    string(REPLACE "\n" "\r\n" text "${text}")
  endif()
  string(HEX "${text}" hex)
  set(${variable} "${hex}" PARENT_SCOPE)
endfunction()

# ended(<variable> <result>): how a process ended, from what execute_process
# gives: "exit <n>" or "signal SIGABRT". On Windows an exit code with the
# high bits of an exception may come as a negative number or as "Exit code 0x...".
function(ended variable result)
  if(result MATCHES "^[0-9]+$")
    set(how "exit ${result}")
  elseif(result MATCHES "^-[0-9]+$")
    math(EXPR code "${result} + 4294967296")
    set(how "exit ${code}")
  elseif(result MATCHES "^Exit code (0x[0-9a-fA-F]+)")
    math(EXPR code "${CMAKE_MATCH_1}")
    set(how "exit ${code}")
  elseif(result STREQUAL "Subprocess aborted")
    set(how "signal SIGABRT")
  else()
    set(how "unknown: ${result}")
  endif()
  set(${variable} "${how}" PARENT_SCOPE)
endfunction()

# run(<prefix> <file>): runs a binary as the program is run; sets <prefix>_ended,
# and the streams' bytes in hex (read as text, CMake would drop each CR) as
# <prefix>_out and _err, and as text in <prefix>_text, for a message.
function(run prefix file)
  execute_process(COMMAND ${LAUNCHER} ${file} RESULT_VARIABLE result OUTPUT_FILE ${file}.out
                  ERROR_FILE ${file}.err TIMEOUT 30)
  if(result MATCHES "timeout")
    fail("${file} did not end within 30 s, and was killed")
  endif()
  ended(how "${result}")
  file(READ ${file}.out out HEX)
  file(READ ${file}.err err HEX)
  file(READ ${file}.out out_text)
  file(READ ${file}.err err_text)
  set(${prefix}_ended "${how}" PARENT_SCOPE)
  set(${prefix}_out "${out}" PARENT_SCOPE)
  set(${prefix}_err "${err}" PARENT_SCOPE)
  set(${prefix}_text "it ended with ${how}, and wrote\nto standard output:\n[${out_text}]\n\
to standard error:\n[${err_text}]\n(in hex: ${out} and ${err})" PARENT_SCOPE)
endfunction()

# expect_run(<what> <file> <out> <err> <status>): the binary writes exactly
# these texts and ends with this status.
function(expect_run what file out err status)
  run(got ${file})
  written(out_hex "${out}")
  written(err_hex "${err}")
  if(NOT got_ended STREQUAL "exit ${status}" OR NOT got_out STREQUAL out_hex OR NOT got_err STREQUAL err_hex)
    claims_render_transcript(shown "${out}" "${err}" "${status}")
    fail("${what} does not do what its transcript shows:\n${shown}\nbut ${got_text}")
  endif()
endfunction()

# write_copy(<file> <code>): the program with its code so, its comments in place.
function(write_copy file code)
  claims_restore(text claims "${code}")
  file(WRITE ${file} "${text}")
endfunction()

# build(<prefix> <target>): builds one target; <prefix>_built is true when it
# built, and <prefix>_log is what the build tool wrote.
function(build prefix target)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --config ${CONFIG} --target ${target}
                  RESULT_VARIABLE result OUTPUT_VARIABLE log ERROR_VARIABLE log TIMEOUT 300)
  set(built FALSE)
  if(result EQUAL 0)
    set(built TRUE)
  endif()
  set(${prefix}_built ${built} PARENT_SCOPE)
  set(${prefix}_log "${log}" PARENT_SCOPE)
endfunction()

# line_of(<variable> <code> <piece>): the line of the code that holds the piece.
function(line_of variable code piece)
  string(FIND "${code}" "${piece}" at)
  string(SUBSTRING "${code}" 0 ${at} before)
  string(REGEX REPLACE "[^\n]" "" newlines "${before}")
  string(LENGTH "${newlines}" line)
  math(EXPR line "${line} + 1")
  set(${variable} ${line} PARENT_SCOPE)
endfunction()

# first_error(<prefix> <log> <file name>): the compiler's first error about the
# file, as the build tool writes it: g++ and clang "file:line:col: error:",
# MSVC "file(line,col): error C<n>:", and clang-cl through MSBuild
# "file(line,col): error :". Sets <prefix>_line, and <prefix>_words: its words,
# then those of what the compiler says with it, each on a line;
# <prefix>_line is empty when there is none. A warning made an error is no
# error of the code.
function(first_error prefix log name)
  string(REPLACE "\r" "" log "${log}")
  claims_lines(lines "${log}\n")
  # The copy's own lines, which clang echoes as they are, and g++ after a
  # line number: text in them that looks like a diagnostic is none.
  file(READ ${COPY} source)
  claims_lines(echoes "${source}")
  list(TRANSFORM echoes STRIP)
  string(REPLACE "." "\\." name "${name}")
  set(diagnostic "^ *(.*):([0-9]+):[0-9]+: (fatal error|error|warning|note): (.*)$")
  set(msvc_diagnostic "^ *(.*)\\(([0-9]+)(,[0-9]+)?\\) ?: (fatal error|error|warning|note|message) ?(C[0-9]+)? ?: (.*)$")
  set(found "")
  set(words "")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" stripped)
    if(stripped IN_LIST echoes OR line MATCHES "^ *[0-9]* [|]")
      continue()
    endif()
    claims_unlist(line)
    # MSBuild ends each line with the project it builds.
    string(REGEX REPLACE " \\[[^]]*\\]$" "" line "${line}")
    if(line MATCHES "${diagnostic}")
      set(file "${CMAKE_MATCH_1}")
      set(at "${CMAKE_MATCH_2}")
      set(category "${CMAKE_MATCH_3}")
      set(message "${CMAKE_MATCH_4}")
    elseif(line MATCHES "${msvc_diagnostic}")
      set(file "${CMAKE_MATCH_1}")
      set(at "${CMAKE_MATCH_2}")
      set(category "${CMAKE_MATCH_4}")
      set(message "${CMAKE_MATCH_6}")
      if(NOT CMAKE_MATCH_5 STREQUAL "")
        set(message "${CMAKE_MATCH_5}: ${message}")
      endif()
    else()
      continue()
    endif()
    set(about_copy FALSE)
    if(file MATCHES "(^|[/\\\\])${name}$")
      set(about_copy TRUE)
    endif()
    if(NOT found STREQUAL "")
      # What the compiler says with its first error: its notes, and an error
      # that a note leads up to ("conversion of argument 2 would be
      # ill-formed:"), as g++ gives a candidate's reason; any other error or
      # warning is the next one.
      if(NOT category MATCHES "^(note|message)$" AND NOT leads)
        break()
      endif()
      set(leads FALSE)
      if(category MATCHES "^(note|message)$" AND message MATCHES ":$")
        set(leads TRUE)
      endif()
      string(APPEND words "${message}\n")
      continue()
    endif()
    if(category MATCHES "error$" AND about_copy AND NOT message MATCHES "\\[-Werror|^C2220:")
      set(found ${at})
      set(words "${message}\n")
      set(leads FALSE)
    endif()
  endforeach()
  set(${prefix}_line "${found}" PARENT_SCOPE)
  set(${prefix}_words "${words}" PARENT_SCOPE)
endfunction()

# reason_words(<variable> <reason>): the regular expression that
# tests/claims/compile_errors.txt gives this compiler for the reason.
function(reason_words variable reason)
  file(STRINGS ${CLAIMS_ERRORS} lines REGEX "^(reason|${COMPILER}): ")
  set(words "")
  set(current "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^reason: (.*)$")
      set(current "${CMAKE_MATCH_1}")
    elseif(current STREQUAL reason AND line MATCHES "^${COMPILER}: (.*)$")
      set(words "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  if(words STREQUAL "")
    fail("tests/claims/compile_errors.txt gives no words of ${COMPILER} for: ${reason}")
  endif()
  set(${variable} "${words}" PARENT_SCOPE)
endfunction()

# expect_no_compile(<what> <prefix> <code> <piece> <reason>): the build of the
# copy <prefix> failed, with its first error on the line that holds the piece
# in the code, in words that give the reason.
function(expect_no_compile what prefix code piece reason)
  if(${prefix}_built)
    fail("${what} compiled, and it should not have:\n${${prefix}_log}")
  endif()
  get_filename_component(name ${COPY} NAME)
  first_error(error "${${prefix}_log}" ${name})
  if(error_line STREQUAL "")
    fail("${what}: its build failed, with no error of the compiler's about ${name}:\n${${prefix}_log}")
  endif()
  line_of(expected "${code}" "${piece}")
  if(NOT error_line EQUAL expected)
    fail("${what}: the compiler's first error is on line ${error_line}, not on line ${expected}, \
which holds `${piece}`:\n${${prefix}_log}")
  endif()
  if(reason STREQUAL "")
    message(STATUS "${what} does not compile at line ${expected}")
    return()
  endif()
  reason_words(words "${reason}")
  if(NOT error_words MATCHES "${words}")
    fail("${what}: the compiler's first error and its notes do not say \"${reason}\" (${COMPILER}: ${words}):\n\
${error_words}\nThe whole build:\n${${prefix}_log}")
  endif()
  message(STATUS "${what} does not compile at line ${expected}: ${reason}")
endfunction()

# expect_terminate(<what> <file> <type>): the binary lets the type leave main,
# and std::terminate ends it, as tests/claims/terminate.txt says for this
# runtime and launcher, with nothing else on either stream.
function(expect_terminate what file type)
  file(READ ${CLAIMS_DIR}/terminate.txt table)
  string(REGEX REPLACE "#[^\n]*\n" "" table "${table}")
  string(REPLACE "\n\n" "\n;" rows "${table}")
  run(got ${file})
  set(texts "")
  set(matched FALSE)
  foreach(row IN LISTS rows)
    if(NOT row MATCHES "(^|\n)runtime: ([^\n]*)\nlauncher: ([^\n]*)\n")
      continue()
    endif()
    set(runtime "${CMAKE_MATCH_2}")
    string(REPLACE " " ";" launchers "${CMAKE_MATCH_3}")
    if(NOT runtime STREQUAL RUNTIME OR NOT LAUNCH IN_LIST launchers)
      continue()
    endif()
    string(REGEX MATCH "stderr: ([^\n]*)\n" stderr "${row}")
    string(REPLACE "<type>" "${type}" stderr "${CMAKE_MATCH_1}")
    string(REPLACE "\\n" "\n" stderr "${stderr}")
    string(REGEX MATCH "ends: ([^\n]*)\n" ends "${row}")
    set(ends "${CMAKE_MATCH_1}")
    if(ends MATCHES "^exit (0x[0-9a-fA-F]+)$")
      math(EXPR code "${CMAKE_MATCH_1}")
      set(ends "exit ${code}")
    endif()
    written(err_hex "${stderr}")
    string(APPEND texts "[${stderr}] and ${ends}\n")
    if(got_ended STREQUAL ends AND got_out STREQUAL "" AND got_err STREQUAL err_hex)
      set(matched TRUE)
    endif()
  endforeach()
  if(texts STREQUAL "")
    fail("tests/claims/terminate.txt has no row for the runtime ${RUNTIME} and the launcher ${LAUNCH}")
  endif()
  if(NOT matched)
    fail("${what}: std::terminate does not end it as tests/claims/terminate.txt says for \
${RUNTIME}, ${LAUNCH}: nothing on standard output, and on standard error\n${texts}but ${got_text}")
  endif()
  message(STATUS "${what}: ${type} leaves main, and std::terminate ends it")
endfunction()

# expect_outcome(<what> <outcome prefix> <copy code> <copy prefix> <file>):
# the copy, built, does what the outcome says.
function(expect_outcome what outcome code copy file)
  if(${outcome}_outcome STREQUAL "compile")
    expect_no_compile("${what}" ${copy} "${code}" "${${outcome}_code}" "${${outcome}_reason}")
    return()
  endif()
  if(NOT ${copy}_built)
    fail("${what} does not build:\n${${copy}_log}")
  endif()
  if(${outcome}_outcome STREQUAL "terminate")
    expect_terminate("${what}" ${file} "${${outcome}_type}")
  else()
    expect_run("${what}" ${file} "${${outcome}_out}" "${${outcome}_err}" "${${outcome}_status}")
    message(STATUS "${what} runs as its transcript shows")
  endif()
endfunction()

if(KIND STREQUAL "comment")
  expect_run("the program" ${PROGRAM} "${claims_out}" "${claims_err}" "${claims_status}")
  message(STATUS "${program} runs as its opening transcript shows")
elseif(KIND STREQUAL "try_it")
  if(INDEX GREATER claims_experiments)
    fail("its comment offers ${claims_experiments} experiments, and the build has a test for ${INDEX}: \
configure again")
  endif()
  set(e claims_experiment_${INDEX})
  claims_edit(code "${claims_code}" "${${e}_find}" "${${e}_put}")
  write_copy(${COPY} "${code}")
  build(copy ${TARGET})
  expect_outcome("Try it ${INDEX} (${${e}_line})" ${e} "${code}" copy ${FILE})
elseif(KIND STREQUAL "instead")
  if(INDEX GREATER claims_forms)
    fail("its comments show ${claims_forms} forms, and the build has a test for ${INDEX}: configure again")
  endif()
  set(form_code "${claims_form_${INDEX}_copy}")
  write_copy(${COPY} "${form_code}")
  build(copy ${TARGET})
  if(NOT copy_built)
    fail("form ${INDEX} does not build warning-free as C++17:\n${copy_log}")
  endif()
  expect_run("form ${INDEX}" ${FILE} "${claims_out}" "${claims_err}" "${claims_status}")
  message(STATUS "form ${INDEX} builds warning-free as C++17, and runs as the program does")
  # As C++11 it builds, unless its comment says it needs C++14: then it fails
  # at the code that needs it, and builds as C++14.
  set(needs "${claims_form_${INDEX}_cxx14}")
  if(DEFINED TARGET_11)
    build(copy ${TARGET_11})
    if(needs STREQUAL "" AND NOT copy_built)
      fail("form ${INDEX} does not build warning-free as C++11, and its comment does not say that it needs \
C++14:\n${copy_log}")
    elseif(needs STREQUAL "")
      expect_run("form ${INDEX} as C++11" ${FILE_11} "${claims_out}" "${claims_err}" "${claims_status}")
      message(STATUS "form ${INDEX} builds warning-free as C++11, and runs as the program does")
    else()
      expect_no_compile("form ${INDEX} as C++11" copy "${form_code}" "${needs}" "")
    endif()
  endif()
  if(DEFINED TARGET_14)
    build(copy ${TARGET_14})
    if(NOT copy_built)
      fail("form ${INDEX} does not build warning-free as C++14, as its comment says it does:\n${copy_log}")
    endif()
    expect_run("form ${INDEX} as C++14" ${FILE_14} "${claims_out}" "${claims_err}" "${claims_status}")
    message(STATUS "form ${INDEX} builds warning-free as C++14, and runs as the program does")
  endif()
  # An outcome that this form's comment gives an experiment holds for the form alone.
  foreach(n IN LISTS claims_withs)
    if(NOT claims_with_${n}_form EQUAL INDEX)
      continue()
    endif()
    set(e claims_experiment_${n})
    claims_edit(code "${form_code}" "${${e}_find}" "${${e}_put}")
    if(code_error)
      fail("form ${INDEX} gives Try it ${n} an outcome, and with the form alone ${code_error}")
    endif()
    set(COPY ${WITH_${n}_COPY})
    write_copy(${COPY} "${code}")
    build(copy ${WITH_${n}_TARGET})
    expect_outcome("Try it ${n} with form ${INDEX}" claims_with_${n} "${code}" copy ${WITH_${n}_FILE})
  endforeach()
elseif(KIND STREQUAL "forms")
  write_copy(${COPY} "${claims_combined}")
  # What a reader opens; a fault test's planted copy is no version to write.
  if(NOT DEFINED PLANTED_SOURCE)
    write_copy(${WRITTEN} "${claims_combined}")
  endif()
  build(copy ${TARGET})
  if(NOT copy_built)
    fail("every form together does not build warning-free as C++17:\n${copy_log}")
  endif()
  expect_run("every form together" ${FILE} "${claims_out}" "${claims_err}" "${claims_status}")
  message(STATUS "every form together builds warning-free as C++17, and runs as the program does")
  if(DEFINED TARGET_OLDEST)
    build(copy ${TARGET_OLDEST})
    if(NOT copy_built)
      fail("every form together does not build warning-free as C++${OLDEST}, the oldest standard that \
the forms' comments say they need:\n${copy_log}")
    endif()
    expect_run("every form together as C++${OLDEST}" ${FILE_OLDEST} "${claims_out}" "${claims_err}"
               "${claims_status}")
    message(STATUS "every form together builds warning-free as C++${OLDEST}, and runs as the program does")
  endif()
  foreach(n RANGE 1 ${claims_experiments})
    set(e claims_experiment_${n})
    claims_count(times "${claims_combined}" "${${e}_find}")
    if(NOT times EQUAL 1)
      message(STATUS "Try it ${n} does not apply with every form: `${${e}_find}` stands ${times} times")
      continue()
    endif()
    set(outcome ${e})
    if(n IN_LIST claims_withs)
      set(outcome claims_with_${n})
    endif()
    claims_edit(code "${claims_combined}" "${${e}_find}" "${${e}_put}")
    set(COPY ${EXPERIMENT_${n}_COPY})
    write_copy(${COPY} "${code}")
    build(copy ${EXPERIMENT_${n}_TARGET})
    expect_outcome("Try it ${n} with every form" ${outcome} "${code}" copy ${EXPERIMENT_${n}_FILE})
  endforeach()
else()
  fail("unknown kind ${KIND}")
endif()
