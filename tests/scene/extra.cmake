# The corpus test compares the reader with lib3ds 1.3 (Debian ships it without a pkg-config
# file); without lib3ds that comparison is left out.
find_library(LIB3DS_LIBRARY NAMES 3ds)
find_path(LIB3DS_INCLUDE_DIR lib3ds/file.h)
if(TARGET test_scene)
  if(LIB3DS_LIBRARY AND LIB3DS_INCLUDE_DIR)
    target_include_directories(test_scene PRIVATE ${LIB3DS_INCLUDE_DIR})
    target_link_libraries(test_scene PRIVATE ${LIB3DS_LIBRARY})
    target_compile_definitions(test_scene PRIVATE PLAYER_HAVE_LIB3DS=1)
  else()
    target_compile_definitions(test_scene PRIVATE PLAYER_HAVE_LIB3DS=0)
  endif()
endif()
