#!/usr/bin/env bash
# Configures a build directory the way every script here builds:
#   bash scripts/configure.sh DIR [CMAKE ARGUMENTS...]
# - Ninja when it is installed, for a directory not configured yet (a directory keeps the
#   generator it was made with): it starts each compile as soon as its inputs are ready, where
#   Make waits at every library for the one below it.
# - ccache when it is installed: a machine that is kept (a developer's, a CI runner with a
#   cache) rebuilds only what changed, even in a fresh clone.
# - Line tables as the debug information (-g1) instead of full debug information: backtraces,
#   sanitizer reports and profiles still name the file and line of every frame, and the
#   compiler no longer tracks every variable's location, which took a third of the compile time
#   (five sixths under the sanitizers). The code generated is the same. For a debugger that
#   shows variables, configure a directory of your own with -DCMAKE_BUILD_TYPE=RelWithDebInfo.
#   (CMAKE_BUILD_TYPE and the flags can be given in the arguments: the last one given wins.)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1
shift

args=(-S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo
      "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
if [ ! -f "$dir/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then
  args+=(-G Ninja)
fi
if command -v ccache >/dev/null 2>&1; then
  args+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
exec cmake "${args[@]}" "$@"
