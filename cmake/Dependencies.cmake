# Every dependency comes from Debian's packages (tools/setup-debian.sh).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
# libGL itself, which Irrlicht links too, rather than GLVND's split libraries.
set(OpenGL_GL_PREFERENCE LEGACY)
find_package(OpenGL REQUIRED)
# Boost's libraries from their archives (see the small libraries below).
set(Boost_USE_STATIC_LIBS ON)
find_package(Boost 1.74 REQUIRED COMPONENTS filesystem system python311)
find_package(GTest REQUIRED)

# The embedding Python must be Debian's, the one Boost.Python was built against.
pkg_check_modules(PYTHON3 REQUIRED IMPORTED_TARGET python3-embed)
pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
pkg_check_modules(LZMA REQUIRED IMPORTED_TARGET liblzma)
pkg_check_modules(NETTLE REQUIRED IMPORTED_TARGET nettle)
pkg_check_modules(OPENAL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(VORBISFILE REQUIRED IMPORTED_TARGET vorbisfile)
pkg_check_modules(OGG REQUIRED IMPORTED_TARGET ogg)
pkg_check_modules(OPENMPT REQUIRED IMPORTED_TARGET libopenmpt)
# libopenmpt's header alone: the sound kit loads the library itself when
# the first tracker module plays (engine/sound/kit/Decoders.cpp); the sound
# tests link it, to render modules as the library itself does.
add_library(OpenMpt::Headers INTERFACE IMPORTED)
set_target_properties(OpenMpt::Headers PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${OPENMPT_INCLUDE_DIRS}")
pkg_check_modules(THEORA REQUIRED IMPORTED_TARGET theoradec)
pkg_check_modules(THEORAENC REQUIRED IMPORTED_TARGET theoraenc)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11 xrandr)

find_path(IRRLICHT_INCLUDE_DIR irrlicht.h PATH_SUFFIXES irrlicht REQUIRED)
find_library(IRRLICHT_LIBRARY Irrlicht REQUIRED)
add_library(Irrlicht::Irrlicht UNKNOWN IMPORTED)
set_target_properties(Irrlicht::Irrlicht PROPERTIES
  IMPORTED_LOCATION "${IRRLICHT_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${IRRLICHT_INCLUDE_DIR}")

find_path(SQUISH_INCLUDE_DIR squish.h REQUIRED)
find_library(SQUISH_LIBRARY squish REQUIRED)
add_library(Squish::Squish UNKNOWN IMPORTED)
set_target_properties(Squish::Squish PROPERTIES
  IMPORTED_LOCATION "${SQUISH_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${SQUISH_INCLUDE_DIR}")

# The small libraries of the game's data, sound and saves are linked from
# their archives into the programs: each shared library is one more that the
# loader maps and relocates at every start, and one more that each symbol
# lookup of a library loaded later (the GL driver's thousands) passes by.
# The named shared libraries of a target are replaced by the archives
# installed beside them, with what those archives need in turn. X11 stays
# shared (the Irrlicht library uses it too: one copy of its state).
function(orv_link_archives target)
  get_target_property(libs ${target} INTERFACE_LINK_LIBRARIES)
  set(out)
  foreach(lib IN LISTS libs)
    set(archive)
    if(lib MATCHES "^(.*)/lib(pugixml|lzma|nettle|ogg|vorbisfile|Xrandr)\\.so$")
      set(archive "${CMAKE_MATCH_1}/lib${CMAKE_MATCH_2}.a")
    endif()
    if(archive AND EXISTS "${archive}")
      list(APPEND out "${archive}")
    else()
      list(APPEND out "${lib}")
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${out};${ARGN}")
endfunction()
find_library(VORBIS_ARCHIVE libvorbis.a REQUIRED)
find_library(OGG_ARCHIVE libogg.a REQUIRED)
find_library(XRENDER_LIBRARY Xrender REQUIRED)
find_library(XEXT_LIBRARY Xext REQUIRED)
orv_link_archives(PkgConfig::PUGIXML)
orv_link_archives(PkgConfig::LZMA Threads::Threads)
orv_link_archives(PkgConfig::NETTLE)
orv_link_archives(PkgConfig::OGG)
orv_link_archives(PkgConfig::VORBISFILE "${VORBIS_ARCHIVE}" "${OGG_ARCHIVE}" m)
orv_link_archives(PkgConfig::X11 "${XRENDER_LIBRARY}" "${XEXT_LIBRARY}")
find_library(SQUISH_ARCHIVE libsquish.a)
if(SQUISH_ARCHIVE)
  # libsquish compresses with OpenMP.
  set_target_properties(Squish::Squish PROPERTIES IMPORTED_LOCATION "${SQUISH_ARCHIVE}" INTERFACE_LINK_LIBRARIES gomp)
endif()

find_path(UTFCPP_INCLUDE_DIR utf8.h PATH_SUFFIXES utf8cpp REQUIRED)
