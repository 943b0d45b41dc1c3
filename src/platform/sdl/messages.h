// Messages sent to the window procedure (messages.cpp), and the queue's upkeep for windows that
// come and go; the pump and the queue's calls are in messages_pump.cpp.
#pragma once

#include "platform/sdl/layer.h"

namespace winapi_detail {

// Calls the window procedure directly, as a sent message.
LRESULT SendToWindow(PlatformWindow* window, UINT message, WPARAM wParam, LPARAM lParam);
// Sends WM_SIZE / WM_ACTIVATE. Reports from SDL (fromSdl true) are dropped when they repeat the
// last one sent; the layer's own synthesised ones always go out.
void SendSize(PlatformWindow* window, WPARAM type, int width, int height, bool fromSdl);
void SendActivation(PlatformWindow* window, WORD state, bool minimised, bool fromSdl);
// The client size the program sees (the emulated size for a window of an emulated display).
void ClientSize(PlatformWindow* window, int* width, int* height);
// Asks the window procedure whether the screen saver may run, and tells SDL the answer.
void AskAboutScreenSaver(PlatformWindow* window);
// Sends the real client size once more to each window shown since the last pump.
void SendSizesAfterShow();
// Sends WM_CLOSE to every live window (SDL's quit request).
void SendCloseToAllWindows();
// Sends WM_CLOSE once to each window that another X client destroyed: for the program its
// disappearance is a close request.
void AnnounceGoneWindows();
// Forgets queued messages addressed to a window that is going away.
void DropQueuedMessages(PlatformWindow* window);

}  // namespace winapi_detail
