# The browser build (emcmake cmake -S . -B build-web): the show page and the viewer page, in
# WebAssembly through emscripten, WebGL through its legacy GL emulation (with the layer in
# src/platform/web/), the music through Web Audio. scripts/web.sh configures it with the
# libraries scripts/web-deps.sh built:
#   -DPLAYER_WEB_OPENMPT=DIR    libopenmpt's install prefix (include/, lib/libopenmpt.a)
#   -DPLAYER_WEB_TURBOJPEG=DIR  libturbojpeg's (include/turbojpeg.h, lib/libturbojpeg.a)
#   -DPLAYER_WEB_SHOW=DIR       the default show's files, packed with the show page
# The pages, the program and its data side by side at the top of the build folder.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

set(PLAYER_WEB_OPENMPT "" CACHE PATH "libopenmpt built for WebAssembly")
set(PLAYER_WEB_TURBOJPEG "" CACHE PATH "libturbojpeg built for WebAssembly")
set(PLAYER_WEB_SHOW "" CACHE PATH "The default show's directory, packed with the show page")
foreach(dir PLAYER_WEB_OPENMPT PLAYER_WEB_TURBOJPEG PLAYER_WEB_SHOW)
  if(NOT IS_DIRECTORY "${${dir}}")
    message(FATAL_ERROR "${dir} must name a directory (scripts/web.sh sets it)")
  endif()
endforeach()

# Exceptions are caught (libopenmpt reports a module it refuses by one). Every source file sees
# the GL layer first: its names stand in for the GL calls the emulation lacks or gets wrong.
add_compile_options(-fexceptions "SHELL:-include ${CMAKE_SOURCE_DIR}/src/platform/web/web_build.h")
add_link_options(-fexceptions)

# Debian's emscripten finds its JavaScript tools (acorn) through NODE_PATH: set for every link,
# so that a plain "cmake --build build-web" works too.
set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")

add_library(web_openmpt STATIC IMPORTED)
set_target_properties(web_openmpt PROPERTIES IMPORTED_LOCATION ${PLAYER_WEB_OPENMPT}/lib/libopenmpt.a
  INTERFACE_INCLUDE_DIRECTORIES ${PLAYER_WEB_OPENMPT}/include)
add_library(web_turbojpeg STATIC IMPORTED)
set_target_properties(web_turbojpeg PROPERTIES IMPORTED_LOCATION ${PLAYER_WEB_TURBOJPEG}/lib/libturbojpeg.a
  INTERFACE_INCLUDE_DIRECTORIES ${PLAYER_WEB_TURBOJPEG}/include)

# The same folders as the desktop build, less what a browser has no use for: the desktop
# platform (SDL2's window, audio device and test hooks), other programs and signals, the
# capture's PNG writer (libdeflate is not built for WebAssembly) and the music player (the show
# page pulls the music from Web Audio's callback itself, so no AudioOutput is linked).
function(web_library name dir exclude)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  if(exclude)
    list(FILTER srcs EXCLUDE REGEX "${exclude}")
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

