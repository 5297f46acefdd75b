# The viewer's tests link the viewer's library, run the built 3ds-view, and check the corpus
# files against lib3ds 1.3 when it is installed.
if(TARGET test_view AND TARGET player_view)
  target_link_libraries(test_view PRIVATE player_view)
  add_dependencies(test_view 3ds-view)
  if(TARGET lib3ds)
    target_link_libraries(test_view PRIVATE lib3ds)
    target_compile_definitions(test_view PRIVATE PLAYER_HAVE_LIB3DS=1)
  else()
    target_compile_definitions(test_view PRIVATE PLAYER_HAVE_LIB3DS=0)
  endif()
endif()
