# pf_object_libs(VAR [EXTRA ...]): the engine and every game module that exists, plus EXTRA
# when built. Object libraries give their objects only to targets that name them directly,
# so every program links this whole list.
function(pf_object_libs var)
  set(libs pf_engine)
  foreach(lib pf_sound pf_pieces pf_game pf_services pf_ui ${ARGN})
    if(TARGET ${lib})
      list(APPEND libs ${lib})
    endif()
  endforeach()
  set(${var} ${libs} PARENT_SCOPE)
endfunction()

# The layers, lowest first: each folder may include its own headers and those of the layers
# it names as dependencies (and theirs). pf_layer_check makes an include that breaks this
# fail the build; docs/architecture.md says why the layers stand as they do.
#   engine <- sound <- pieces <- game <- services <- ui <- app (tests, bench, fuzz on top)
function(pf_layer_check name dir)
  get_filename_component(folder ${dir} NAME)
  set(allowed ${folder})
  foreach(dep ${ARGN})
    get_property(dep_allowed GLOBAL PROPERTY PF_LAYER_${dep})
    list(APPEND allowed ${dep_allowed})
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  set_property(GLOBAL PROPERTY PF_LAYER_${name} ${allowed})
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.hpp)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${name}.layers.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DLAYER=${folder} "-DALLOWED=${allowed}" "-DFILES=${files}"
            -DSTAMP=${stamp} -P ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake
    DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake
    COMMENT "Checking the includes of ${folder}/ against its layers" VERBATIM)
  add_custom_target(${name}_layers DEPENDS ${stamp})
  if(TARGET ${name})
    add_dependencies(${name} ${name}_layers)
  endif()
endfunction()

# pf_sublayer(TARGET PARENT SUB [DEPS ...]): inside the folder PARENT (built as TARGET), the
# sub-folder SUB may include its own headers and those of the sub-folders DEPS (and theirs);
# an include of another PARENT/ sub-folder fails the build like a layer fault.
function(pf_sublayer target parent sub)
  set(allowed ${sub})
  foreach(dep ${ARGN})
    get_property(dep_allowed GLOBAL PROPERTY PF_SUBLAYER_${parent}_${dep})
    if(NOT dep_allowed)
      message(FATAL_ERROR "pf_sublayer: ${parent}/${dep} is declared after ${parent}/${sub}, which stands on it")
    endif()
    list(APPEND allowed ${dep_allowed})
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  set_property(GLOBAL PROPERTY PF_SUBLAYER_${parent}_${sub} ${allowed})
  set(dir ${PROJECT_SOURCE_DIR}/${parent}/${sub})
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.hpp)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${parent}_${sub}.layers.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DPARENT=${parent} -DLAYER=${sub} "-DALLOWED=${allowed}" "-DFILES=${files}"
            -DSTAMP=${stamp} -P ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake
    DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/check_layers.cmake
    COMMENT "Checking the includes of ${parent}/${sub}/ against its layers" VERBATIM)
  add_custom_target(${parent}_${sub}_layers DEPENDS ${stamp})
  add_dependencies(${target} ${parent}_${sub}_layers)
endfunction()

# pf_module(NAME DIR [DEPS ...]): every .cpp under DIR (recursively) into an OBJECT library
# that may include the layers DEPS (pf_ targets) and what they may.
function(pf_module name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN})
    return()
  endif()
  add_library(${name} OBJECT ${srcs})
  # Many small component sources share the same engine headers: compiled in batches, each
  # batch parses them once.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARGN})
  pf_layer_check(${name} ${dir} ${ARGN})
endfunction()

# pf_test_code(TARGET): the flags of test code. The tests' own code is built unoptimised:
# the game's code they drive keeps the build type's flags, while optimising the many test
# bodies and their gtest and JSON templates was most of a clean build's time. Every test
# target shares one precompiled header (the first target to ask builds it), since tests read
# traces and content as JSON throughout and the game's headers no longer bring it.
function(pf_test_code target)
  target_compile_options(${target} PRIVATE -O0)
  if(TARGET pf_test_pch)
    target_precompile_headers(${target} REUSE_FROM pf_test_pch)
  else()
    add_library(pf_test_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch.cpp)
    target_link_libraries(pf_test_pch PRIVATE nlohmann_json::nlohmann_json GTest::gtest)
    target_compile_options(pf_test_pch PRIVATE -O0)
    target_precompile_headers(pf_test_pch PRIVATE <nlohmann/json.hpp> <gtest/gtest.h>
      <filesystem> <fstream> <functional> <map> <memory> <sstream> <string> <thread> <vector>)
    target_precompile_headers(${target} REUSE_FROM pf_test_pch)
  endif()
endfunction()

# pf_test(NAME DIR [DEPS ...]): one gtest binary from every .cpp under DIR.
function(pf_test name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main GTest::gmock)
  pf_test_code(${name})
  # Test files are mostly JSON and gtest templates: compiled in batches, each instantiation is
  # generated once per batch instead of once per file (about half the tests' compile time).
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  target_compile_definitions(${name} PRIVATE
    PINFLOW_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    PINFLOW_BINARY="$<TARGET_FILE:pinflow>")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy")
endfunction()
