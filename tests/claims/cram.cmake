# cmake -DOUT=<dir> -P tests/claims/cram.cmake: writes each transcript of the
# programs' comments as a test for cram, beside the source it is the run of:
# the program itself, each experiment whose outcome is a run, and the same
# with every form to write instead made. Each test builds its source as a
# reader does, with c++ -std=c++17, then runs the transcript's commands.
# cram merges the two streams, so it sees what a reader's terminal shows.
cmake_minimum_required(VERSION 3.22)
include(${CMAKE_CURRENT_LIST_DIR}/claims.cmake)
get_filename_component(root ${CMAKE_CURRENT_LIST_DIR}/../.. ABSOLUTE)
file(REMOVE_RECURSE ${OUT})

# cram_test(<name> <program> <code> <out> <err> <status>)
function(cram_test name program code out err status)
  claims_restore(source ${program} "${code}")
  file(WRITE ${OUT}/${name}/${program}.cpp "${source}")
  claims_render_transcript(transcript "${out}" "${err}" "${status}")
  string(REGEX REPLACE "([^\n]*\n)" "  \\1" transcript "${transcript}")
  file(WRITE ${OUT}/${name}/${name}.t "The run that ${program}'s comments show, built as a reader builds it.

  $ c++ -std=c++17 \"$TESTDIR/${program}.cpp\"
${transcript}")
endfunction()

set(count 0)
file(STRINGS ${root}/CMakeLists.txt lines REGEX "^add_program\\(")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^add_program\\(([a-z_]+) .*" "\\1" program "${line}")
  read_claims(${root}/${program}/${program}.cpp ${program})
  if(${program}_error)
    message(FATAL_ERROR "${${program}_error}")
  endif()
  cram_test(${program} ${program} "${${program}_code}" "${${program}_out}" "${${program}_err}" "${${program}_status}")
  math(EXPR count "${count} + 1")
  if(NOT ${program}_combined STREQUAL "")
    cram_test(${program}.instead ${program} "${${program}_combined}"
              "${${program}_out}" "${${program}_err}" "${${program}_status}")
    math(EXPR count "${count} + 1")
  endif()
  foreach(n RANGE 1 ${${program}_experiments})
    set(e ${program}_experiment_${n})
    if(${e}_outcome STREQUAL "run")
      claims_edit(code "${${program}_code}" "${${e}_find}" "${${e}_put}")
      cram_test(${program}.try_it.${n} ${program} "${code}" "${${e}_out}" "${${e}_err}" "${${e}_status}")
      math(EXPR count "${count} + 1")
    endif()
    if(${program}_combined STREQUAL "")
      continue()
    endif()
    claims_count(times "${${program}_combined}" "${${e}_find}")
    set(outcome ${e})
    if(n IN_LIST ${program}_withs)
      set(outcome ${program}_with_${n})
    endif()
    if(times EQUAL 1 AND ${outcome}_outcome STREQUAL "run")
      claims_edit(code "${${program}_combined}" "${${e}_find}" "${${e}_put}")
      cram_test(${program}.instead.try_it.${n} ${program} "${code}" "${${outcome}_out}" "${${outcome}_err}"
                "${${outcome}_status}")
      math(EXPR count "${count} + 1")
    endif()
  endforeach()
endforeach()
message(STATUS "${count} cram tests in ${OUT}")
