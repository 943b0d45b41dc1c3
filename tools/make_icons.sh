#!/usr/bin/env bash
# Remakes data/icons/ with make-icons, under Xvfb on llvmpipe (run from the repo root).
#
#   tools/make_icons.sh [BUILD_DIR]     (default build dir: build, as scripts/build makes it)
set -euo pipefail
source "$(dirname "$0")/xvfb_tool.sh" make-icons "${1:-build}"

run_tool --data data --out data/icons
