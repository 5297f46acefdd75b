#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the CTest suite, then the
# sanitizer and fuzzing checks in scripts/checks/ (each one a script of its own).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
(cd build && ctest --output-on-failure -j"$(nproc 2>/dev/null || echo 2)" --timeout 600)
for check in scripts/checks/*.sh; do
  [ -e "$check" ] || continue
  echo "== $check"
  bash "$check"
done
echo "test: all passed"
