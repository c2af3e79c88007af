# Window, renderer and UI canvases on SDL2, OpenGL 3.3 (the GLES 3.0 subset), EGL, SDL2_ttf, libpng.
list(APPEND PLATFORM_SOURCES
    render/animator.cpp
    render/builtin_art.cpp
    render/camera.cpp
    render/canvas.cpp
    render/light.cpp
    render/material.cpp
    render/mesh.cpp
    render/mesh_renderer.cpp
    render/particle_system.cpp
    render/png_io.cpp
    render/render_types.cpp
    render/renderer.cpp
    render/shelf_packer.cpp
    render/text_raster.cpp
    render/texture.cpp
    render/window.cpp
)
list(APPEND PLATFORM_LIBS PkgConfig::SDL2 PkgConfig::SDL2_TTF OpenGL::GL OpenGL::EGL PNG::PNG)
# Pointer picking casts rays into the physics world; it comes with the physics layer.
if("physics" IN_LIST SKETCHMOBILE_LAYERS AND EXISTS ${CMAKE_CURRENT_LIST_DIR}/../physics/sources.cmake)
    list(APPEND PLATFORM_SOURCES render/pointer_picker.cpp)
endif()
