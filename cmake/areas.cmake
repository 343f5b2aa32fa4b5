# Each folder under engine/ is one area and becomes one static library
# (engine_<area>) built from every .cpp in it. Areas name the areas they
# call into; cycles between static libraries are fine for the linker.
function(engine_area name)
  cmake_parse_arguments(A "" "" "DEPS;LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/engine/${name}/*.cpp)
  if(NOT srcs)
    set(srcs ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(engine_${name} STATIC ${srcs})
  target_include_directories(engine_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  set(deps)
  foreach(d ${A_DEPS})
    list(APPEND deps engine_${d})
  endforeach()
  target_link_libraries(engine_${name} PUBLIC ${deps} ${A_LIBS})
endfunction()

# One test executable per folder under tests/ (test_<area>), from every
# *_test.cpp in it, linked to the named libraries and registered with CTest.
function(test_area name)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${name}/*_test.cpp)
  if(NOT srcs)
    return()
  endif()
  # Executables on the whole engine install its providers as the runner does.
  if("engine" IN_LIST A_LIBS)
    list(APPEND srcs ${PROJECT_SOURCE_DIR}/tests/engine_test_environment.cpp)
  endif()
  # Every test executable can mark a process whose exit is not a leak.
  list(APPEND srcs ${PROJECT_SOURCE_DIR}/tests/leak_check.cpp)
  add_executable(test_${name} ${srcs})
  set_property(GLOBAL APPEND PROPERTY RUNNER_UNIT_TESTS test_${name})
  target_link_libraries(test_${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gtest_main)
  gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "RUNNER_TEST_TMP=${CMAKE_BINARY_DIR}/test_tmp")
endfunction()
