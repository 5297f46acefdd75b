# The tool tests run the built programs (build them first) and test the render preview.
if(TARGET test_tools)
  target_link_libraries(test_tools PRIVATE player_inspect)
endif()
if(TARGET test_tools AND TARGET 3ds-inspect)
  add_dependencies(test_tools 3ds-inspect)
endif()
if(TARGET test_tools AND TARGET 3ds-bench)
  add_dependencies(test_tools 3ds-bench)
endif()

# The show generator's test runs bin/showgen, reads its scenes with lib3ds 1.3 as well as the
# player's reader and its music with libxmp as well as libopenmpt. lib3ds and libxmp are
# test-only dependencies (Debian ships lib3ds without a pkg-config file).
if(TARGET test_tools AND TARGET showgen)
  add_dependencies(test_tools showgen)
  if(TARGET lib3ds)
    target_link_libraries(test_tools PRIVATE lib3ds)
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

# The dancers' leg solver is tested on its own, compiled in from the generator's sources.
if(TARGET test_tools)
  target_sources(test_tools PRIVATE ${CMAKE_SOURCE_DIR}/tools/showgen/figure_rig.cpp)
  target_include_directories(test_tools PRIVATE ${CMAKE_SOURCE_DIR}/tools/showgen)
endif()
