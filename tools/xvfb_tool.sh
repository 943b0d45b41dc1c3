# Sourced by the scripts that run one of the tools under Xvfb on llvmpipe (run from the repo root):
#
#   source tools/xvfb_tool.sh TOOL BUILD_DIR
#
# stops with a hint when BUILD_DIR holds no built TOOL, and defines run_tool, which runs it with
# the arguments given.
tool="$2/tools/$1"
if [ ! -x "$tool" ]; then
  echo "$(basename "$0" .sh): $tool not found; build it with: cmake --build $2 --target $1" >&2
  exit 1
fi
export LIBGL_ALWAYS_SOFTWARE=1
run_tool() {
  xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$tool" "$@"
}
