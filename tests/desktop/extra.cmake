# The player, and the display window switching full screen, on a real X server (Xorg with its
# dummy driver), one server per case.

# Reads xwd's screen dumps for the desktop cases.
add_executable(xwd_probe ${CMAKE_CURRENT_LIST_DIR}/xwd_probe.cpp ${CMAKE_CURRENT_LIST_DIR}/../support/xwd_dump.cpp)
target_include_directories(xwd_probe PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
# A window switching full screen on and off on command.
add_executable(fullscreen_toggle ${CMAKE_CURRENT_LIST_DIR}/fullscreen_toggle.cpp)
target_link_libraries(fullscreen_toggle PRIVATE player_desktop)

if(TARGET 3ds-player)
  foreach(case switch-escape switch-sigint switch-close switch-nowm scaled scaled-sharp window-size
               toggle-switch toggle-scaled)
    set(program 3ds-player)
    if(case MATCHES "^toggle-")
      set(program fullscreen_toggle)
    endif()
    add_test(NAME desktop_${case}
      COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/desktop_test.sh ${case} $<TARGET_FILE:${program}>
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

# 3ds-view's window: keys, mouse, files, a dropped file and watched reloads on a virtual display
# (Xvfb). The drop comes from a small X client speaking the X drag-and-drop protocol, as a file
# manager would.
find_package(X11)
if(TARGET 3ds-view AND X11_FOUND)
  add_executable(xdnd_drop ${CMAKE_CURRENT_LIST_DIR}/xdnd_drop.cpp)
  target_link_libraries(xdnd_drop PRIVATE X11::X11)
  add_test(NAME desktop_view_window
    COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/view_window_test.sh $<TARGET_FILE:3ds-view> $<TARGET_FILE:xdnd_drop>
            ${CMAKE_BINARY_DIR}/show)
  set_tests_properties(desktop_view_window PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180)
endif()
