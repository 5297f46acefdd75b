#!/usr/bin/env bash
# Installs what the browser build needs, only what is missing, and builds the libraries it links
# for WebAssembly once per machine.
#
# - Debian's emscripten (the compiler), chromium (the tests' browser), node and npm.
# - libopenmpt and libjpeg-turbo, built from Debian's own source packages (the same versions as
#   the desktop build links), with emscripten, into a cache outside the clone:
#     ${PLAYER_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/3ds-player-web}/<package>-<version>-em<emscripten>/
#   A later run (another clone, another worktree, CI on the same machine) finds them there and
#   builds nothing. Delete a folder to rebuild that library.
# - playwright-core from the npm registry into tests/web/node_modules (the browser itself is
#   Debian's chromium, so no browser is downloaded).
#
# Prints the cache's library prefix on its last line ("web-deps: prefix DIR").
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."

log() { echo "web-deps: $*" >&2; }

if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  SUDO=(false)
fi

# --- Debian packages ------------------------------------------------------------------------
packages=(emscripten chromium dpkg-dev xz-utils python3)
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# A node from another source (not Debian's) provides node and npm under other package names.
if [ ${#missing[@]} -gt 0 ]; then
  log "installing ${missing[*]}"
  "${SUDO[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Debian's emscripten finds its JavaScript helpers through NODE_PATH.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
em_version=$(emcc --version | sed -n '1s/.* \([0-9][0-9.]*\) .*/\1/p')
[ -n "$em_version" ] || { log "cannot read emcc's version"; exit 1; }

cache=${PLAYER_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/3ds-player-web}
mkdir -p "$cache"

# --- Source packages --------------------------------------------------------------------------
# apt-get source needs a deb-src entry; one is added beside the Debian source list when no
# deb-src line exists yet (the same mirror and suites as the binary packages).
have_deb_src() {
  grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/
}
if ! have_deb_src; then
  list=/etc/apt/sources.list.d/debian.sources
  uri=http://deb.debian.org/debian
  suites="bookworm bookworm-updates"
  if [ -f "$list" ]; then
    uri=$(awk '/^URIs:/ {print $2; exit}' "$list")
    suites=$(awk '/^Suites:/ {$1=""; sub(/^ /, ""); print; exit}' "$list")
  fi
  log "adding a deb-src entry for $uri ($suites)"
  "${SUDO[@]}" tee /etc/apt/sources.list.d/debian-src.sources >/dev/null <<EOF
Types: deb-src
URIs: $uri
Suites: $suites
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  "${SUDO[@]}" apt-get update -qq
fi

# The version Debian would give for a source package, without its epoch ("0.6.9-1").
source_version() {
  apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ {v = $2; sub(/^[0-9]+:/, "", v); print v; exit}'
}

# Unpacks source package $1 into a fresh directory $2 (patches applied).
unpack_source() {
  local pkg=$1 dir=$2 tmp
  tmp=$(mktemp -d "$cache/.src-$pkg.XXXXXX")
  (cd "$tmp" && apt-get source -qq --download-only "$pkg" >/dev/null 2>&1 &&
    dpkg-source --no-check -x ./*.dsc src >/dev/null)
  rm -rf "$dir"
  mv "$tmp/src" "$dir"
  rm -rf "$tmp"
}

# Compiler flags every WebAssembly object of the project shares (exceptions are caught: the
# music engine reports a module libopenmpt refuses by its exception).
WEB_CFLAGS="-O2 -fexceptions"

build_libopenmpt() {
  local version prefix work
  version=$(source_version libopenmpt)
  [ -n "$version" ] || { log "no source package for libopenmpt"; exit 1; }
  prefix="$cache/libopenmpt-$version-em$em_version"
  if [ -f "$prefix/.complete" ]; then echo "$prefix"; return; fi
  log "building libopenmpt $version for WebAssembly into $prefix (about 10 minutes)"
  work="$cache/.build-libopenmpt"
  unpack_source libopenmpt "$work"
  # libopenmpt's own config.sub predates wasm32: the build is described as a 32-bit x86
  # cross build, and the compiler (emcc) decides what comes out.
  (cd "$work" &&
    CFLAGS="$WEB_CFLAGS" CXXFLAGS="$WEB_CFLAGS" nice emconfigure ./configure -q \
      --build=x86_64-pc-linux-gnu --host=i686-pc-linux-gnu --prefix="$prefix" \
      --disable-shared --enable-static \
      --disable-openmpt123 --disable-examples --disable-tests --disable-doxygen-doc \
      --without-zlib --without-mpg123 --without-ogg --without-vorbis --without-vorbisfile \
      --without-pulseaudio --without-portaudio --without-portaudiocpp --without-sndfile \
      --without-flac --without-sdl2 &&
    nice emmake make -j"$(nproc 2>/dev/null || echo 2)" &&
    nice emmake make install) >"$prefix.log" 2>&1 ||
    { log "libopenmpt failed: see $prefix.log"; exit 1; }
  rm -rf "$work"
  touch "$prefix/.complete"
  echo "$prefix"
}

build_libjpeg_turbo() {
  local version prefix work
  version=$(source_version libjpeg-turbo)
  [ -n "$version" ] || { log "no source package for libjpeg-turbo"; exit 1; }
  prefix="$cache/libjpeg-turbo-$version-em$em_version"
  if [ -f "$prefix/.complete" ]; then echo "$prefix"; return; fi
  # wasm32 sizes are given: CMake's type-size probe misreads them through emcc.
  log "building libjpeg-turbo $version for WebAssembly into $prefix"
  work="$cache/.build-libjpeg-turbo"
  unpack_source libjpeg-turbo "$work"
  (cd "$work" &&
    nice emcmake cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
      -DCMAKE_C_FLAGS="$WEB_CFLAGS" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF \
      -DWITH_TURBOJPEG=ON -DWITH_JAVA=OFF -DREQUIRE_SIMD=OFF \
      -DHAVE_SIZE_T=TRUE -DSIZE_T=4 -DHAVE_UNSIGNED_LONG=TRUE -DUNSIGNED_LONG=4 &&
    nice cmake --build build -j"$(nproc 2>/dev/null || echo 2)" --target turbojpeg-static &&
    mkdir -p "$prefix/lib" "$prefix/include" &&
    cp build/libturbojpeg.a "$prefix/lib/" &&
    cp turbojpeg.h "$prefix/include/") >"$prefix.log" 2>&1 ||
    { log "libjpeg-turbo failed: see $prefix.log"; exit 1; }
  rm -rf "$work"
  touch "$prefix/.complete"
  echo "$prefix"
}

openmpt_prefix=$(build_libopenmpt)
jpeg_prefix=$(build_libjpeg_turbo)

# --- The tests' browser driver --------------------------------------------------------------
if [ -f tests/web/package.json ] && [ ! -d tests/web/node_modules/playwright-core ]; then
  log "installing playwright-core into tests/web/node_modules"
  (cd tests/web && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --silent)
fi

echo "web-deps: openmpt $openmpt_prefix"
echo "web-deps: turbojpeg $jpeg_prefix"
