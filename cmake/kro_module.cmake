# The .cpp files of the current folder and of the named subfolders.
function(kro_collect_sources out folders)
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(folder ${folders})
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# A module is one folder of sources built into one static library.
# Sources are collected from the folder, so adding a file needs no edit here.
# FOLDERS names subfolders whose sources belong to the same library (the object families).
# EXCLUDE names sources of the folder that another library of the folder builds.
# PRECOMPILE names headers that most of its sources include, parsed once for the library
# (kro_pch.cmake).
function(kro_module name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;EXCLUDE;FOLDERS;PRECOMPILE" ${ARGN})
  kro_collect_sources(sources "${ARG_FOLDERS}")
  foreach(excluded ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  add_library(${name} STATIC ${sources})
  target_compile_options(${name} PRIVATE ${KRO_RELEASE_WERROR})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  if(ARG_PRECOMPILE)
    kro_precompile(${name} ${ARG_PRECOMPILE})
  endif()
endfunction()

# The program's entry, tests/test_main.cpp, compiled for it alone: the build tree's paths it is
# given stay out of the other sources, whose objects are then the same in every work tree and
# shared through the compiler cache. The program joins KRO_TEST_PROGRAMS, the test programs whose
# every test the suite must run (scripts/check_test_entries).
function(kro_test_main name)
  set_property(GLOBAL APPEND PROPERTY KRO_TEST_PROGRAMS ${name})
  add_library(${name}_main OBJECT ${PROJECT_SOURCE_DIR}/tests/test_main.cpp)
  target_link_libraries(${name}_main PRIVATE GTest::gtest GTest::gmock)
  target_include_directories(${name}_main PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name}_main PRIVATE
    KRO_TEST_HOME="${CMAKE_BINARY_DIR}/test-home/${name}"
    KRO_LSAN_OPTIONS="${KRO_LSAN_OPTIONS}" ${ARGN})
  target_link_libraries(${name} PRIVATE ${name}_main)
endfunction()

# The program's tests as ctest entries, one for each gtest suite (cmake/kro_test_entries.cmake),
# listed by ctest when the program was built anew. APART: suites whose tests get an entry each
# (tests that start helper processes, tests that leave state behind). COST: ctest's cost of one test
# of the program in tenths of a second, from its measured time, so that the long entries start
# first; LONG: pairs of a suite (or of one test, "Suite.Test") and the cost of one of its tests, for
# suites far longer than that. CHAIN: suites whose tests are steps of one play-through, an entry each
# in the order the program lists them, each entry needing the one before as its ctest fixture (a
# step runs only after the one before passed) and all of them sharing one folder, named to the tests
# by KRO_TEST_CHAIN_FOLDER; a step's timeout is three times its cost.
function(kro_test_entries name)
  cmake_parse_arguments(ARG "" "COST" "APART;LONG;CHAIN" ${ARGN})
  if(NOT ARG_COST)
    set(ARG_COST 1)
  endif()
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${name})
  file(GENERATE OUTPUT ${base}_include.cmake CONTENT
"set(kro_program [==[$<TARGET_FILE:${name}>]==])
set(kro_name ${name})
set(kro_include [==[${base}_include.cmake]==])
set(kro_directory [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(kro_entries [==[${base}_entries.cmake]==])
set(kro_apart [==[${ARG_APART}]==])
set(kro_test_cost ${ARG_COST})
set(kro_long [==[${ARG_LONG}]==])
set(kro_chain [==[${ARG_CHAIN}]==])
set(kro_test_timeout 300)
include([==[${PROJECT_SOURCE_DIR}/cmake/kro_test_entries.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_include.cmake)
endfunction()

# One test program per module folder under tests/, registered with CTest. Each test program
# starts in tests/test_main.cpp, which gives it a home, data home and runtime folder of its own
# in the build tree and headless drivers. APART, COST, LONG and CHAIN as for kro_test_entries. The
# program's sources share one precompiled header: gtest, gmock and the standard library's common
# headers, and the headers named in PRECOMPILE that most of its sources include.
function(kro_module_tests name)
  cmake_parse_arguments(ARG "" "COST" "DEPS;FOLDERS;APART;LONG;CHAIN;PRECOMPILE" ${ARGN})
  kro_collect_sources(sources "${ARG_FOLDERS}")
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} kro_tools GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/tools)
  kro_precompile(${name} ${KRO_TEST_PCH_HEADERS} ${ARG_PRECOMPILE})
  kro_test_main(${name})
  kro_test_entries(${name} COST "${ARG_COST}" APART ${ARG_APART} LONG ${ARG_LONG} CHAIN ${ARG_CHAIN})
endfunction()
