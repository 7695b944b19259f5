# Test programs' own sources are compiled lighter than the code they test: the code under test keeps
# the build type's optimisation and full debug info, while the test bodies (macro-heavy and many)
# get -O1 and line tables only, which about halves their compile time.
function(velmar_light_test_flags target)
  if(CMAKE_BUILD_TYPE STREQUAL "RelWithDebInfo")
    target_compile_options(${target} PRIVATE -O1 -g1)
  endif()
endfunction()

# Test programs and libraries are compiled a few files at a time in one unit
# each, so the headers the files share are parsed once per batch rather than once per file.
# File-local names of two files in one batch share a unit: give them distinct names, and call our
# own helpers that share a name with a standard one (quoted) by their qualified name.
# The batch files name their members relative to the checkout, so that a clone in another folder
# compiles the same text and finds it in the compiler cache.
set(VELMAR_TEST_BATCH 16)
function(velmar_batches target size out_var)
  set(batches "")
  set(content "")
  set(count 0)
  set(index 0)
  foreach(source IN LISTS ARGN)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${source})
    string(APPEND content "#include \"${relative}\"\n")
    math(EXPR count "${count} + 1")
    if(count EQUAL size)
      set(batch ${CMAKE_CURRENT_BINARY_DIR}/${target}_batches/batch_${index}.cpp)
      file(CONFIGURE OUTPUT ${batch} CONTENT "${content}" @ONLY)
      list(APPEND batches ${batch})
      set(content "")
      set(count 0)
      math(EXPR index "${index} + 1")
    endif()
  endforeach()
  if(count GREATER 0)
    set(batch ${CMAKE_CURRENT_BINARY_DIR}/${target}_batches/batch_${index}.cpp)
    file(CONFIGURE OUTPUT ${batch} CONTENT "${content}" @ONLY)
    list(APPEND batches ${batch})
  endif()
  set(${out_var} ${batches} PARENT_SCOPE)
endfunction()
function(velmar_test_batches target out_var)
  velmar_batches(${target} ${VELMAR_TEST_BATCH} batches ${ARGN})
  set(${out_var} ${batches} PARENT_SCOPE)
endfunction()

# velmar_component(<target> [DEPS <targets...>] [PRIVATE_DEPS <targets...>] [SOURCES <files...>]
#                  [BATCH <n>] [TEST_BATCH <n>] [GROUP_INCLUDING <regex>])
# One library a component folder: its .cpp files (unless SOURCES names them), its folder's headers
# reachable from src/, and a <target>_tests executable built from tests/*.cpp when that folder has any.
# A library of more than one file is compiled VELMAR_LIBRARY_BATCH files at a time (see
# velmar_batches), or BATCH at a time (BATCH 1: one unit a file), and its tests VELMAR_TEST_BATCH
# or TEST_BATCH files at a time; a file with properties of its own
# set before this call (definitions, extra dependencies) or generated into the build stays a unit
# of its own. With GROUP_INCLUDING, the files (library and tests) that include a header whose path
# matches <regex> directly are batched among themselves, apart from the others, so that a change
# in such a widely used header rebuilds their units and leaves the others alone.
set(VELMAR_LIBRARY_BATCH 16)
function(velmar_group_including regex including_var others_var)
  set(including "")
  set(others "")
  foreach(source IN LISTS ARGN)
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"(${regex})\"")
    if(includes)
      list(APPEND including ${source})
    else()
      list(APPEND others ${source})
    endif()
  endforeach()
  set(${including_var} ${including} PARENT_SCOPE)
  set(${others_var} ${others} PARENT_SCOPE)
