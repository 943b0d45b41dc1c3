#!/usr/bin/env bash
# Renders the screenshot and the gallery in docs/ with render-frame, under Xvfb on llvmpipe.
#
#   tools/render_gallery.sh [BUILD_DIR]     (default build dir: build, as scripts/build makes it;
#                                            run from the repo root)
set -euo pipefail
source "$(dirname "$0")/xvfb_tool.sh" render-frame "${1:-build}"

render() {
  run_tool --data data --size 1024x768 --frames 120 "$@"
}

# Frame 120: the torus has tumbled a little and both lights are in view.
render --out docs/screenshot.png
render --out docs/gallery-wireframe.png --wireframe
render --out docs/gallery-background.png --background
render --out docs/gallery-plain.png --plain
render --out docs/gallery-triangle-strip-3x3.png --triangle-strip --turns 3 --segments 3
