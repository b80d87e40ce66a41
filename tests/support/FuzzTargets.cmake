# orv_add_fuzz_targets(DEPS targets...)
# libFuzzer targets, built only with -DORV_BUILD_FUZZ=ON and clang
# (tools/fuzz.sh configures and runs them): every fuzz_*.cpp of the calling
# folder becomes one target of the same name, with the tests folder on its
# include path.
include_guard(GLOBAL)

function(orv_add_fuzz_targets)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  if(NOT ORV_BUILD_FUZZ)
    return()
  endif()
  file(GLOB fuzz_srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/fuzz_*.cpp")
  foreach(src ${fuzz_srcs})
    get_filename_component(n ${src} NAME_WE)
    add_executable(${n} ${src})
    target_include_directories(${n} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
    target_compile_options(${n} PRIVATE -fsanitize=fuzzer)
    target_link_options(${n} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${n} PRIVATE ${ARG_DEPS})
  endforeach()
endfunction()