endfunction()
function(velmar_component target)
  cmake_parse_arguments(ARG "" "BATCH;TEST_BATCH;GROUP_INCLUDING" "DEPS;PRIVATE_DEPS;SOURCES;TEST_DEPS" ${ARGN})
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT ARG_BATCH)
    set(ARG_BATCH ${VELMAR_LIBRARY_BATCH})
  endif()
  list(LENGTH sources source_count)
  set(batched_include "")
  if(source_count GREATER 1 AND ARG_BATCH GREATER 1)
    set(alone "")
    set(together "")
    foreach(source IN LISTS sources)
      get_filename_component(source ${source} ABSOLUTE)
      get_source_file_property(definitions ${source} COMPILE_DEFINITIONS)
      get_source_file_property(depends ${source} OBJECT_DEPENDS)
      string(FIND "${source}" "${PROJECT_SOURCE_DIR}/src/" in_src)
      if(definitions OR depends OR NOT in_src EQUAL 0)
        list(APPEND alone ${source})
      else()
        list(APPEND together ${source})
      endif()
    endforeach()
    set(grouped "")
    if(ARG_GROUP_INCLUDING)
      velmar_group_including("${ARG_GROUP_INCLUDING}" including together ${together})
      velmar_batches(${target}_grouped ${ARG_BATCH} grouped ${including})
    endif()
    velmar_batches(${target} ${ARG_BATCH} batches ${together})
    set(sources ${grouped} ${batches} ${alone})
    set(batched_include ${PROJECT_SOURCE_DIR})
  endif()
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src PRIVATE ${batched_include})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(tests AND BUILD_TESTING)
    if(NOT ARG_TEST_BATCH)
      set(ARG_TEST_BATCH ${VELMAR_TEST_BATCH})
    endif()
    set(grouped "")
    if(ARG_GROUP_INCLUDING)
      velmar_group_including("${ARG_GROUP_INCLUDING}" including tests ${tests})
      velmar_batches(${target}_tests_grouped ${ARG_TEST_BATCH} grouped ${including})
    endif()
    velmar_batches(${target}_tests ${ARG_TEST_BATCH} batches ${tests})
    add_executable(${target}_tests ${grouped} ${batches})
    target_include_directories(${target}_tests PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target}_tests PRIVATE ${target} ${ARG_TEST_DEPS} GTest::gtest GTest::gmock GTest::gtest_main
      test_data_home)
    velmar_light_test_flags(${target}_tests)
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

# velmar_embed_shaders(<header> <namespace> <source folder> <name|file>...): the GLSL files of a
# folder as string constants of a generated header, reread when a shader changes.
function(velmar_embed_shaders header namespace folder)
  file(RELATIVE_PATH from ${PROJECT_SOURCE_DIR} ${folder})
  set(text "// Generated from ${from} by its CMakeLists.txt.\n#pragma once\nnamespace ${namespace} {\n")
  foreach(pair IN LISTS ARGN)
    string(REPLACE "|" ";" parts "${pair}")
    list(GET parts 0 name)
    list(GET parts 1 file)
    set(path ${folder}/${file})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
    file(READ ${path} source)
    string(APPEND text "inline constexpr const char* ${name} = R\"glsl(${source})glsl\";\n")
  endforeach()
  string(APPEND text "}  // namespace ${namespace}\n")
  file(CONFIGURE OUTPUT ${header} CONTENT "${text}" @ONLY)
endfunction()

# velmar_client_component(<target> ...): a component of the client program (src/app/velmar_client),
# as velmar_component with the client's batches: eight files a unit (or BATCH), the files that include a
# header bringing the whole App record batched apart (so a change of the record leaves the other
# units alone); its tests link the component, what its TEST_DEPS name (the whole client, or only
# the App's definitions in velmar_client_record, where the tests allow) and the shared test helpers.
set(VELMAR_CLIENT_RECORD_HEADERS
  "app/velmar_client/(app/app|tests/windows_fakes)\\.hpp")
function(velmar_client_component target)
  cmake_parse_arguments(CLIENT "" "BATCH" "" ${ARGN})
  if(NOT CLIENT_BATCH)
    set(CLIENT_BATCH 8)
  endif()
  velmar_component(${target} ${CLIENT_UNPARSED_ARGUMENTS} BATCH ${CLIENT_BATCH} TEST_BATCH 8
    GROUP_INCLUDING "${VELMAR_CLIENT_RECORD_HEADERS}")
endfunction()
