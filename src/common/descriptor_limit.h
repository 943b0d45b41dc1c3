// How many descriptors the process may have open (Linux): the soft limit raised to the hard one,
// and the floor below which the viewer does not start.
#pragma once

// The fewest descriptors the viewer runs with on a desktop. The viewer itself holds its standard
// three, SDL's X connection, the layer's, freeglut's, GL's and, with a session bus, SDL's D-Bus
// connection; the dialog program, a process of its own with the same limit, holds GTK's X
// connection, the session and accessibility buses, an input method's connection and the files
// GTK reads as it starts. 11 was the least that let GTK show its box with both buses (Debian 12);
// the rest is room for what a desktop adds (a hardware GL driver's device, an input method).
// NOTE: the help's exit codes (src/shell/help_text.cpp) and docs/platform.md name the number.
constexpr long kFewestDescriptors = 32;

// Raises the soft limit on open descriptors to the hard one, as programs that need descriptors
// do: libraries (libdbus, GTK, Mesa) end the process, or fail in ways that name another cause,
// when they run out. Called early in main; a limit that cannot be raised is left as it is.
// (Descriptors are numbered from the lowest free one, and neither program opens more than a few
// dozen, so none gets a number that select() could not take, whatever the limit.)
void RaiseDescriptorLimit();

// The number of descriptors the process may have open now (the soft limit); -1 for no limit.
long DescriptorLimit();
