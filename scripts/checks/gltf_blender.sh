#!/usr/bin/env bash
# Blender reads 3ds-view's glTF exports of the shared corpus with its own importer: mesh counts,
# the animation's frame range and the scene's world box at the first, middle and last key frame
# agree with 3ds-inspect's (tests/gltf/blender_check.py). Installs Debian's blender when it is
# missing (a large package, needed by this check only). Exit 77 (skipped) without the corpus.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
[ "${1:-}" = --build ] && exit 0  # nothing of its own to build
corpus=$(cd "$root/.." && pwd)/shared/corpus/3ds
if [ ! -d "$corpus" ]; then
  echo "gltf_blender: skipped: no corpus at $corpus"
  exit 77
fi
if ! command -v blender >/dev/null 2>&1; then
  if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi
  "${SUDO[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${SUDO[@]}" apt-get install -y -qq --no-install-recommends blender python3-numpy
fi
[ -x build/bin/3ds-view ] && [ -x build/bin/3ds-inspect ] || cmake --build build --target 3ds-view 3ds-inspect

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fps=30
entries=()
for file in "$corpus"/*; do
  case ${file,,} in *.3ds) ;; *) continue ;; esac
  name=$(basename "$file")
  glb=$work/${name%.*}.glb
  status=0
  build/bin/3ds-view "$file" --export "$glb" 2>"$work/err.txt" || status=$?
  if [ "$status" -eq 2 ]; then
    echo "gltf_blender: $name: refused by the reader, nothing written: $(head -n 1 "$work/err.txt")"
    [ ! -e "$glb" ] || { echo "gltf_blender: $name: a refused file left $glb behind"; exit 1; }
    continue
  fi
  [ "$status" -eq 0 ] || { echo "gltf_blender: $name: export failed ($status)"; cat "$work/err.txt"; exit 1; }
  # The up axis and pose the viewer guessed (its note says when they are not Z and key frames).
  up=z pose=keyframes
  grep -q 'note: guessed.*up y' "$work/err.txt" && up=y
  grep -q 'note: guessed modelled' "$work/err.txt" && pose=modelled
  range=$(build/bin/3ds-inspect --as-viewer --json "$file" | python3 -c \
    'import json,sys; d=json.load(sys.stdin); print(d["firstFrame"], max(d["lastFrame"], d["firstFrame"]))')
  read -r first last <<<"$range"
  reports=()
  for frame in "$first" $(((first + last) / 2)) "$last"; do
    build/bin/3ds-inspect --as-viewer --json --frame "$frame" "$file" >"$work/${name}.$frame.json"
    reports+=("$work/${name}.$frame.json")
  done
  entries+=("$(python3 -c 'import json,sys; print(json.dumps({"name": sys.argv[1], "glb": sys.argv[2], "fps": int(sys.argv[3]),
    "up": sys.argv[4], "pose": sys.argv[5], "inspect": [json.load(open(f)) for f in sys.argv[6:]]}))' \
    "$name" "$glb" "$fps" "$up" "$pose" "${reports[@]}")")
done
printf '%s\n' "${entries[@]}" | python3 -c 'import json,sys; json.dump([json.loads(l) for l in sys.stdin], open(sys.argv[1], "w"))' "$work/manifest.json"
status=0
blender -b --factory-startup --python-exit-code 1 --python tests/gltf/blender_check.py -- "$work/manifest.json" \
  >"$work/blender.log" 2>&1 || status=$?
grep -E '^blender: |Error|Traceback|^  File' "$work/blender.log" || true
[ "$status" -eq 0 ] || { echo "gltf_blender: blender exited with $status"; tail -n 20 "$work/blender.log"; }
exit "$status"
