#!/usr/bin/env bash
# The browser build's tests: builds build-web/ (installing emscripten and chromium and building
# the WebAssembly libraries once per machine, see scripts/web-deps.sh), then drives the show
# page and the viewer page in headless chromium with node's test runner. The show page's frames
# and music are compared with the desktop build's --capture (build/bin/3ds-player).
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/web.sh --build
cd tests/web
node --test --test-concurrency=1 ./*.test.mjs
