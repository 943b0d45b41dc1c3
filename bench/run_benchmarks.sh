#!/usr/bin/env bash
# Builds and runs the benchmarks under Xvfb on llvmpipe, as docs/performance.md reports them.
#
#   bench/run_benchmarks.sh [BUILD_DIR] [extra benchmark flags...]   (run from the repo root)
set -euo pipefail

build="${1:-build-tools}"
shift || true
cmake -S . -B "$build" >/dev/null
cmake --build "$build" --target torus-bench -j2 >/dev/null
export LIBGL_ALWAYS_SOFTWARE=1
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$build/bench/torus-bench" \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true "$@"
