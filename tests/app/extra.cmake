# Player test programs with their own link setup.

# Writes the fixture show for the smoke test when the generated show is not built.
add_executable(write_fixture_show ${CMAKE_CURRENT_LIST_DIR}/fixture_show/write_fixture_show.cpp)
target_link_libraries(write_fixture_show PRIVATE player_testsupport)

# The real window path under Xvfb: the show ends by itself from order 42, and SIGTERM goes
# through the shut-down; and what the player refuses before any window opens.
if(TARGET 3ds-player)
  foreach(mode end signal refusals)
    add_test(NAME player_${mode}
      COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/player_smoke.sh ${mode} $<TARGET_FILE:3ds-player>
              $<TARGET_FILE:write_fixture_show> ${CMAKE_BINARY_DIR})
    set_tests_properties(player_${mode} PROPERTIES
      ENVIRONMENT "SDL_AUDIODRIVER=dummy" SKIP_RETURN_CODE 77 TIMEOUT 150)
  endforeach()
endif()
