# Draws the icon with the viewer itself: the orthographic globe of the demo's
# crude world (or the grid alone when the demo has no maps), written as SVG,
# cut to the globe's square, and turned into PNGs of the given sizes.
#   cmake -DGLOBRIX=... -DDEMO=... -DOUT=... [-DRSVG=...] -DSIZES="16;32" -P make_icons.cmake
set(work ${OUT}/work)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})
file(COPY ${DEMO}/ DESTINATION ${work})
set(list "")
if(EXISTS ${work}/WORLD.LST)
  set(list "L WORLD\r\nD\r\n")
endif()
file(WRITE ${work}/ICON.CMD "E\r\nP O 30 20\r\nZ -90 -180 90 180\r\nG 30 30\r\n${list}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env GLOBRIX_DATA_DIR= ${GLOBRIX} --headless --svg ICON.svg ICON.CMD
                WORKING_DIRECTORY ${work} RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "globrix could not draw the icon (exit code ${result})")
endif()
# The globe fills the screen's height at its left: a 480 x 480 square, on a
# black disc instead of the black screen.
file(READ ${work}/ICON.svg svg)
string(REPLACE "width=\"640\" height=\"480\" viewBox=\"0 0 640 480\"" "width=\"480\" height=\"480\" viewBox=\"0 0 480 480\""
       svg "${svg}")
string(REPLACE "<rect width=\"640\" height=\"480\" fill=\"#000000\"/>" "<circle cx=\"240\" cy=\"240\" r=\"240\" fill=\"#000000\"/>"
       svg "${svg}")
file(WRITE ${OUT}/globrix.svg "${svg}")
if(RSVG)
  foreach(size ${SIZES})
    file(MAKE_DIRECTORY ${OUT}/${size})
    execute_process(COMMAND ${RSVG} -w ${size} -h ${size} -o ${OUT}/${size}/globrix.png ${OUT}/globrix.svg
                    RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "rsvg-convert could not make the ${size} pixel icon")
    endif()
  endforeach()
endif()
file(REMOVE_RECURSE ${work})
