#!/usr/bin/env bash
# Renders the screenshot and the gallery in docs/ with render-frame, under Xvfb on llvmpipe.
#
#   tools/render_gallery.sh [BUILD_DIR]     (default build dir: build-tools; run from the repo root)
set -euo pipefail

build="${1:-build-tools}"
tool="$build/tools/render-frame"
if [ ! -x "$tool" ]; then
  echo "render_gallery: $tool not found; build it with: cmake --build $build --target render-frame" >&2
  exit 1
fi

export LIBGL_ALWAYS_SOFTWARE=1
render() {
  xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$tool" --data data --size 1024x768 --frames 120 "$@"
}

# Frame 120: the torus has tumbled a little and both lights are in view.
render --out docs/screenshot.png
render --out docs/gallery-wireframe.png --wireframe
render --out docs/gallery-background.png --background
render --out docs/gallery-plain.png --plain
render --out docs/gallery-triangle-strip-3x3.png --triangle-strip --turns 3 --segments 3
