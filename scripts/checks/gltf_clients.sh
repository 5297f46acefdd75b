#!/usr/bin/env bash
# 3ds-view's glTF exports in other people's software (tests/gltf/clients.test.mjs): the Khronos
# validator (npm gltf-validator) on the export of every corpus file, and three.js (npm three)
# drawing an animated one in Debian's chromium against 3ds-view's stills. Installs chromium,
# node and npm from Debian and the npm packages into tests/gltf/node_modules when missing.
# Exit 77 (skipped) without the corpus.
set -euo pipefail
cd "$(dirname "$0")/../.."
[ "${1:-}" = --build ] && exit 0  # nothing of its own to build
corpus=$(cd .. && pwd)/shared/corpus/3ds
if [ ! -d "$corpus" ]; then
  echo "gltf_clients: skipped: no corpus at $corpus"
  exit 77
fi
packages=(chromium)
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi
  "${SUDO[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
[ -x build/bin/3ds-view ] || cmake --build build --target 3ds-view
# Installed again only when the lock file changed since the last install.
if ! cmp -s tests/gltf/package-lock.json tests/gltf/node_modules/.installed-lock.json 2>/dev/null; then
  npm --prefix tests/gltf ci --no-audit --no-fund
  cp tests/gltf/package-lock.json tests/gltf/node_modules/.installed-lock.json
fi
cd tests/gltf
node --test --test-concurrency=1 clients.test.mjs
