#!/usr/bin/env bash
# `cmake --install` of a build into a fresh prefix gives a working tree: exactly the files of
# installed_files.txt, and the installed command shows the scene from any folder
# (installed_viewer.py, under its own Xvfb servers).
#
#   install_tree.sh CMAKE BUILD_DIR WORK_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cmake=$1
build=$2
work=$3
rm -rf "$work"
prefix="$work/prefix"
"$cmake" --install "$build" --prefix "$prefix" >/dev/null
(cd "$prefix" && find . ! -type d | sed 's,^\./,,' | LC_ALL=C sort) >"$work/files"
LC_ALL=C sort "$here/installed_files.txt" >"$work/expected"
if ! diff -u "$work/expected" "$work/files"; then
  echo "FAILED: the install tree holds other files than installed_files.txt"
  exit 1
fi
echo "ok: cmake --install gives the $(wc -l <"$work/files") files of installed_files.txt"
app_id=io.github.torus_viewer.TorusViewer
python3 "$here/installed_viewer.py" --desktop-file "$prefix/share/applications/$app_id.desktop" \
  --command "$prefix/bin/torus-viewer" --shots "$work/screenshots"
