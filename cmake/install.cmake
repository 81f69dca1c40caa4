# The data directory, the install rules beyond the programs' own, and the
# Debian package.
#
# share/globrix in the build tree is laid out as it is installed: the help
# file, the fast trig table, the sample configuration and the demo (command
# files, configuration, and the maps when gmt is there). The viewer finds
# it from its own path, so the build tree runs like an installed copy, and
# the install copies it as it is.
include(GNUInstallDirs)
set(GLOBRIX_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/globrix)
set(GLOBRIX_DATA_DIR ${CMAKE_BINARY_DIR}/share/globrix)
file(MAKE_DIRECTORY ${GLOBRIX_DATA_DIR}/demo)

# The data directory as seen from the programs' directory.
file(RELATIVE_PATH GLOBRIX_DATA_RELATIVE ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_DATADIR}/globrix)
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/platform/installed_data.cpp APPEND PROPERTY
             COMPILE_DEFINITIONS GLOBRIX_DATA_RELATIVE="${GLOBRIX_DATA_RELATIVE}")

foreach(file GLOBRIX.HLP GLOBRIX.CNF.sample)
  if(EXISTS ${CMAKE_SOURCE_DIR}/data/${file})
    configure_file(${CMAKE_SOURCE_DIR}/data/${file} ${GLOBRIX_DATA_DIR}/${file} COPYONLY)
  endif()
