# The built-in fonts: the 8x8 glyphs for graphics text and the 8x16 glyphs for
# the text screen come from a PC code-page console font of Debian's
# console-data package. A small generator, built first, turns them into C++
# arrays in the build tree, so no glyph table lives in the sources.
set(GLOBRIX_FONT_8X8 "/usr/share/consolefonts/cp850-8x8.psf.gz" CACHE FILEPATH
  "PC code-page console font with 8x8 glyphs (PSF, gzip-compressed)")
set(GLOBRIX_FONT_8X16 "/usr/share/consolefonts/cp850-8x16.psf.gz" CACHE FILEPATH
  "PC code-page console font with 8x16 glyphs (PSF, gzip-compressed)")

foreach(font ${GLOBRIX_FONT_8X8} ${GLOBRIX_FONT_8X16})
  if(NOT EXISTS "${font}")
    message(FATAL_ERROR
      "Console font ${font} not found. It comes with the Debian package "
      "console-data (apt-get install console-data); or set GLOBRIX_FONT_8X8 "
      "and GLOBRIX_FONT_8X16 to PC code-page PSF fonts.")
  endif()
endforeach()

if(CMAKE_CROSSCOMPILING)
  # The generator runs during the build, so it must be a program of the host.
  set(GLOBRIX_HOST_FONTGEN "" CACHE FILEPATH "globrix-fontgen built for the build machine")
  if(NOT EXISTS "${GLOBRIX_HOST_FONTGEN}")
    message(FATAL_ERROR "Cross-building: set GLOBRIX_HOST_FONTGEN to a globrix-fontgen "
      "built for this machine (scripts/web.sh does).")
  endif()
  add_executable(globrix-fontgen IMPORTED)
  set_target_properties(globrix-fontgen PROPERTIES IMPORTED_LOCATION "${GLOBRIX_HOST_FONTGEN}")
else()
  find_package(ZLIB REQUIRED)
  add_executable(globrix-fontgen ${CMAKE_CURRENT_LIST_DIR}/fontgen.cpp)
  target_link_libraries(globrix-fontgen PRIVATE ZLIB::ZLIB)
  target_compile_options(globrix-fontgen PRIVATE ${GLOBRIX_WARNINGS})
endif()

set(GLOBRIX_FONT_INCLUDE_DIR "${CMAKE_BINARY_DIR}/generated")
set(GLOBRIX_FONT_SOURCES "${GLOBRIX_FONT_INCLUDE_DIR}/globrix_fonts.cpp")
add_custom_command(
  OUTPUT ${GLOBRIX_FONT_SOURCES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${GLOBRIX_FONT_INCLUDE_DIR}
  COMMAND globrix-fontgen ${GLOBRIX_FONT_8X8} ${GLOBRIX_FONT_8X16} ${GLOBRIX_FONT_SOURCES}
  DEPENDS globrix-fontgen ${GLOBRIX_FONT_8X8} ${GLOBRIX_FONT_8X16}
  COMMENT "Generating the built-in fonts from the console fonts"
  VERBATIM)
