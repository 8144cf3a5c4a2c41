# pf_object_libs(VAR [EXTRA ...]): the engine and every game module that exists, plus EXTRA
# when built. Object libraries give their objects only to targets that name them directly,
# so every program links this whole list.
function(pf_object_libs var)
  set(libs pf_engine)
  foreach(lib pf_game pf_pieces pf_ui pf_services ${ARGN})
    if(TARGET ${lib})
      list(APPEND libs ${lib})
    endif()
  endforeach()
  set(${var} ${libs} PARENT_SCOPE)
endfunction()

# pf_module(NAME DIR [DEPS ...]): every .cpp under DIR (recursively) into an OBJECT library.
function(pf_module name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN})
    return()
  endif()
  add_library(${name} OBJECT ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# pf_test(NAME DIR [DEPS ...]): one gtest binary from every .cpp under DIR.
function(pf_test name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main GTest::gmock)
  # Tests read traces and content as JSON throughout; the game's headers no longer bring it.
  target_precompile_headers(${name} PRIVATE <nlohmann/json.hpp> <gtest/gtest.h>)
  target_compile_definitions(${name} PRIVATE
    PINFLOW_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    PINFLOW_BINARY="$<TARGET_FILE:pinflow>")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "SDL_AUDIODRIVER=dummy")
endfunction()
