# The engine's and the game's own sources: a dropped answer of a
# [[nodiscard]] function is an error (the answers whether a scene is still
# attached after a call into Python, docs/reentrancy.md).
set(ORV_SOURCE_OPTIONS -Werror=unused-result)

# orv_add_library(NAME [DEPS targets...])
# One static library per subsystem folder, made of every .cpp below the
# folder's CMakeLists.txt except those of a sub-folder with a CMakeLists.txt
# of its own (a library of its own). A folder without sources gives an
# interface target. DEPS are libraries below this one only.
function(orv_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE all_srcs CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.c")
  set(srcs "")
  foreach(src ${all_srcs})
    get_filename_component(dir "${src}" DIRECTORY)
    set(own TRUE)
    while(NOT dir STREQUAL CMAKE_CURRENT_SOURCE_DIR)
      if(EXISTS "${dir}/CMakeLists.txt")
        set(own FALSE)
        break()
      endif()
      get_filename_component(dir "${dir}" DIRECTORY)
    endwhile()
    if(own)
      list(APPEND srcs "${src}")
    endif()
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC
      "${PROJECT_SOURCE_DIR}/engine" "${PROJECT_SOURCE_DIR}" "${UTFCPP_INCLUDE_DIR}")
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    target_compile_options(${name} PRIVATE ${ORV_SOURCE_OPTIONS})
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE
      "${PROJECT_SOURCE_DIR}/engine" "${PROJECT_SOURCE_DIR}" "${UTFCPP_INCLUDE_DIR}")
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# Every test's environment: a cache folder of the build's own for what the
# script host compiles (the tests' scripts live in folders of their own that
# come and go) and what the rasteriser compiles. One variable:
# gtest_discover_tests passes on only the first of a list. (The sources'
# and the build's folders reach the tests as compile definitions.)
set(ORV_TEST_ENVIRONMENT "XDG_CACHE_HOME=${PROJECT_BINARY_DIR}/test-cache")

# orv_add_test(NAME DEPS targets... [SOURCES files...])
# A GoogleTest executable of every .cpp in the calling folder (or SOURCES),
# registered with CTest test by test. Tests have the build's tools and the
# repository root at hand through compile definitions.
function(orv_add_test name)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  if(ARG_SOURCES)
    set(srcs ${ARG_SOURCES})
  else()
    file(GLOB srcs CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  endif()
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE
    ORV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ORV_BINARY_DIR="${PROJECT_BINARY_DIR}")
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "${ORV_TEST_ENVIRONMENT}"
    DISCOVERY_TIMEOUT 60)
endfunction()
