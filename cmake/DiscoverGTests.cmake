# discover_gtest_binary(<binary> <prefix> <filter> <property>...): each test of the
# GoogleTest binary that the filter selects (empty for all) becomes a CTest
# test named <prefix>.<suite>.<test>, as GoogleTest's own module names them,
# with the properties given. Listed when ctest runs, not when the binary is
# built, as on an emulated target listing means starting the emulator: ctest
# includes, before its tests, a file that lists the binary's tests where the
# binary or its settings are newer than the list. Unlike the module, it gives
# a test no pattern of text that makes its result a skip, which no property
# given after it could take back: where a test may skip, its status says so.
if(NOT DEFINED DISCOVER_BINARY)
  set(discover_script ${CMAKE_CURRENT_LIST_FILE})
  function(discover_gtest_binary binary prefix filter)
    set(base ${CMAKE_CURRENT_BINARY_DIR}/${binary}_discover)
    # The launcher's words and the properties, each as an argument of its own.
    set(launcher "")
    foreach(word IN LISTS CMAKE_CROSSCOMPILING_EMULATOR)
      string(APPEND launcher " [==[${word}]==]")
    endforeach()
    set(properties "")
    foreach(word IN LISTS ARGN)
      string(APPEND properties " [==[${word}]==]")
    endforeach()
    string(CONCAT content
      "set(DISCOVER_BINARY [==[$<TARGET_FILE:${binary}>]==])\n"
      "set(DISCOVER_LAUNCHER [==[${CMAKE_CROSSCOMPILING_EMULATOR}]==])\n"
      "set(DISCOVER_LAUNCHER_ARGUMENTS [=[${launcher}]=])\n"
      "set(DISCOVER_PREFIX [==[${prefix}]==])\n"
      "set(DISCOVER_FILTER [==[${filter}]==])\n"
      "set(DISCOVER_DIRECTORY [==[${CMAKE_CURRENT_BINARY_DIR}]==])\n"
      "set(DISCOVER_PROPERTIES [=[${properties}]=])\n"
      "set(DISCOVER_LIST [==[${base}_tests-$<CONFIG>.cmake]==])\n"
      "set(DISCOVER_SETTINGS [==[${base}-$<CONFIG>.cmake]==])\n"
      "include([==[${discover_script}]==])\n")
    file(GENERATE OUTPUT ${base}-$<CONFIG>.cmake CONTENT "${content}")
    get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
    if(multi_config)
      file(WRITE ${base}.cmake "include(\"${base}-\${CTEST_CONFIGURATION_TYPE}.cmake\")\n")
    else()
      file(WRITE ${base}.cmake "include([==[${base}-${CMAKE_BUILD_TYPE}.cmake]==])\n")
    endif()
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}.cmake)
  endfunction()
  return()
endif()

# Included by ctest, for one binary.
if(NOT EXISTS "${DISCOVER_BINARY}")
  # Not built yet: the build before the tests (CTEST_CUSTOM_PRE_TEST) makes it.
  add_test(${DISCOVER_PREFIX}.NOT_BUILT ${DISCOVER_PREFIX}.NOT_BUILT)
  return()
endif()
# Listed again where the binary, the settings above (configured again) or this
# file has changed since.
if(NOT EXISTS "${DISCOVER_LIST}" OR "${DISCOVER_BINARY}" IS_NEWER_THAN "${DISCOVER_LIST}" OR
   "${DISCOVER_SETTINGS}" IS_NEWER_THAN "${DISCOVER_LIST}" OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${DISCOVER_LIST}")
  set(filter "")
  if(NOT DISCOVER_FILTER STREQUAL "")
    set(filter "--gtest_filter=${DISCOVER_FILTER}")
  endif()
  execute_process(COMMAND ${DISCOVER_LAUNCHER} "${DISCOVER_BINARY}" --gtest_list_tests ${filter}
                  WORKING_DIRECTORY "${DISCOVER_DIRECTORY}" TIMEOUT 60
                  OUTPUT_VARIABLE output RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${DISCOVER_BINARY} --gtest_list_tests ${filter} ended with ${result}:\n${output}")
  endif()
  string(REPLACE ";" "\\;" output "${output}")
  string(REPLACE "\n" ";" lines "${output}")
  set(script "")
  set(suite "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^  ")
      # A test: its filter's name without GoogleTest's comment on its value;
      # the test's own name keeps the comment, but a value's number.
      string(STRIP "${line}" test)
      set(pretty "${test}")
      if(test MATCHES "#")
        string(REGEX REPLACE "/[0-9]+[ #]+GetParam\\(\\) = " "/" pretty "${test}")
      endif()
      string(REGEX REPLACE "^DISABLED_" "" pretty "${pretty}")
      string(REGEX REPLACE " +#.*" "" test "${test}")
      set(name "${DISCOVER_PREFIX}.${pretty_suite}.${pretty}")
      string(APPEND script "add_test([==[${name}]==]${DISCOVER_LAUNCHER_ARGUMENTS} [==[${DISCOVER_BINARY}]==] "
                           "[==[--gtest_filter=${suite}.${test}]==] --gtest_also_run_disabled_tests)\n"
                           "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY "
                           "[==[${DISCOVER_DIRECTORY}]==]${DISCOVER_PROPERTIES})\n")
    elseif(NOT line STREQUAL "")
      # A suite, with its trailing dot.
      string(REGEX REPLACE "\\.( *#.*)?$" "" suite "${line}")
      string(REGEX REPLACE "^DISABLED_" "" pretty_suite "${suite}")
    endif()
  endforeach()
  file(WRITE "${DISCOVER_LIST}" "${script}")
endif()
include("${DISCOVER_LIST}")
