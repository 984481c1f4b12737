# The ctest entries of one test program, included by ctest before it runs (see kro_test_entries in
# kro_module.cmake). The program is asked for its tests when it was built anew since the last
# listing; every suite becomes one entry that runs the suite's tests in one process, so that the
# process's start-up (the sanitisers, the shared libraries, the leak check at exit) is paid once for
# them. The suites named apart get one entry per test. A chained suite's tests are the steps of one
# play-through: an entry each, in the listing's order, each the setup of its own ctest fixture and
# requiring the one before's, so that they run in order and a failed step skips the rest, all of
# them given one folder to share (KRO_TEST_CHAIN_FOLDER).
#
# In: kro_program, kro_name, kro_include (the file that includes this one), kro_directory (the
# tests' working folder), kro_entries (the file the entries are written to), kro_apart (suites kept
# apart), kro_chain (chained suites), kro_test_cost (ctest's COST of one test, in tenths of a
# second), kro_long (pairs of a suite, or of one test as "Suite.Test", and the cost of one of its
# tests, in tenths of a second), kro_test_timeout (seconds one test may take, or three times its
# cost when that is longer).
if(NOT EXISTS "${kro_program}")
  add_test(${kro_name}_NOT_BUILT ${kro_name}_NOT_BUILT)
  return()
endif()
if(EXISTS "${kro_entries}" AND "${kro_entries}" IS_NEWER_THAN "${kro_program}" AND
   "${kro_entries}" IS_NEWER_THAN "${kro_include}" AND "${kro_entries}" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_FILE}")
  include("${kro_entries}")
  return()
endif()

# A sanitised program lists its tests in seconds on a loaded machine.
execute_process(COMMAND "${kro_program}" --gtest_list_tests WORKING_DIRECTORY "${kro_directory}" TIMEOUT 120
                OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${kro_program} could not list its tests (${result}):\n${listing}")
endif()

# The cost of one test of the suite in tenths of a second: the test's own in kro_long, else its
# suite's, else the program's.
function(kro_cost_of name out)
  set(cost ${${out}})
  list(FIND kro_long "${name}" long)
  if(long GREATER -1)
    math(EXPR long "${long} + 1")
    list(GET kro_long ${long} cost)
  endif()
  set(${out} ${cost} PARENT_SCOPE)
endfunction()

# One entry: its name, the tests it runs and how many, and its further properties.
set(script "")
macro(kro_add_entry entry filter count properties)
  math(EXPR tenths "${test_cost} * ${count}")
  # A loaded machine may take thrice what the entry was measured to take.
  math(EXPR timeout "${kro_test_timeout} * ${count}")
  math(EXPR measured_timeout "${tenths} * 3 / 10")
  if(measured_timeout GREATER timeout)
    set(timeout ${measured_timeout})
  endif()
  math(EXPR whole "${tenths} / 10")
  math(EXPR tenth "${tenths} % 10")
  string(APPEND script
         "add_test([==[${kro_name}.${entry}]==] [==[${kro_program}]==] [==[--gtest_filter=${filter}]==])\n"
         "set_tests_properties([==[${kro_name}.${entry}]==] PROPERTIES WORKING_DIRECTORY [==[${kro_directory}]==] "
         "TIMEOUT ${timeout} COST ${whole}.${tenth} LABELS ${kro_name}${properties})\n")
endmacro()

# The steps of a chained suite, each needing the one before.
macro(kro_add_chain)
  set(before "")
  set(suite_cost ${test_cost})
  foreach(test ${tests})
    set(test_cost ${suite_cost})
    kro_cost_of("${suite}.${test}" test_cost)
    string(CONCAT properties " FIXTURES_SETUP [==[${kro_name}.${suite}.${test}]==] ENVIRONMENT "
           "[==[KRO_TEST_CHAIN_FOLDER=${kro_directory}/chains/${suite}]==]")
    if(NOT before STREQUAL "")
      string(APPEND properties " FIXTURES_REQUIRED [==[${before}]==]")
    endif()
    kro_add_entry("${suite}.${test}" "${suite}.${test}" 1 "${properties}")
    set(before "${kro_name}.${suite}.${test}")
  endforeach()
endmacro()

# Closes the suite read so far: one entry for it, or one for each of its tests.
macro(kro_close_suite)
  if(NOT suite STREQUAL "" AND NOT tests STREQUAL "")
    list(LENGTH tests count)
    set(test_cost ${kro_test_cost})
    kro_cost_of("${suite}" test_cost)
    list(FIND kro_apart "${suite}" apart)
    list(FIND kro_chain "${suite}" chain)
    if(chain GREATER -1)
      kro_add_chain()
    elseif(apart GREATER -1)
      foreach(test ${tests})
        kro_add_entry("${suite}.${test}" "${suite}.${test}" 1 "")
      endforeach()
    else()
      kro_add_entry("${suite}" "${suite}.*" ${count} "")
    endif()
  endif()
  set(tests "")
endmacro()

set(suite "")
set(tests "")
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
  # A value or type of a parameterised test is given after "#"; the name stands before it.
  string(REGEX REPLACE " *#.*" "" line "${line}")
  if(line MATCHES "^  ([^ ]+)$")
    set(test "${CMAKE_MATCH_1}")
    # Disabled tests run only when a test of the program starts one as its helper.
    if(NOT test MATCHES "^DISABLED_")
      list(APPEND tests "${test}")
    endif()
  elseif(line MATCHES "^([^ ]+)\\.$")
    set(name "${CMAKE_MATCH_1}")
    kro_close_suite()
    set(suite "${name}")
    if(suite MATCHES "(^|/)DISABLED_")
      set(suite "")
    endif()
  endif()
endforeach()
kro_close_suite()

file(WRITE "${kro_entries}" "${script}")
include("${kro_entries}")
