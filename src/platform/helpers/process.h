// Child processes (Linux): another program of ours started from the viewer, for work that must
// not run inside the viewer's process. The one such program is the GTK dialog
// (src/dialog/dialog.h), which brings its own libraries, locale and process-wide X error handler.
//
// A child is started with posix_spawn, never as a bare fork: the viewer runs GL threads, and a
// forked copy of it may only make async-signal-safe calls. It gets nothing of the viewer's
// descriptors: its standard input and error are /dev/null, its standard output a pipe whose
// other end the viewer reads (channel.h), and every other descriptor is closed before its
// executable starts.
#pragma once

#include <sys/types.h>

#include <string>

struct HelperProcess {
    pid_t pid;       // -1 when no child runs
    int fromHelper;  // the viewer's end of the child's standard output
};

// Starts the program at path with the arguments (argv[0] first, null-terminated). Its
// environment is the viewer's without LD_PRELOAD: what a person preloads into a GL program (a GL
// call tracer, a frame-rate overlay, a remote-GL wrapper) is meant for the viewer's GL, and a
// tracer in the child would also write a trace under the name meant for the viewer's. Every
// signal has its default action and none is blocked. 0 once it runs; otherwise the errno of the
// failed start (ENOENT: no such file, EACCES: not executable), with the record cleared.
int StartHelper(const char* path, const char* const* argv, HelperProcess* helper);

// The folder of this process's own executable (from /proc/self/exe), without a trailing slash;
// empty when the kernel does not tell.
std::string OwnExecutableFolder();
