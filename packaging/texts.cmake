# The texts that several shipped files share, each written once: the product's and the
# publisher's names, the summaries and the description. configure_file puts them into the
# AppStream metadata, the manual page's include file, README.txt of the Windows packages and the
# Debian package's description (cmake/package_linux.cmake, cmake/package_windows.cmake).
#
# The paragraphs are plain text with their own line breaks (at most 76 columns: the Debian
# description indents each line by one more), no line starting with "." or "'" (the manual is
# roff), and no "&" or "<" (the metainfo is XML). What the program prints (--help: the options,
# the keys, the pictures, the exit codes) is the program's own: src/shell/help_text.cpp and
# src/controls/key_help.cpp.
set(VIEWER_PRODUCT_NAME "Torus Viewer")
set(VIEWER_PUBLISHER "The Torus Viewer authors")

# The one-line summary of the Debian package and the manual's name line (lower case, no full
# stop: Debian's style).
set(VIEWER_SUMMARY "reflective spiral torus tumbling under orbiting lights")
# The menu entry's comment and the AppStream summary.
set(VIEWER_TAGLINE "Watch a reflective spiral torus tumble under orbiting coloured lights")

set(VIEWER_DESCRIPTION_1 "An interactive OpenGL viewer. It shows a torus made of one continuous helical
strip that winds around the tube like a coil spring, its windings lying edge
to edge. Two coloured lights, green and red, orbit it, each marked by a small
glowing sphere, and a grey light shines from the viewer. By default the torus
is sphere-mapped with a reflection picture, so that it looks like polished
metal; a textured background panel can be shown behind it. The torus tumbles
slowly.")
set(VIEWER_DESCRIPTION_2 "At start a question asks whether to run fullscreen (1024 × 768) or in a
window. Everything else is driven from the keyboard.")
