// A hidden window with a current GL context, for the tools, benchmarks and tests that draw the
// scene outside the viewer: made through the program's own platform layer, with the pixel format
// the viewer asks for, so that they draw on the viewer's visual (double-buffered RGBA with a
// depth buffer) on the X display. Whoever links this links the layer too (`platform`, or in the
// tests `platform_seam`).
#pragma once

#include <vector>

// Opens the window and makes its context current. False, with a message on stderr, when there is no
// display or no GL.
bool OpenToolGlWindow(int width, int height);

// Presents the back buffer.
void SwapToolGlWindow();

// Reads the back buffer as RGB bytes, top row first.
std::vector<unsigned char> ReadToolGlBackBuffer(int width, int height);

// Releases the context, the window and its class.
void CloseToolGlWindow();
