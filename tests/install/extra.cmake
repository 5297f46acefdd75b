# The installed programs as a desktop and a file manager use them: the install rules, the
# desktop file, the thumbnailer on the corpus, the installed player's show, the show's menu entry
# with the AppStream metadata, and the Debian package
# (see install_test.sh). Each case installs the build into a temporary prefix of its own.

# Reads the thumbnails: size, how many pixels differ from the background, and their alpha.
add_executable(png_probe ${CMAKE_CURRENT_LIST_DIR}/png_probe.cpp)

if(TARGET 3ds-view AND TARGET 3ds-player AND PLAYER_SHOW)
  foreach(case layout thumbnails show menu deb)
    add_test(NAME install_${case}
      COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/install_test.sh ${case} ${CMAKE_BINARY_DIR}
              $<TARGET_FILE:png_probe> ${PLAYER_CORPUS} ${PLAYER_MAN_PAGES})
    set_tests_properties(install_${case} PROPERTIES
      ENVIRONMENT "SDL_AUDIODRIVER=dummy" SKIP_RETURN_CODE 77 TIMEOUT 300)
  endforeach()
endif()
