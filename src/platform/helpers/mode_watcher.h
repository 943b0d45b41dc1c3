// The mode watcher (Linux): a helper process that puts the desktop's display mode back when the
// program ends in a changed mode without restoring it (SIGKILL, a crash, a lost X connection).
//
// The program starts it once, before its first real mode change, and speaks to it in lines on
// the helper's input:
//   "switch W H"  a change to a W x H mode is about to be made. Unless a change is already in
//                 force, the watcher first notes the display's configuration, which is still
//                 the desktop's, and answers "ready" on its output once it has.
//   "restored"    the program put the desktop's mode back itself.
// When its input ends after a "switch" without a "restored", the watcher puts every CRTC and
// the screen size back as they were, but only while the screen still shows a W x H mode: a mode
// the person chose meanwhile is left alone. Then it ends.
#pragma once

// The role itself (kModeWatcherRole); the process's exit code.
int RunModeWatcher();
