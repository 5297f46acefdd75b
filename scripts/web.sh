#!/usr/bin/env bash
# The show and the viewer in a web browser.
#
#   bash scripts/web.sh            installs what is missing, builds into build-web/ and serves it
#                                  at http://127.0.0.1:8080/ (the show) and .../view.html (the
#                                  viewer) until Ctrl+C
#   bash scripts/web.sh --build    only installs and builds
#   bash scripts/web.sh --port N   serves on port N
#
# The libraries the browser build links are built once per machine into a cache outside the
# clone (see scripts/web-deps.sh); the default show's files come from the desktop build's
# generator (build/show/), which is built first when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

serve=1
port=8080
while [ $# -gt 0 ]; do
  case "$1" in
    --build) serve=0 ;;
    --port) port=$2; shift ;;
    *) echo "usage: bash scripts/web.sh [--build] [--port N]" >&2; exit 2 ;;
  esac
  shift
done

deps=$(bash scripts/web-deps.sh)
openmpt=$(sed -n 's/^web-deps: openmpt //p' <<<"$deps")
turbojpeg=$(sed -n 's/^web-deps: turbojpeg //p' <<<"$deps")
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

# The default show, made by the desktop build's generator.
if [ ! -f build/show/m3_2.xm ]; then
  echo "web: generating the default show (desktop build of the generator)" >&2
  bash scripts/install-deps.sh >&2
  [ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
  cmake --build build --target default_show -j"$(nproc 2>/dev/null || echo 2)" >&2
fi

if [ ! -f build-web/CMakeCache.txt ]; then
  emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release \
    -DPLAYER_WEB_OPENMPT="$openmpt" -DPLAYER_WEB_TURBOJPEG="$turbojpeg" -DPLAYER_WEB_SHOW="$PWD/build/show"
else
  cmake -S . -B build-web -DPLAYER_WEB_OPENMPT="$openmpt" -DPLAYER_WEB_TURBOJPEG="$turbojpeg" \
    -DPLAYER_WEB_SHOW="$PWD/build/show" >/dev/null
fi
nice cmake --build build-web -j"$(nproc 2>/dev/null || echo 2)"

if [ "$serve" -eq 0 ]; then
  echo "web: built into build-web/ (index.html: the show, view.html: the viewer)"
  exit 0
fi
echo "web: serving build-web/ at http://127.0.0.1:$port/ (the show) and http://127.0.0.1:$port/view.html (the viewer); Ctrl+C stops"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build-web
