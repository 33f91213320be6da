// A private X server for tests that show real windows: Xvfb on a display number it picks itself.
#pragma once

#include <string>

#include <sys/types.h>

// Starts Xvfb with one screen of width x height, 24-bit; it ends with this process. Sets DISPLAY, and makes
// SDL use X11 and no sound device. Returns why it could not, or "" once it runs, with the server's pid in server.
std::string StartPrivateXvfb(int width, int height, pid_t* server = nullptr);