endforeach()
file(GLOB GLOBRIX_DEMO_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/demo/*)
foreach(file ${GLOBRIX_DEMO_FILES})
  get_filename_component(name ${file} NAME)
  configure_file(${file} ${GLOBRIX_DATA_DIR}/demo/${name} COPYONLY)
endforeach()

# The demo's small world, from Debian's GSHHG packages through gmt: crude
# and low resolution coastlines, borders and rivers.
option(GLOBRIX_DEMO_MAPS "Make the demo's maps with gmt when it is there" ON)
set(GLOBRIX_WITH_MAPS OFF)
find_program(GLOBRIX_GMT gmt)
if(GLOBRIX_DEMO_MAPS AND GLOBRIX_GMT AND TARGET globrix-mapconv)
  # gmt without the GSHHG data cannot draw even a small coast.
  execute_process(COMMAND ${GLOBRIX_GMT} coast -R0/10/50/55 -Dl -W -M
                  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
                  RESULT_VARIABLE gmt_result OUTPUT_QUIET ERROR_QUIET)
  file(REMOVE ${CMAKE_BINARY_DIR}/gmt.history)
  if(gmt_result EQUAL 0)
    set(GLOBRIX_WITH_MAPS ON)
  endif()
endif()
if(GLOBRIX_WITH_MAPS)
  set(lists WORLD WORLDL WORLD0 WORLD1 PACIFIC)
  list(TRANSFORM lists PREPEND ${GLOBRIX_DATA_DIR}/demo/)
  list(TRANSFORM lists APPEND .LST)
  add_custom_command(
    OUTPUT ${lists}
    COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/make-demo-data.sh
            $<TARGET_FILE:globrix-mapconv> ${GLOBRIX_DATA_DIR}/demo c l
    DEPENDS globrix-mapconv ${CMAKE_SOURCE_DIR}/scripts/make-demo-data.sh
    COMMENT "Making the demo's maps from GSHHG"
    VERBATIM)
  add_custom_target(globrix_demo_maps ALL DEPENDS ${lists})
else()
  message(STATUS "gmt with GSHHG data not found: the demo comes without maps")
endif()

install(DIRECTORY ${GLOBRIX_DATA_DIR}/ DESTINATION ${GLOBRIX_SHARE_DIR} COMPONENT data)
# The licence of the GSHHG data goes with the data package, whether or not
# this build made maps from it: it is a text of the repository's own.
set(GLOBRIX_DATA_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/globrix-data)
install(FILES ${CMAKE_SOURCE_DIR}/data/package/LGPL-3 DESTINATION ${GLOBRIX_DATA_DOC_DIR}
        RENAME GSHHG-LICENSE COMPONENT data)


# The three packages and their documentation directories: the viewer with
# its tools (globrix), the converter, the only one that needs GDAL
# (globrix-mapconv), and the architecture-independent data (globrix-data).
set(GLOBRIX_COMPONENTS viewer mapconv data)
set(GLOBRIX_PACKAGE_viewer globrix)
set(GLOBRIX_PACKAGE_mapconv globrix-mapconv)
set(GLOBRIX_PACKAGE_data globrix-data)

# Manual pages and the changelog compressed, as Debian keeps them. The pages
# get the version from the project's; the build keeps them in share/man as
# they are installed (man build/share/man/man1/globrix.1).
find_program(GLOBRIX_GZIP gzip)
file(GLOB GLOBRIX_MAN_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/man/*.1)
set(GLOBRIX_MAN_PAGES)
foreach(source ${GLOBRIX_MAN_SOURCES})
  get_filename_component(name ${source} NAME)
  configure_file(${source} ${CMAKE_BINARY_DIR}/share/man/man1/${name} @ONLY)
  list(APPEND GLOBRIX_MAN_PAGES ${CMAKE_BINARY_DIR}/share/man/man1/${name})
endforeach()
set(compressed)
foreach(page ${GLOBRIX_MAN_PAGES} ${CMAKE_SOURCE_DIR}/data/package/changelog)
  get_filename_component(name ${page} NAME)
  if(GLOBRIX_GZIP)
    set(out ${CMAKE_BINARY_DIR}/compressed/${name}.gz)
    add_custom_command(OUTPUT ${out}
                       COMMAND sh -c "'${GLOBRIX_GZIP}' -9n -c '${page}' > '${out}'"
                       DEPENDS ${page} VERBATIM)
    list(APPEND compressed ${out})
  else()
    set(out ${page})
  endif()
  if(name STREQUAL "changelog")
    foreach(component ${GLOBRIX_COMPONENTS})
      install(FILES ${out} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${GLOBRIX_PACKAGE_${component}}
              COMPONENT ${component})
    endforeach()
  elseif(name STREQUAL "globrix-mapconv.1")
    install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT mapconv)
  else()
    install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT viewer)
  endif()
endforeach()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/compressed)
add_custom_target(globrix_compressed_docs ALL DEPENDS ${compressed})

foreach(component ${GLOBRIX_COMPONENTS})
  install(FILES ${CMAKE_SOURCE_DIR}/data/package/copyright
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${GLOBRIX_PACKAGE_${component}} COMPONENT ${component})
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/USING.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT viewer)

# The desktop entry and the icon, drawn by the viewer itself: its
# orthographic globe as SVG, and PNGs of the usual sizes from it.
install(FILES ${CMAKE_SOURCE_DIR}/data/package/globrix.desktop
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications COMPONENT viewer)
find_program(GLOBRIX_RSVG_CONVERT rsvg-convert)
set(GLOBRIX_ICON_SIZES 16 22 24 32 48 64 128 256)
set(GLOBRIX_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(icons ${GLOBRIX_ICON_DIR}/globrix.svg)
if(GLOBRIX_RSVG_CONVERT)
  foreach(size ${GLOBRIX_ICON_SIZES})
    list(APPEND icons ${GLOBRIX_ICON_DIR}/${size}/globrix.png)
  endforeach()
else()
  message(STATUS "rsvg-convert not found: the icon comes as SVG only")
endif()
set(icon_depends globrix ${CMAKE_SOURCE_DIR}/cmake/make_icons.cmake)
if(GLOBRIX_WITH_MAPS)
  list(APPEND icon_depends globrix_demo_maps)
endif()
add_custom_command(
  OUTPUT ${icons}
  COMMAND ${CMAKE_COMMAND} -DGLOBRIX=$<TARGET_FILE:globrix> -DDEMO=${GLOBRIX_DATA_DIR}/demo
          -DOUT=${GLOBRIX_ICON_DIR} -DRSVG=${GLOBRIX_RSVG_CONVERT} "-DSIZES=${GLOBRIX_ICON_SIZES}"
          -P ${CMAKE_SOURCE_DIR}/cmake/make_icons.cmake
  DEPENDS ${icon_depends}
  COMMENT "Drawing the icon"
  VERBATIM)
add_custom_target(globrix_icons ALL DEPENDS ${icons})
install(FILES ${GLOBRIX_ICON_DIR}/globrix.svg
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps COMPONENT viewer)
if(GLOBRIX_RSVG_CONVERT)
  foreach(size ${GLOBRIX_ICON_SIZES})
    install(FILES ${GLOBRIX_ICON_DIR}/${size}/globrix.png
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps COMPONENT viewer)
  endforeach()
endif()

# The Debian packages (cpack -G DEB): one per component, stripped. They
# are made from what the build has made: installing and packaging build
# nothing, so a package made while tests run never relinks a program
# under them.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_PACKAGE_NAME globrix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The project has no public address yet; .invalid names it and reaches no one.
set(CPACK_PACKAGE_CONTACT "GLOBRIX developers <developers@globrix.invalid>")
set(CPACK_PACKAGE_VENDOR "the GLOBRIX developers")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${GLOBRIX_COMPONENTS})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
foreach(component ${GLOBRIX_COMPONENTS})
  string(TOUPPER ${component} upper)
  set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${GLOBRIX_PACKAGE_${component}})
endforeach()
# Library dependencies from the binaries when dpkg-shlibdeps is there;
# otherwise the ones each program always needs.
find_program(GLOBRIX_DPKG_SHLIBDEPS dpkg-shlibdeps)
# SDL2 is loaded only when a window is tried, and libpng when a PNG is
# written, so no binary names them: the window and the PNGs need them all
# the same.
if(GLOBRIX_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_VIEWER_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_MAPCONV_PACKAGE_SHLIBDEPS ON)
  set(viewer_libraries "libsdl2-2.0-0, libpng16-16, ")
  set(mapconv_libraries "")
else()
  set(viewer_libraries "libsdl2-2.0-0, libpng16-16, ")
  set(mapconv_libraries "libpng16-16, libgdal32, ")
endif()
set(data_dependency "globrix-data (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_VIEWER_PACKAGE_DEPENDS "${viewer_libraries}${data_dependency}")
set(CPACK_DEBIAN_MAPCONV_PACKAGE_DEPENDS "${mapconv_libraries}globrix (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_VIEWER_PACKAGE_SUGGESTS "globrix-mapconv, gmt, gmt-gshhg-low")
set(CPACK_DEBIAN_DATA_PACKAGE_ARCHITECTURE all)
# Each description as one string (a list would reach the control file with
# its ";"): the summary line, then lines that the control file indents.
string(CONCAT CPACK_COMPONENT_VIEWER_DESCRIPTION
    "Interactive world-map viewer in six projections\n"
    "GLOBRIX draws coastlines, borders and rivers in six projections on a\n"
    "faithful emulation of its original DOS machine, in an SDL2 window or\n"
    "headless. With the picture and printout viewers, the trig table tool\n"
    "and a demo with a small world from GSHHG (globrix-demo).")
string(CONCAT CPACK_COMPONENT_MAPCONV_DESCRIPTION
    "Map converter for the GLOBRIX world-map viewer\n"
    "globrix-mapconv turns GMT multi-segment text and the vector data that\n"
    "GDAL/OGR reads (Shapefile, GeoJSON, TopoJSON, GeoPackage, ...) into\n"
    "GLOBRIX map files, and adds them to list files.")
string(CONCAT CPACK_COMPONENT_DATA_DESCRIPTION
    "Data files for the GLOBRIX world-map viewer\n"
    "The help file, the fast trig table, a sample configuration and the\n"
    "demo: command files and a small world converted from GSHHG at crude\n"
    "and low resolution.")
include(CPack)
