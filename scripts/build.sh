#!/usr/bin/env bash
# Configures and builds the project into build/ (incremental: a second run rebuilds only what
# changed). A build/ not configured yet is configured by scripts/configure.sh (Ninja and ccache
# when installed, line tables as debug information); one configured already keeps its settings.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
if [ ! -f build/CMakeCache.txt ]; then
  bash scripts/configure.sh build
fi
cmake --build build -j"$jobs"
