#!/usr/bin/env bash
# Runs a command against a private Xvfb server with a screen of the given size.
#   with-xvfb.sh 1024x768 command [arguments...]
# Xvfb picks a free display number itself (-displayfd), so parallel runs do not collide.
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 WIDTHxHEIGHT command [arguments...]" >&2
  exit 2
fi
size=$1
shift

fifo_dir=$(mktemp -d)
mkfifo "$fifo_dir/display"
Xvfb -displayfd 3 -screen 0 "${size}x24" -noreset -nolisten tcp 3>"$fifo_dir/display" 2>"$fifo_dir/xvfb.log" &
server=$!
cleanup() {
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  rm -rf "$fifo_dir"
}
trap cleanup EXIT

# Xvfb writes the display number once it accepts connections.
number=""
if ! read -r -t 30 number <"$fifo_dir/display" || [ -z "$number" ]; then
  echo "$0: Xvfb did not start:" >&2
  cat "$fifo_dir/xvfb.log" >&2
  exit 1
fi

status=0
DISPLAY=":$number" "$@" || status=$?
exit "$status"
