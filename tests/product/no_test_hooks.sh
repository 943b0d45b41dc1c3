#!/bin/sh
# The program carries no test hooks: the executable given holds none of the symbols of the
# platform layer's test seam, while the layer itself is there (so the check reads real symbols).
set -u
exe=$1
symbols=$(nm -C "$exe") || { echo "nm could not read $exe" >&2; exit 2; }
if ! printf '%s\n' "$symbols" | grep -q 'wglMakeCurrent'; then
  echo "no platform symbols in $exe: wrong file?" >&2
  exit 2
fi
hooks=$(printf '%s\n' "$symbols" | grep -i 'seam')
if [ -n "$hooks" ]; then
  echo "test hooks in $exe:" >&2
  printf '%s\n' "$hooks" >&2
  exit 1
fi
echo "no test hooks in $exe"
