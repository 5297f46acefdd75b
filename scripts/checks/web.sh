#!/usr/bin/env bash
# The browser build's tests: builds build-web/ (installing emscripten and chromium and building
# the WebAssembly libraries once per machine, see scripts/web-deps.sh), then drives the show
# page and the viewer page in headless chromium with node's test runner. The show page's frames
# and music are compared with the desktop build's --capture (build/bin/3ds-player).
# Exit 77 (skipped) when all that ran passed but some of node's tests were skipped (no desktop
# build to compare with): the test command counts that as a skip, a failure under CI.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/web.sh --build
cd tests/web
tap=$(mktemp)
trap 'rm -f "$tap"' EXIT
# node's TAP report, also kept in a file for its count of skips (pipefail: node's status counts).
node --test --test-concurrency=1 --test-reporter=tap ./*.test.mjs | tee "$tap"
skipped=$(sed -n 's/^# skipped \([0-9][0-9]*\)$/\1/p' "$tap" | tail -n 1)
if [ -z "$skipped" ]; then
  echo "web: node's test runner gave no summary" >&2
  exit 1
fi
if [ "$skipped" -gt 0 ]; then
  echo "web: $skipped of node's tests skipped: $(sed -n 's/^ *ok [0-9]* - \(.*\) # SKIP \(.*\)$/\1 (\2)/p' "$tap" | paste -sd ';' -)"
  exit 77
fi
