# The player on a real X server (Xorg with its dummy driver), one server per case.

# Reads xwd's screen dumps for the desktop cases.
add_executable(xwd_probe ${CMAKE_CURRENT_LIST_DIR}/xwd_probe.cpp)

if(TARGET 3ds-player)
  foreach(case switch-escape switch-sigint switch-close switch-nowm scaled scaled-sharp window-size)
    add_test(NAME desktop_${case}
      COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/desktop_test.sh ${case} $<TARGET_FILE:3ds-player>
              $<TARGET_FILE:xwd_probe> ${CMAKE_BINARY_DIR}/show)
    # One X server at a time: the cases read the screen and its timing.
    set_tests_properties(desktop_${case} PROPERTIES
      ENVIRONMENT "SDL_AUDIODRIVER=dummy" SKIP_RETURN_CODE 77 TIMEOUT 120 RESOURCE_LOCK xorg_desktop)
  endforeach()
endif()

# The interactive mode's keys, screenshots and watched reloads on a virtual display (Xvfb).
if(TARGET 3ds-player)
  add_test(NAME desktop_interactive
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/interactive_test.sh $<TARGET_FILE:3ds-player> ${CMAKE_BINARY_DIR}/show)
  set_tests_properties(desktop_interactive PROPERTIES
    ENVIRONMENT "SDL_AUDIODRIVER=dummy" SKIP_RETURN_CODE 77 TIMEOUT 180)
endif()
