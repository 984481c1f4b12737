# Runs one fuzz target under ctest: cmake -DTARGET=<program> -DMODE=replay|fuzz -DSCRATCH=<folder>
# [-DSECONDS=<n>] [-DDICT=<file>] [-DSHARD=<i> -DSHARDS=<n>] -DINPUTS=<folder;folder...> -P run_target.cmake
# replay: every input of the folders once. fuzz: a fixed-time run from a fixed seed that starts
# from the folders and writes what it finds into the scratch folder, never into the sources.
# A finding fails the test and prints the command that replays it.
set(inputs "")
foreach(folder ${INPUTS})
  if(IS_DIRECTORY "${folder}")
    list(APPEND inputs "${folder}")
  endif()
endforeach()
# A shard of a replay: every SHARDS-th file of the folders from the SHARD-th, in name order.
if(MODE STREQUAL "replay" AND SHARDS GREATER 1)
  set(files "")
  foreach(folder ${inputs})
    file(GLOB found LIST_DIRECTORIES false "${folder}/*")
    list(APPEND files ${found})
  endforeach()
  list(SORT files)
  set(inputs "")
  set(index 0)
  foreach(input ${files})
    math(EXPR slot "${index} % ${SHARDS}")
    if(slot EQUAL SHARD)
      list(APPEND inputs "${input}")
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
  if(NOT inputs)
    return()
  endif()
endif()

file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}/new")
# An input that runs past 30 s counts as a hang. Replays and fixed-time runs share the machine
# with the rest of the suite, and the targets that bring up a whole room do that for every input:
# on a loaded machine one such input takes more than 10 s without hanging.
set(limits -timeout=30 -rss_limit_mb=2048 -malloc_limit_mb=256 -artifact_prefix=${SCRATCH}/)
if(EXISTS "${DICT}")
  list(APPEND limits -dict=${DICT})
endif()
if(MODE STREQUAL "replay")
  execute_process(COMMAND "${TARGET}" -runs=0 ${limits} ${inputs} RESULT_VARIABLE result)
else()
  execute_process(COMMAND "${TARGET}" -seed=1 -max_total_time=${SECONDS} -print_final_stats=1 ${limits}
                          "${SCRATCH}/new" ${inputs} RESULT_VARIABLE result)
endif()

if(NOT result EQUAL 0)
  file(GLOB findings "${SCRATCH}/crash-*" "${SCRATCH}/leak-*" "${SCRATCH}/timeout-*" "${SCRATCH}/oom-*"
       "${SCRATCH}/slow-unit-*")
  foreach(finding ${findings})
    message("Replay: ${TARGET} ${finding}")
  endforeach()
  message(FATAL_ERROR "${TARGET} ended with ${result}")
endif()
