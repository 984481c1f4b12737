# Runs one shard of a benchmark's smoke run under ctest:
#   cmake -DPROGRAM=<benchmark> -DSHARD=<i> -DSHARDS=<n> [-DFILTER=<regex>] -P kro_bench_shard.cmake
# The shard is every n-th benchmark of those the filter lets through, from the i-th, in the order
# the program lists them; each runs briefly, as the whole smoke run would run it.
set(filter_argument "")
if(FILTER)
  set(filter_argument "--benchmark_filter=${FILTER}")
endif()
execute_process(COMMAND "${PROGRAM}" --benchmark_list_tests ${filter_argument} OUTPUT_VARIABLE listing
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} could not list its benchmarks (${result})")
endif()

string(REPLACE "\n" ";" names "${listing}")
set(chosen "")
set(index 0)
foreach(name ${names})
  math(EXPR slot "${index} % ${SHARDS}")
  if(slot EQUAL SHARD)
    # The name stands for itself in the run's filter, which is a regular expression.
    string(REGEX REPLACE "([][.*+?^$(){}|\\\\])" "\\\\\\1" name "${name}")
    list(APPEND chosen "${name}")
  endif()
  math(EXPR index "${index} + 1")
endforeach()
if(NOT chosen)
  message(FATAL_ERROR "Shard ${SHARD} of ${SHARDS} of ${PROGRAM} holds no benchmark")
endif()

list(JOIN chosen "|" alternatives)
execute_process(COMMAND "${PROGRAM}" --benchmark_min_time=0.001 "--benchmark_filter=^(${alternatives})$"
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ended with ${result}")
endif()
