# The sanitised tree: AddressSanitizer and UndefinedBehaviorSanitizer everywhere. Under clang every
# library, test and tool is also instrumented for coverage, so the fuzz targets of the same tree
# link libFuzzer and see into the readers; under gcc they link the replay driver instead.
option(KRO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

set(KRO_LIBFUZZER OFF)
if(KRO_SANITIZE)
  # Float-to-integer conversions out of range are named apart: a table's hostile value reaches
  # them, and not every compiler counts them as undefined behaviour by default.
  set(kro_undefined undefined,float-cast-overflow)
  set(kro_sanitizers address,${kro_undefined})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(KRO_LIBFUZZER ON)
    set(kro_sanitizers fuzzer-no-link,${kro_sanitizers})
  endif()
  add_compile_options(-fsanitize=${kro_sanitizers} -fno-omit-frame-pointer -fno-sanitize-recover=${kro_undefined})
  # The tree's hundred-odd statically linked programs came to ten gigabytes, which filled the disk
  # of a machine building it beside another tree. Line tables are all a sanitiser's report needs to
  # name file and line, and the instrumentation's pointer tables relocate in packed form (a fifth
  # of each program, and less work at each start).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options(-gline-tables-only)
  else()
    add_compile_options(-g1)
  endif()
  add_link_options(-fsanitize=address,${kro_undefined})
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" kro_packed_relocations)
  if(kro_packed_relocations)
    add_link_options(-Wl,-z,pack-relative-relocs)
  endif()
endif()

# The leak checker's options for every program of the tree, compiled in as KRO_LSAN_OPTIONS and
# passed on to the programs the build runs. The known leaks of system libraries are suppressed
# silently, so programs that tests start keep their output to what they print themselves. Blocks
# of dynamic thread-local storage are not tracked: the GL driver's threads leave entries there
# that the checker misreads at exit, and it crashed then now and then, failing tests that passed.
set(KRO_LSAN_OPTIONS
    "suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0:intercept_tls_get_addr=0")
