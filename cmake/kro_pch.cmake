# Precompiled headers: a program or library whose sources mostly include the same large headers
# (gtest and gmock, the standard library, the world fixtures, the game layer's common headers)
# parses them once for the target instead of once a source. Clang only: GCC's precompiled headers
# are hundreds of megabytes each, more than the disk beside two trees holds, and its trees build
# little of the tests.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  option(KRO_PCH "Precompile the large headers of the test programs and the larger libraries" ON)
else()
  set(KRO_PCH OFF)
endif()

if(KRO_PCH)
  # The precompiled header is named as the driver's own option rather than CMake's "-Xclang" pair:
  # ccache makes the driver's path relative to the build folder, as it does every path under its
  # base folder, so the objects are the same in every work tree.
  set(CMAKE_CXX_COMPILE_OPTIONS_USE_PCH -include-pch <PCH_FILE>)
endif()

# The named headers precompiled for the target. Its objects go through kro_pch_launch, which
# caches them across work trees (see there).
function(kro_precompile target)
  if(NOT KRO_PCH)
    return()
  endif()
  target_precompile_headers(${target} PRIVATE ${ARGN})
  if(CCACHE_PROGRAM)
    set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER
                 ${PROJECT_SOURCE_DIR}/cmake/kro_pch_launch ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  endif()
endfunction()

# The headers every test program precompiles.
set(KRO_TEST_PCH_HEADERS
    <gtest/gtest.h> <gmock/gmock.h> <algorithm> <array> <chrono> <cmath> <cstdint> <cstring> <filesystem>
    <functional> <map> <memory> <numbers> <optional> <span> <string> <string_view> <vector>)
