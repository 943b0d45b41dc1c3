// A hidden SDL2 window with a current GL context, for the tools and benchmarks that draw the
// scene outside the program: the same kind of visual as the viewer's window (double-buffered
// RGB with a 16-bit depth buffer) on the X display.
#pragma once

#include <vector>

// Opens the window and makes its context current. False, with a message on stderr, when there is no
// display or no GL.
bool OpenToolGlWindow(int width, int height);

// Presents the back buffer.
void SwapToolGlWindow();

// Reads the back buffer as RGB bytes, top row first.
std::vector<unsigned char> ReadToolGlBackBuffer(int width, int height);

// Releases the context and the window.
void CloseToolGlWindow();
