// The mode watcher (Linux): a helper process that puts the desktop's display mode back when the
// program ends in a changed mode without restoring it (SIGKILL, a crash, a lost X connection).
//
// The program starts it before its first mode change (and again at a later change if it has
// ended), and speaks to it in lines on the helper's input, each carrying the number of its switch
// (1, 2, ...), so that an answer can never be taken for the answer to another switch:
//   "switch N RECORD"  the program is about to make switch N; RECORD (crtc.h, SwitchText) is the
//                      CRTC and the screen as the program read them just before, and the mode it
//                      puts on the CRTC. The watcher keeps it and answers "ready N".
//   "restored N"       the program took switch N back itself.
// When its input ends while a switch is in force, the watcher puts that one CRTC (and the
// screen's size, if the switch had grown it) back as the record says, but only while the CRTC
// still shows the program's mode: a mode the person chose meanwhile, and every other monitor, are
// left alone. Then it ends.
#pragma once

// The role itself (kModeWatcherRole); the process's exit code.
int RunModeWatcher();
