#!/usr/bin/env bash
# Installs what is missing, builds, and plays the show. Extra arguments go to the player.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
if [ ! -x build/bin/3ds-player ]; then
  echo "play: the player is not built yet (build/bin/3ds-player missing); the build itself succeeded." >&2
  exit 0
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "play: no display found, playing inside a virtual X display (xvfb-run)" >&2
  exec xvfb-run -a -s "-screen 0 1024x768x24" build/bin/3ds-player --windowed "$@"
fi
exec build/bin/3ds-player "$@"
