# The web build (Emscripten): the libraries come from the prefix that tools/web/build_deps.sh
# fills, and stand in for the desktop's packages under the same target names, so the game's own
# targets link them unchanged.
if(NOT SKETCHMOBILE_WEB_DEPS)
    message(FATAL_ERROR "the web build needs -DSKETCHMOBILE_WEB_DEPS=PREFIX (tools/web/build_deps.sh prints it)")
endif()
set(deps "${SKETCHMOBILE_WEB_DEPS}")
foreach(lib z png16 freetype SDL2 SDL2_ttf sqlite3 BulletDynamics BulletCollision LinearMath)
    if(NOT EXISTS "${deps}/lib/lib${lib}.a")
        message(FATAL_ERROR "${deps}/lib/lib${lib}.a is missing: run tools/web/build_deps.sh")
    endif()
endforeach()

function(web_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "INCLUDES;LIBS;OPTIONS")
    add_library(${name} INTERFACE IMPORTED GLOBAL)
    if(arg_INCLUDES)
        set_property(TARGET ${name} PROPERTY INTERFACE_INCLUDE_DIRECTORIES ${arg_INCLUDES})
    endif()
    if(arg_LIBS)
        set_property(TARGET ${name} PROPERTY INTERFACE_LINK_LIBRARIES ${arg_LIBS})
    endif()
    if(arg_OPTIONS)
        set_property(TARGET ${name} PROPERTY INTERFACE_LINK_OPTIONS ${arg_OPTIONS})
    endif()
endfunction()

web_library(glm::glm INCLUDES "${deps}/include")
web_library(nlohmann_json::nlohmann_json INCLUDES "${deps}/include")
web_library(SQLite::SQLite3 INCLUDES "${deps}/include" LIBS "${deps}/lib/libsqlite3.a")
web_library(PNG::PNG INCLUDES "${deps}/include" LIBS "${deps}/lib/libpng16.a" "${deps}/lib/libz.a")
web_library(PkgConfig::BULLET INCLUDES "${deps}/include/bullet"
    LIBS "${deps}/lib/libBulletDynamics.a" "${deps}/lib/libBulletCollision.a" "${deps}/lib/libLinearMath.a")
web_library(PkgConfig::SDL2 INCLUDES "${deps}/include" "${deps}/include/SDL2" LIBS "${deps}/lib/libSDL2.a")
web_library(PkgConfig::SDL2_TTF INCLUDES "${deps}/include/SDL2"
    LIBS "${deps}/lib/libSDL2_ttf.a" "${deps}/lib/libfreetype.a" "${deps}/lib/libz.a")
# Emscripten's own OpenAL over Web Audio.
web_library(PkgConfig::OPENAL OPTIONS "-lopenal")
# WebGL 2 is OpenGL ES 3.0; there is no EGL of ours (the page's canvas is the surface).
web_library(OpenGL::GL OPTIONS "-sMIN_WEBGL_VERSION=2" "-sMAX_WEBGL_VERSION=2")
web_library(OpenGL::EGL)
web_library(Threads::Threads)

# Exceptions are used (content parsing); they are off in Emscripten unless asked for.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
set(SKETCHMOBILE_TESTS OFF CACHE BOOL "" FORCE)
set(SKETCHMOBILE_BENCHMARKS OFF CACHE BOOL "" FORCE)
set(SKETCHMOBILE_FUZZ OFF CACHE BOOL "" FORCE)

set(SKETCHMOBILE_WEB_PAGE_DIR "${CMAKE_SOURCE_DIR}/build/web" CACHE PATH "Where the web page is written")
# The content is packed into the page's data file and mounted at /content.
set(SKETCHMOBILE_WEB_CONTENT_DIR /content)

# sketchmobile_web_page(TARGET): the game as a static page: TARGET.html, .js, .wasm and .data.
# The text font, DejaVu Sans from Debian's fonts-dejavu-core, goes into the page at the path the
# desktop reads it from.
set(font_files)
foreach(font DejaVuSans.ttf DejaVuSans-Bold.ttf)
    set(path /usr/share/fonts/truetype/dejavu/${font})
    if(NOT EXISTS ${path})
        message(FATAL_ERROR "${path} is missing: install fonts-dejavu-core")
    endif()
    list(APPEND font_files "SHELL:--preload-file ${path}@${path}")
endforeach()

function(sketchmobile_web_page target)
    # The page is a folder of its own, ready for any static web host: index.html, .js, .wasm, .data.
    set_target_properties(${target} PROPERTIES OUTPUT_NAME index SUFFIX ".html"
        RUNTIME_OUTPUT_DIRECTORY "${SKETCHMOBILE_WEB_PAGE_DIR}")
    target_link_options(${target} PRIVATE
        # The frame loop gives way to the browser each frame (waits on an animation frame); only
        # the direct calls down to that wait are made resumable.
        -sASYNCIFY -sASYNCIFY_IGNORE_INDIRECT=1 -sASYNCIFY_STACK_SIZE=1048576 "-sASYNCIFY_IMPORTS=['sm_wait_for_animation_frame']"
        "SHELL:--js-library ${CMAKE_SOURCE_DIR}/src/platform/web/page.js"
        -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728 -sEXIT_RUNTIME=0
        -sEXPORTED_RUNTIME_METHODS=FS -sEXPORTED_FUNCTIONS=_main,_htons,_ntohs,_sm_game_seconds
        -sMINIFY_HTML=0 -lidbfs.js
        "SHELL:--shell-file ${CMAKE_SOURCE_DIR}/src/platform/web/shell.html"
        "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@${SKETCHMOBILE_WEB_CONTENT_DIR}"
        "SHELL:--exclude-file ${CMAKE_SOURCE_DIR}/content/*/README.md"
        ${font_files})
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/web/shell.html
        ${CMAKE_SOURCE_DIR}/src/platform/web/page.js)
endfunction()

# Emscripten's JavaScript optimiser needs Debian's acorn, which lives outside node's own path.
set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=/usr/share/nodejs)
