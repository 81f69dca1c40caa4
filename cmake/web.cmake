# The browser build: the same system compiled to WebAssembly with Debian's
# emscripten, shown by the back-end in src/platform/backend_web.cpp in the
# page of web/. Nothing is downloaded, so there are no emscripten ports:
# no SDL2 and no libpng (the canvas makes the PNGs). scripts/web.sh drives
# it and puts the site together.
include(cmake/fonts.cmake)

file(GLOB_RECURSE GLOBRIX_CORE_SOURCES CONFIGURE_DEPENDS
  src/control/*.cpp src/mapdata/*.cpp src/projection/*.cpp src/screen/*.cpp src/platform/*.cpp)
list(FILTER GLOBRIX_CORE_SOURCES EXCLUDE REGEX "src/control/main\\.cpp$")
list(FILTER GLOBRIX_CORE_SOURCES EXCLUDE REGEX "src/platform/(backend_sdl|sdl_library|png)\\.cpp$")

add_library(globrix_core STATIC ${GLOBRIX_CORE_SOURCES} ${GLOBRIX_FONT_SOURCES}
  tools/globrix-pic2png/picture_to_png.cpp tools/globrix-prn2png/printer_to_png.cpp)
target_include_directories(globrix_core PUBLIC src ${GLOBRIX_FONT_INCLUDE_DIR}
  tools/globrix-pic2png tools/globrix-prn2png)
target_compile_options(globrix_core PRIVATE ${GLOBRIX_WARNINGS})

add_executable(globrix src/control/main.cpp web/previews.cpp)
target_compile_options(globrix PRIVATE ${GLOBRIX_WARNINGS})
target_link_libraries(globrix PRIVATE globrix_core)
# ASYNCIFY lets every wait (a key read, Delay, the key poll while drawing)
# give the browser its turn; its unwound stacks need more than the default.
# The demo files come as a separate package (file_packager in scripts/web.sh),
# so the file system is forced in. The drawing keeps a run of projected
# points (40 KB) on the stack: the stack is set to 5 MiB, whatever the
# emscripten release takes by default.
# ASYNCIFY instruments every function that may be on the stack when the
# program waits, and the code it instruments runs slower. operator new calls
# the new handler through a pointer, so it would count as one that can wait,
# and with it every drawing function that allocates; no new handler is set,
# so it never waits, and the drawing loop (DrawRun) stays uninstrumented.
target_link_options(globrix PRIVATE
  -sASYNCIFY "-sASYNCIFY_REMOVE=['operator new(unsigned long)']" -sASYNCIFY_STACK_SIZE=65536 -sTOTAL_STACK=5242880
  -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1 -sFORCE_FILESYSTEM=1
  "-sEXPORTED_FUNCTIONS=_main,_GlobrixTypeKey,_GlobrixPressKey,_GlobrixRepaint,_GlobrixTimeMs,_GlobrixPointerWanted,_GlobrixPreviewPicture,_GlobrixPreviewPrinter"
  "-sEXPORTED_RUNTIME_METHODS=FS,ccall")

# The page, with the version of the project, for scripts/web.sh to put in
# the site.
configure_file(${CMAKE_SOURCE_DIR}/web/index.html.in ${CMAKE_BINARY_DIR}/index.html @ONLY)
