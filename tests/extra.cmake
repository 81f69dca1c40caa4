# Fuzz targets. Each tests/fuzz/fuzz_NAME.cpp is built with the ordinary
# build into fuzz_NAME, a program that replays files or folders (and can
# mutate them for a while with --mutate SECONDS), and CTest replays the
# committed corpus tests/fuzz/corpus/NAME with it. With clang and
# -DGLOBRIX_FUZZ=ON the same targets are also linked with libFuzzer as
# fuzz_NAME_libfuzzer, and the system's library is instrumented for it.
option(GLOBRIX_FUZZ "Build libFuzzer binaries of the fuzz targets (clang only)" OFF)

set(GLOBRIX_FUZZ_DIR ${CMAKE_CURRENT_SOURCE_DIR}/fuzz)
file(GLOB GLOBRIX_FUZZ_TARGETS CONFIGURE_DEPENDS ${GLOBRIX_FUZZ_DIR}/fuzz_*.cpp)
# fuzz_kit.cpp is the targets' shared helper, not a target.
list(FILTER GLOBRIX_FUZZ_TARGETS EXCLUDE REGEX "/fuzz_kit\\.cpp$")

set(GLOBRIX_LIBFUZZER OFF)
if(GLOBRIX_FUZZ)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(GLOBRIX_LIBFUZZER ON)
    target_compile_options(globrix_core PRIVATE -fsanitize=fuzzer-no-link)
  else()
    message(WARNING "GLOBRIX_FUZZ needs clang; building the replay programs only")
  endif()
endif()

add_library(globrix_fuzzkit STATIC ${GLOBRIX_FUZZ_DIR}/fuzz_kit.cpp)
target_link_libraries(globrix_fuzzkit PUBLIC globrix_core)
target_compile_options(globrix_fuzzkit PRIVATE ${GLOBRIX_WARNINGS})

# What some targets read with beyond the core: the tools' readers, and the
# converter's libraries (its GDAL reader only when GDAL is there).
set(GLOBRIX_FUZZ_SOURCES_picture ${CMAKE_SOURCE_DIR}/tools/globrix-pic2png/picture_to_png.cpp)
set(GLOBRIX_FUZZ_SOURCES_printout ${CMAKE_SOURCE_DIR}/tools/globrix-prn2png/printer_to_png.cpp)
set(GLOBRIX_FUZZ_LIBRARIES_gmt globrix_mapconv)
set(GLOBRIX_FUZZ_LIBRARIES_vector globrix_mapconv globrix_mapconv_gdal)
if(NOT TARGET globrix_mapconv_gdal)
  list(FILTER GLOBRIX_FUZZ_TARGETS EXCLUDE REGEX "/fuzz_vector\\.cpp$")
endif()
if(GLOBRIX_LIBFUZZER)
  foreach(library globrix_mapconv globrix_mapconv_gdal)
    if(TARGET ${library})
      target_compile_options(${library} PRIVATE -fsanitize=fuzzer-no-link)
    endif()
  endforeach()
endif()

foreach(source ${GLOBRIX_FUZZ_TARGETS})
  get_filename_component(target ${source} NAME_WE)
  string(REGEX REPLACE "^fuzz_" "" corpus ${target})
  set(extra_sources ${GLOBRIX_FUZZ_SOURCES_${corpus}})
  set(extra_libraries ${GLOBRIX_FUZZ_LIBRARIES_${corpus}})
  set(extra_includes)
  foreach(file ${extra_sources})
    get_filename_component(dir ${file} DIRECTORY)
    list(APPEND extra_includes ${dir})
  endforeach()
  add_executable(${target} ${source} ${extra_sources} ${GLOBRIX_FUZZ_DIR}/replay_main.cpp)
  target_compile_options(${target} PRIVATE ${GLOBRIX_WARNINGS})
  target_include_directories(${target} PRIVATE ${extra_includes})
  target_link_libraries(${target} PRIVATE globrix_fuzzkit ${extra_libraries})
  if(EXISTS ${GLOBRIX_FUZZ_DIR}/corpus/${corpus})
    add_test(NAME fuzz_replay_${corpus} COMMAND ${target} ${GLOBRIX_FUZZ_DIR}/corpus/${corpus}
             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(fuzz_replay_${corpus} PROPERTIES LABELS fuzz TIMEOUT 300)
  endif()
  if(GLOBRIX_LIBFUZZER)
    add_executable(${target}_libfuzzer ${source} ${extra_sources})
    target_compile_options(${target}_libfuzzer PRIVATE -fsanitize=fuzzer)
    target_link_options(${target}_libfuzzer PRIVATE -fsanitize=fuzzer)
    target_include_directories(${target}_libfuzzer PRIVATE ${extra_includes})
    target_link_libraries(${target}_libfuzzer PRIVATE globrix_fuzzkit ${extra_libraries})
  endif()
endforeach()
