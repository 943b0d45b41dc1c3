#!/bin/sh
# The viewer loads no GTK: `ldd` of its executable names none of GTK, GDK, Pango, cairo or ATK
# (nor GLib's object libraries that come with them), while the dialog program's does name GTK
# (so that the check reads what it should). Usage: viewer_without_gtk.sh VIEWER DIALOG
set -u
viewer=$1 dialog=$2
toolkit='lib(gtk-3|gdk-3|gdk_pixbuf|pango|cairo|atk|atk-bridge|gio-2|gobject-2)'
viewer_libraries=$(ldd "$viewer") || { echo "ldd could not read $viewer" >&2; exit 2; }
dialog_libraries=$(ldd "$dialog") || { echo "ldd could not read $dialog" >&2; exit 2; }
if ! printf '%s\n' "$dialog_libraries" | grep -q 'libgtk-3'; then
  echo "the dialog $dialog does not load GTK: wrong file?" >&2
  exit 2
fi
found=$(printf '%s\n' "$viewer_libraries" | grep -E "$toolkit")
if [ -n "$found" ]; then
  echo "the viewer $viewer loads toolkit libraries:" >&2
  printf '%s\n' "$found" >&2
  exit 1
fi
echo "$(printf '%s\n' "$viewer_libraries" | wc -l) libraries for the viewer, none of GTK's;" \
     "$(printf '%s\n' "$dialog_libraries" | wc -l) for the dialog"
