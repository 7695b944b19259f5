# Test programs' own sources are compiled lighter than the code they test: the code under test keeps
# the build type's optimisation and full debug info, while the test bodies (macro-heavy and many)
# get -O1 and line tables only, which about halves their compile time.
function(velmar_light_test_flags target)
  if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
    target_compile_options(${target} PRIVATE -O1 -g1)
  endif()
endfunction()

# Test programs are compiled a few files at a time in one unit each, so the test framework's
# headers and the component's own headers are parsed once per batch rather than once per file.
# File-local helpers of two test files in one batch share a unit: give them distinct names.
function(velmar_unity_tests target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8
    UNITY_BUILD_MODE BATCH)
endfunction()

# velmar_component(<target> [DEPS <targets...>] [PRIVATE_DEPS <targets...>] [SOURCES <files...>])
# One library a component folder: its .cpp files (unless SOURCES names them), its folder's headers
# reachable from src/, and a <target>_tests executable built from tests/*.cpp when that folder has any.
function(velmar_component target)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;SOURCES;TEST_DEPS" ${ARGN})
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(tests AND BUILD_TESTING)
    add_executable(${target}_tests ${tests})
    target_include_directories(${target}_tests PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target}_tests PRIVATE ${target} ${ARG_TEST_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
    velmar_light_test_flags(${target}_tests)
    velmar_unity_tests(${target}_tests)
    gtest_discover_tests(${target}_tests DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-data"
        ENVIRONMENT_MODIFICATION "SDL_VIDEODRIVER=set:offscreen")
  endif()
endfunction()

# velmar_benchmark(<name> DEPS <targets...>): one Google Benchmark program under bench/.
function(velmar_benchmark name)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  add_executable(bench_${name} ${ARG_SOURCES})
  target_include_directories(bench_${name} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(bench_${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
