# The browser build (emscripten): the same sources, linked against the libraries that
# scripts/web-deps.sh builds into PINFLOW_WEB_PREFIX. Header-only libraries come from the
# host's Debian packages, in PINFLOW_WEB_HEADERS.
set(PINFLOW_WEB_PREFIX "" CACHE PATH "Where scripts/web-deps.sh installed the browser libraries")
set(PINFLOW_WEB_HEADERS "" CACHE PATH "Folder with nlohmann/ and CLI/ headers")
set(PINFLOW_WEB_FONTS /usr/share/fonts/truetype/dejavu CACHE PATH "Where the DejaVu fonts are (fonts-dejavu-core)")
set(PINFLOW_WEB_DISPLAY_FONTS /usr/share/fonts/truetype/comfortaa CACHE PATH "Where the Comfortaa fonts are (fonts-comfortaa)")
set(PINFLOW_WEB_OUT ${CMAKE_BINARY_DIR} CACHE PATH "Where the page (index.html, .js, .wasm, .data) goes")
if(NOT PINFLOW_WEB_PREFIX OR NOT PINFLOW_WEB_HEADERS)
  message(FATAL_ERROR "the browser build is made by scripts/web.sh (PINFLOW_WEB_PREFIX, PINFLOW_WEB_HEADERS)")
endif()
list(APPEND CMAKE_PREFIX_PATH ${PINFLOW_WEB_PREFIX})
list(APPEND CMAKE_FIND_ROOT_PATH ${PINFLOW_WEB_PREFIX})

# libc++ 13 lacks <coroutine>; the shim folder supplies it (see web/compat/coroutine).
include_directories(BEFORE SYSTEM ${PROJECT_SOURCE_DIR}/web/compat)
add_compile_options(-Wno-deprecated-experimental-coroutine)
# EM_ASM blocks name their arguments $0, $1, ...
add_compile_options(-Wno-dollar-in-identifier-extension)
# Errors are exceptions throughout the engine.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# Ours, not the stand-ins in emscripten's own sysroot (which ask for its download ports).
foreach(pkg box2d SDL2 SDL2_ttf freetype)
  set(${pkg}_DIR ${PINFLOW_WEB_PREFIX}/lib/cmake/${pkg} CACHE PATH "" FORCE)
endforeach()
find_package(box2d REQUIRED)
find_package(SDL2 REQUIRED)
find_package(SDL2_ttf REQUIRED)
find_package(SQLite3 REQUIRED)
# Before emscripten's own include/SDL (the old SDL 1 headers), which it puts on every command.
include_directories(BEFORE ${PINFLOW_WEB_PREFIX}/include/SDL2)

add_library(pf_web_headers INTERFACE)
target_include_directories(pf_web_headers SYSTEM INTERFACE ${PINFLOW_WEB_HEADERS})
add_library(nlohmann_json::nlohmann_json ALIAS pf_web_headers)
add_library(CLI11::CLI11 ALIAS pf_web_headers)
# PNG files are not written in the browser (the browser takes its own screenshots), and the
# page runs on one thread.
add_library(SDL2_image::SDL2_image INTERFACE IMPORTED)
add_library(Threads::Threads INTERFACE IMPORTED)
if(NOT TARGET SDL2::SDL2 AND TARGET SDL2::SDL2-static)
  add_library(SDL2::SDL2 ALIAS SDL2::SDL2-static)
endif()
if(NOT TARGET SDL2_ttf::SDL2_ttf AND TARGET SDL2_ttf::SDL2_ttf-static)
  add_library(SDL2_ttf::SDL2_ttf ALIAS SDL2_ttf::SDL2_ttf-static)
endif()
set(PINFLOW_TESTS OFF CACHE BOOL "" FORCE)
set(PINFLOW_BENCH OFF CACHE BOOL "" FORCE)

# pf_web_program(TARGET): the page (index.html, .js, .wasm) with the content packed beside it.
function(pf_web_program target)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME index SUFFIX ".html"
    RUNTIME_OUTPUT_DIRECTORY ${PINFLOW_WEB_OUT})
  file(GLOB_RECURSE content_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/content/*)
  set(web ${PROJECT_SOURCE_DIR}/web)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
    ${web}/shell.html ${web}/pre.js ${web}/library.js ${web}/library_funcs.json ${content_files})
  target_link_options(${target} PRIVATE
    "SHELL:--shell-file ${web}/shell.html" "SHELL:--pre-js ${web}/pre.js"
    "SHELL:--js-library ${web}/library.js"
    "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/content@/content"
    # The fonts the text is drawn with (the rounded face, DejaVu as its fallback), at the paths
    # the engine opens them from.
    "SHELL:--preload-file ${PINFLOW_WEB_DISPLAY_FONTS}/Comfortaa-Regular.ttf@/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf"
    "SHELL:--preload-file ${PINFLOW_WEB_DISPLAY_FONTS}/Comfortaa-Bold.ttf@/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf"
    "SHELL:--preload-file ${PINFLOW_WEB_FONTS}/DejaVuSans.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
    "SHELL:--preload-file ${PINFLOW_WEB_FONTS}/DejaVuSans-Bold.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
    -lidbfs.js
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB
    -sMINIFY_HTML=0
    -sEXIT_RUNTIME=0
    "-sEXPORTED_RUNTIME_METHODS=[FS,ccall]"
    # SDL's audio calls these; the names start with "$", so they come from a file.
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${web}/library_funcs.json)
endfunction()
