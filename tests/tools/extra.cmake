# The tool tests run the built programs: build them first.
if(TARGET test_tools AND TARGET 3ds-inspect)
  add_dependencies(test_tools 3ds-inspect)
endif()

# The show generator's test runs bin/showgen, reads its scenes with lib3ds 1.3 as well as the
# player's reader and its music with libxmp as well as libopenmpt. lib3ds and libxmp are
# test-only dependencies (Debian ships lib3ds without a pkg-config file).
if(TARGET test_tools AND TARGET showgen)
  add_dependencies(test_tools showgen)
  find_library(SHOWGEN_LIB3DS_LIBRARY NAMES 3ds)
  find_path(SHOWGEN_LIB3DS_INCLUDE_DIR lib3ds/file.h)
  if(SHOWGEN_LIB3DS_LIBRARY AND SHOWGEN_LIB3DS_INCLUDE_DIR)
    target_include_directories(test_tools PRIVATE ${SHOWGEN_LIB3DS_INCLUDE_DIR})
    target_link_libraries(test_tools PRIVATE ${SHOWGEN_LIB3DS_LIBRARY})
    target_compile_definitions(test_tools PRIVATE PLAYER_HAVE_LIB3DS=1)
  else()
    target_compile_definitions(test_tools PRIVATE PLAYER_HAVE_LIB3DS=0)
  endif()
  pkg_check_modules(SHOWGEN_LIBXMP IMPORTED_TARGET libxmp)
  if(SHOWGEN_LIBXMP_FOUND)
    target_link_libraries(test_tools PRIVATE PkgConfig::SHOWGEN_LIBXMP)
    target_compile_definitions(test_tools PRIVATE PLAYER_HAVE_LIBXMP=1)
  else()
    target_compile_definitions(test_tools PRIVATE PLAYER_HAVE_LIBXMP=0)
  endif()
endif()
