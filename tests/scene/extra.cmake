# The corpus test compares the reader with lib3ds 1.3; without lib3ds that comparison is left
# out.
if(TARGET test_scene)
  if(TARGET lib3ds)
    target_link_libraries(test_scene PRIVATE lib3ds)
    target_compile_definitions(test_scene PRIVATE PLAYER_HAVE_LIB3DS=1)
  else()
    target_compile_definitions(test_scene PRIVATE PLAYER_HAVE_LIB3DS=0)
  endif()
endif()
