# The sanitised tree: AddressSanitizer and UndefinedBehaviorSanitizer everywhere. Under clang every
# library, test and tool is also instrumented for coverage, so the fuzz targets of the same tree
# link libFuzzer and see into the readers; under gcc they link the replay driver instead.
option(KRO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

set(KRO_LIBFUZZER OFF)
if(KRO_SANITIZE)
  set(kro_sanitizers address,undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(KRO_LIBFUZZER ON)
    set(kro_sanitizers fuzzer-no-link,${kro_sanitizers})
  endif()
  add_compile_options(-fsanitize=${kro_sanitizers} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