web_library(player_math     src/math     "")
web_library(player_io       src/io       "directory_watch")
web_library(player_image    src/image    "")
web_library(player_anim     src/anim     "" player_math)
web_library(player_scene    src/scene    "" player_anim player_math player_io)
# The platform: the interface folder and what every platform shares, with the browser's own
# implementation (src/platform/web) in place of src/platform/desktop.
file(GLOB web_platform_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/web/*.cpp)
web_library(player_platform src/platform "" player_io)
target_sources(player_platform PRIVATE ${web_platform_srcs})
web_library(player_codecs   src/platform/codecs "/png_writer\\.cpp$" player_io web_turbojpeg)
web_library(player_music    src/platform/music  "/music_player\\.cpp$" player_io player_platform web_openmpt)
web_library(player_render   src/render   "" player_scene player_codecs player_platform player_image)
web_library(player_show     src/show     "" player_render)
web_library(player_parts    src/parts    "" player_show)
web_library(player_run      src/run      "" player_parts player_music)

set(web_link_options
  -sLEGACY_GL_EMULATION=1
  -sGL_FFP_ONLY=0
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=134217728
  -sENVIRONMENT=web
  -sEXPORTED_RUNTIME_METHODS=[ccall,cwrap,FS]
  --no-heap-copy)

# The show page: show.js + show.wasm + show.data (the default show, mounted at /show).
add_executable(show web/show_page.cpp)
target_link_libraries(show PRIVATE player_run)
target_link_options(show PRIVATE ${web_link_options} "SHELL:--preload-file ${PLAYER_WEB_SHOW}@/show"
  -sEXPORTED_RUNTIME_METHODS=[ccall,cwrap,FS,UTF8ToString])
set_target_properties(show PROPERTIES SUFFIX ".js" LINK_DEPENDS "${PLAYER_WEB_SHOW}/m3_2.xm")

# The viewer page: view.js + view.wasm; the files a person opens are written into /view/.
# The maps are decoded by stb_image, included as <stb/stb_image.h> from Debian's libstb-dev.
find_path(PLAYER_STB_DIR stb/stb_image.h PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH REQUIRED)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/stb-include)
file(CREATE_LINK ${PLAYER_STB_DIR}/stb ${CMAKE_BINARY_DIR}/stb-include/stb SYMBOLIC)
# The viewer's scene, placement, guides, keys and settings as 3ds-view has them; not its window,
# export, thumbnails or command line.
set(web_view_srcs scene_view scene_view_maps scene_view_place scene_view_guides scene_view_guess view_controls
  view_keys view_settings gltf_scene gltf_animation gltf_maps gltf_writer shown_glb)
list(TRANSFORM web_view_srcs REPLACE "(.+)" "${CMAKE_SOURCE_DIR}/tools/view/\\1.cpp")
add_executable(view web/view_page.cpp ${web_view_srcs}
  ${CMAKE_SOURCE_DIR}/tools/writers/camera_copy.cpp ${CMAKE_SOURCE_DIR}/tools/writers/chunk_writer.cpp)
# The glTF export's tinygltf and nlohmann-json, headers from Debian's libtinygltf-dev and
# nlohmann-json3-dev, seen through a folder of their own (not all of /usr/include).
find_path(PLAYER_TINYGLTF_DIR tiny_gltf.h PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH REQUIRED)
find_path(PLAYER_NLOHMANN_DIR nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH REQUIRED)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/gltf-include)
file(CREATE_LINK ${PLAYER_TINYGLTF_DIR}/tiny_gltf.h ${CMAKE_BINARY_DIR}/gltf-include/tiny_gltf.h SYMBOLIC)
file(CREATE_LINK ${PLAYER_NLOHMANN_DIR}/nlohmann ${CMAKE_BINARY_DIR}/gltf-include/nlohmann SYMBOLIC)
target_include_directories(view PRIVATE ${CMAKE_SOURCE_DIR}/tools ${CMAKE_BINARY_DIR}/stb-include
  ${CMAKE_BINARY_DIR}/gltf-include)
target_link_libraries(view PRIVATE player_render player_image)
target_link_options(view PRIVATE ${web_link_options} -sFORCE_FILESYSTEM=1 -sEXPORTED_RUNTIME_METHODS=[ccall,cwrap,FS,UTF8ToString])
set_target_properties(view PROPERTIES SUFFIX ".js")

# The pages and their script, beside the program.
foreach(page index.html page.css show-page.js view.html view-page.js)
  configure_file(${CMAKE_SOURCE_DIR}/web/${page} ${CMAKE_BINARY_DIR}/${page} COPYONLY)
endforeach()

# The viewer's examples: the default show's own scenes with the pictures beside them (their
# maps among them), and the list of the scenes the open panel offers.
file(GLOB web_example_files CONFIGURE_DEPENDS ${PLAYER_WEB_SHOW}/*.3ds ${PLAYER_WEB_SHOW}/*.jpg)
set(web_example_scenes "")
foreach(file ${web_example_files})
  get_filename_component(name ${file} NAME)
  configure_file(${file} ${CMAKE_BINARY_DIR}/examples/${name} COPYONLY)
  if(name MATCHES "\\.3ds$")
    list(APPEND web_example_scenes "\"${name}\"")
  endif()
endforeach()
list(JOIN web_example_scenes ", " web_example_list)
file(WRITE ${CMAKE_BINARY_DIR}/examples/index.json "[${web_example_list}]\n")
