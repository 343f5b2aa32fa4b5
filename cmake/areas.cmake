# The standard headers the engine's files include most, compiled once as a
# precompiled header that every area library reuses: parsing them was more
# than half of a typical engine file's compile (about 80,000 lines of
# headers for a few hundred of its own), in each of the real and the two
# sanitizer builds. Only standard headers go here, so an engine file still
# names every header it uses (CMAKE_DISABLE_PRECOMPILE_HEADERS=ON checks).
function(engine_pch)
  add_library(engine_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  target_link_libraries(engine_pch PRIVATE Threads::Threads)
  target_precompile_headers(engine_pch PRIVATE <algorithm> <atomic> <cmath> <cstdint> <cstdio> <cstdlib> <cstring>
                            <memory> <mutex> <string> <vector>)
endfunction()

# Each folder under engine/ is one area and becomes one static library
# (engine_<area>) built from every .cpp in it, linked to the libraries of the
# areas ENGINE_AREA_GRAPH (below) says it uses.
function(engine_area name)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  engine_area_deps(${name} A_DEPS)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/engine/${name}/*.cpp)
  if(NOT srcs)
    set(srcs ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(engine_${name} STATIC ${srcs})
  target_include_directories(engine_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_precompile_headers(engine_${name} REUSE_FROM engine_pch)
  set(deps)
  foreach(d ${A_DEPS})
    list(APPEND deps engine_${d})
  endforeach()
  target_link_libraries(engine_${name} PUBLIC ${deps} ${A_LIBS})
  if(RUNNER_UNITY)
    set_target_properties(engine_${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${RUNNER_UNITY_BATCH})
    # X11's headers define macros (None, Button1, Bool ...) that break the
    # files after them in a batch: the few files that include them build
    # alone.
    foreach(src ${srcs})
      file(STRINGS ${src} x11 REGEX "^#include <X11/" LIMIT_COUNT 1)
      if(x11)
        set_source_files_properties(${src} TARGET_DIRECTORY engine_${name} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endif()
endfunction()

# The engine's areas and the areas each one uses directly: one line per
# area, "<area>: <areas it includes and links>", bottom to top. This is the
# one statement of the engine's dependency graph: engine/CMakeLists.txt
# builds each area's library linked to exactly these, scripts/check_layers.py
# fails on an include of an area that is not listed here (and on a listed
# area that is never included, and on a cycle), and scripts/check_links.py
# fails on a symbol an area takes from an area it cannot reach through the
# graph. Two areas that neither lists, directly or through others, are
# independent: neither may use the other.
set(ENGINE_AREA_GRAPH
  "foundation:"
  "script: foundation"
  "js: foundation script"
  "data: foundation js script"
  "net: data foundation script"
  "platform: data foundation net script"
  "gfx: data foundation net platform script"
  "assets: data foundation gfx net script"
  "spine: assets data foundation gfx script"
  "instance: assets data foundation js net script spine"
  "room: assets foundation gfx instance net platform script"
  "draw: assets data foundation gfx instance net platform room script spine"
  "audio: data foundation net room script"
  "sim: assets data draw foundation gfx instance net room script"
  "services: assets audio data foundation gfx instance net platform room script"
  "vm: foundation instance js net script services"
  "builtins: assets audio data draw foundation gfx instance net platform room script services sim"
  "runner: assets audio builtins data draw foundation gfx instance js net platform room script services sim spine vm"
  "debugger: assets data foundation gfx instance net platform room runner script services vm"
)

# engine_area_deps(<area> <out var>): the areas <area> uses directly, as
# ENGINE_AREA_GRAPH lists them.
function(engine_area_deps area out)
  foreach(line ${ENGINE_AREA_GRAPH})
    string(REGEX MATCH "^([a-z_]+):(.*)$" m "${line}")
    if(CMAKE_MATCH_1 STREQUAL area)
      separate_arguments(deps UNIX_COMMAND "${CMAKE_MATCH_2}")
      set(${out} ${deps} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "engine area '${area}' is missing from ENGINE_AREA_GRAPH (cmake/areas.cmake)")
endfunction()

# Unity builds of the engine and the game: with RUNNER_UNITY on, each area
# library and the game library compile RUNNER_UNITY_BATCH of their files as
# one translation unit. The builds that start from scratch (CI's real build
# and both sanitizer builds) turn it on: the engine is compiled three times
# there, and batches build it about three times as fast. A developer's
# build/ keeps one file per unit, so an edit recompiles one file.
# So that files can share a unit, a file's private helpers (its anonymous
# namespace, its statics) use names that no other file of its library
# uses at file scope.
option(RUNNER_UNITY "Build each engine area's and the game's files in batches (unity build)" OFF)
set(RUNNER_UNITY_BATCH 8 CACHE STRING "Engine files per unity-build batch")

# One test executable per folder under tests/ (test_<area>), from every
# *_test.cpp in it, linked to the named libraries and registered with CTest.
# Test code builds with RUNNER_TEST_FLAGS and the precompiled gtest header of
# test_pch (tests/CMakeLists.txt); the engine it tests keeps its own flags.
function(test_area name)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${name}/*_test.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${name} ${srcs})
  set_property(GLOBAL APPEND PROPERTY RUNNER_UNIT_TESTS test_${name})
  # Every test executable can mark a process whose exit is not a leak, and
  # executables on the whole engine install its providers as the runner does
  # (both compiled once, as object libraries).
  set(support test_leak_check)
  if("engine" IN_LIST A_LIBS)
    list(APPEND support test_engine_environment)
  endif()
  target_link_libraries(test_${name} PRIVATE ${support} ${A_LIBS} GTest::gtest GTest::gtest_main)
  runner_test_code(test_${name})
  if(RUNNER_TEST_UNITY)
    set_target_properties(test_${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${RUNNER_TEST_UNITY_BATCH})
    # A fixture in a file's anonymous namespace is a base of its tests in the
    # file's own namespace; within a batch GCC warns about that for every
    # file but the first, though each name stays within its file.
    target_compile_options(test_${name} PRIVATE -Wno-subobject-linkage)
  endif()
  # The sanitizer builds run their test executables directly
  # (scripts/sanitize.sh), so they list the tests only when ctest asks,
  # instead of starting every instrumented executable once at build time.
  if(RUNNER_SANITIZE)
    set(discovery PRE_TEST)
  else()
    set(discovery POST_BUILD)
  endif()
  # The discovery's time-out only guards against a hang: listing the tests
  # of an instrumented executable on a busy machine can take a while.
  gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 300 DISCOVERY_MODE ${discovery}
    PROPERTIES ENVIRONMENT "RUNNER_TEST_TMP=${CMAKE_BINARY_DIR}/test_tmp")
endfunction()

# Unity builds of the test executables: with RUNNER_TEST_UNITY on, each
# test executable compiles RUNNER_TEST_UNITY_BATCH test files as one
# translation unit, which builds its tests about three times faster from
# scratch (CI and the sanitizer builds turn it on; a developer's build/ keeps
# one file per unit, so an edit recompiles one file). So that files can share
# a unit, each test file keeps its code in a namespace named after it
# (<area>_<file stem>, e.g. script_error_test), where its helpers never meet
# another file's; the few files that cannot share one (they include X11's
# macros, say) are listed in tests/CMakeLists.txt.
option(RUNNER_TEST_UNITY "Build each test executable's files in batches (unity build)" OFF)
set(RUNNER_TEST_UNITY_BATCH 32 CACHE STRING "Test files per unity-build batch")

# Test code (test executables and their helpers) is built to build fast: its
# own work at run time is small next to the engine's, which keeps the project's
# flags. RUNNER_TEST_FLAGS replace the optimisation and debug levels in
# RelWithDebInfo builds.
set(RUNNER_TEST_FLAGS "-O1 -g1" CACHE STRING
    "Optimisation and debug flags of test code in RelWithDebInfo builds (the engine keeps -O2 -g)")
separate_arguments(RUNNER_TEST_FLAGS_LIST UNIX_COMMAND "${RUNNER_TEST_FLAGS}")
# runner_test_instrumentation(<target>): under AddressSanitizer the test
# code itself builds without instrumentation (the engine, the game and the
# tools it tests keep theirs): an instrumented batch of test files compiled
# about twice as slowly, and what the sanitizer is there to catch lies in the
# code under test. The executables still link the sanitizer's run time, so
# every allocation is checked and leak checking covers the whole process;
# RUNNER_TEST_UNDER_ASAN tells test code it runs under it
# (__SANITIZE_ADDRESS__ is not set in its files).
option(RUNNER_SANITIZE_TEST_CODE "Instrument the test code too in AddressSanitizer builds" OFF)
function(runner_test_flags target)
  target_compile_options(${target} PRIVATE "$<$<CONFIG:RelWithDebInfo>:${RUNNER_TEST_FLAGS_LIST}>")
endfunction()
function(runner_test_instrumentation target)
  if(RUNNER_SANITIZE MATCHES "address")
    target_compile_definitions(${target} PRIVATE RUNNER_TEST_UNDER_ASAN=1)
    if(NOT RUNNER_SANITIZE_TEST_CODE)
      target_compile_options(${target} PRIVATE -fno-sanitize=all)
    endif()
  endif()
endfunction()

# runner_test_code(<target>): test code with RUNNER_TEST_FLAGS and the gtest
# header precompiled once, by test_pch, for every target built with the same
# flags (CMAKE_DISABLE_PRECOMPILE_HEADERS=ON turns this off).
function(runner_test_code target)
  runner_test_flags(${target})
  runner_test_instrumentation(${target})
  target_precompile_headers(${target} REUSE_FROM test_pch)
endfunction()
