# The browser build (Emscripten): the libraries come from the cache that scripts/setup_web.sh fills
# (SDL2, Bullet, Dear ImGui built from Debian's source packages), the header-only ones through its
# small folder of links. The targets carry the names the native build gets from pkg-config and
# find_package, so the rest of the build is the same.
set(ROOFTOP_WEB_PREFIX "$ENV{HOME}/.cache/rooftop-web/prefix" CACHE PATH "Libraries built by scripts/setup_web.sh")
if(NOT EXISTS "${ROOFTOP_WEB_PREFIX}/lib/libBulletDynamics.a")
  message(FATAL_ERROR "no web libraries in ${ROOFTOP_WEB_PREFIX}: run scripts/setup_web.sh first")
endif()
set(_inc "${ROOFTOP_WEB_PREFIX}/include")
set(_lib "${ROOFTOP_WEB_PREFIX}/lib")

function(rt_web_target name)
  cmake_parse_arguments(A "" "" "INCLUDES;LIBS;OPTIONS" ${ARGN})
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${A_INCLUDES}"
                                           INTERFACE_LINK_LIBRARIES "${A_LIBS}"
                                           INTERFACE_COMPILE_OPTIONS "${A_OPTIONS}")
endfunction()

rt_web_target(glm::glm INCLUDES "${_inc}/deb")
rt_web_target(nlohmann_json::nlohmann_json INCLUDES "${_inc}/deb")
rt_web_target(Threads::Threads)
rt_web_target(PkgConfig::BULLET INCLUDES "${_inc}/bullet"
  LIBS "${_lib}/libBulletDynamics.a;${_lib}/libBulletCollision.a;${_lib}/libLinearMath.a")
rt_web_target(PkgConfig::SDL2 INCLUDES "${_inc}/SDL2" LIBS "${_lib}/libSDL2.a")
# The screenshot writer: Debian's stb is header-only, so its implementation is compiled here.
file(WRITE "${CMAKE_BINARY_DIR}/web/stb_image_write.c" "#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb_image_write.h>\n")
add_library(rt_web_stb STATIC "${CMAKE_BINARY_DIR}/web/stb_image_write.c")
target_include_directories(rt_web_stb PRIVATE "${_inc}/deb/stb")
rt_web_target(PkgConfig::IMGUI INCLUDES "${_inc}/imgui" LIBS "${_lib}/libimgui.a;rt_web_stb")
rt_web_target(OpenGL::GL OPTIONS "-sUSE_WEBGL2=1")

# C++ exceptions: scene and content errors are thrown and caught, so catching is on.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# The ray walk's SSE and SSE2 code maps onto WebAssembly SIMD (every current browser has it).
add_compile_options(-msimd128 -msse -msse2)

# Standard headers that Debian's Emscripten lacks (see each file).
include_directories(BEFORE SYSTEM "${CMAKE_SOURCE_DIR}/cmake/web-include")

# SDL's browser audio calls two Emscripten helpers from its inline JavaScript: one that resumes
# the page's AudioContext on the first key, click or touch (browsers start it suspended), and the
# call through a function pointer that feeds the mixer. Nothing else pulls them in.
# Their names start with "$", which no shell quoting carries through ninja: they go in a file.
file(WRITE "${CMAKE_BINARY_DIR}/web/audio-helpers.json" "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
add_link_options("-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/web/audio-helpers.json")
