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

foreach(source ${GLOBRIX_FUZZ_TARGETS})
  get_filename_component(target ${source} NAME_WE)
  string(REGEX REPLACE "^fuzz_" "" corpus ${target})
  add_executable(${target} ${source} ${GLOBRIX_FUZZ_DIR}/replay_main.cpp)
  target_compile_options(${target} PRIVATE ${GLOBRIX_WARNINGS})
  target_link_libraries(${target} PRIVATE globrix_fuzzkit)
  if(EXISTS ${GLOBRIX_FUZZ_DIR}/corpus/${corpus})
    add_test(NAME fuzz_replay_${corpus} COMMAND ${target} ${GLOBRIX_FUZZ_DIR}/corpus/${corpus}
             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(fuzz_replay_${corpus} PROPERTIES LABELS fuzz TIMEOUT 300)
  endif()
  if(GLOBRIX_LIBFUZZER)
    add_executable(${target}_libfuzzer ${source})
    target_compile_options(${target}_libfuzzer PRIVATE -fsanitize=fuzzer)
    target_link_options(${target}_libfuzzer PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${target}_libfuzzer PRIVATE globrix_fuzzkit)
  endif()
endforeach()
