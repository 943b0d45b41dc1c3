#!/usr/bin/env bash
# Remakes data/icons/ with make-icons, under Xvfb on llvmpipe (run from the repo root).
#
#   tools/make_icons.sh [BUILD_DIR]     (default build dir: build)
set -euo pipefail

build="${1:-build}"
tool="$build/tools/make-icons"
if [ ! -x "$tool" ]; then
  echo "make_icons: $tool not found; build it with: cmake --build $build --target make-icons" >&2
  exit 1
fi
export LIBGL_ALWAYS_SOFTWARE=1
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$tool" --data data --out data/icons
