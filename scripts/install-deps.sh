#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those that are missing.
# Works as root, or as a normal user through sudo.
set -euo pipefail

packages=(
  build-essential cmake pkg-config clang libclang-rt-14-dev
  # Ninja starts each compile as soon as its inputs are ready, where Make waits at every library
  # for the one below it (scripts/configure.sh takes it when present).
  ninja-build
  libsdl2-dev libgl1-mesa-dev libglu1-mesa-dev libgl1-mesa-dri
  # EGL with Mesa's driver: SDL's offscreen video driver renders through it without a display.
  libegl1 libegl-mesa0
  libopenmpt-dev libturbojpeg0-dev libcli11-dev libstb-dev
  # 3ds-view's glTF export: tinygltf's data model and writer over nlohmann's JSON (header-only,
  # so the browser build compiles the same export).
  libtinygltf-dev nlohmann-json3-dev
  # PNG frames: libdeflate compresses a frame about ten times faster than stb_image_write.
  libdeflate-dev
  # Full screen without a GPU: the X server takes the picture from shared memory and scales it
  # with RENDER, or pixman scales it in the player (see src/platform/desktop/read_back_present.h).
  libpixman-1-dev libx11-dev libxext-dev libxrender-dev
  libgtest-dev googletest libbenchmark-dev
  lib3ds-dev libxmp-dev
  ffmpeg xvfb xauth
  # The desktop tests: a real X server with a dummy screen whose modes the tests choose, a
  # window manager, and tools to drive the player (xdotool), dump the screen (xwd from
  # x11-apps) and read the display mode (xrandr from x11-xserver-utils).
  xserver-xorg-core xserver-xorg-video-dummy openbox xdotool x11-apps x11-xserver-utils
  # 3ds-view's window test drops a file on the window as a file manager does, from a small X
  # client of its own (Xlib).
  libx11-dev
  # Installing: manual pages made from --help (help2man), the checks of the desktop files
  # (desktop-file-validate) and of the AppStream metadata (appstreamcli, from appstream), and the
  # Debian package: CPack's dependency list comes from dpkg-shlibdeps (dpkg-dev), which it runs on
  # the files `file` calls executables.
  help2man desktop-file-utils appstream dpkg-dev file
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  echo "install-deps: missing packages (${missing[*]}) and no sudo to install them" >&2
  exit 1
fi

echo "install-deps: installing ${missing[*]}"
"${SUDO[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
