// The X server under an SDL window (sdl_x11.cpp). Declared without SDL's and
// X11's headers: X11's name a type Display, as ours do.
#pragma once

struct SDL_Window;
struct SDL_Surface;
struct SDL_Rect;

// The connection to the window system that a window's events arrive on, -1
// when there is none to wait on.
int SdlWindowEventFd(SDL_Window* window);
// A window manager is there to carry out a full-screen request: one names
// itself on the X server's root window (elsewhere, Wayland, always true).
bool SdlWindowManaged(SDL_Window* window);

// The window's X server, when it has one and its pixels are laid out as SDL's
// window surface is: nullptr otherwise (another window system, fewer colours).
struct SdlX11;
SdlX11* SdlX11Open(SDL_Window* window);
void SdlX11Close(SdlX11* x);
// Sends these rectangles of the window's surface to the window, without
// waiting for the server. False when it could not (nothing was sent).
bool SdlX11Put(SdlX11* x, SDL_Surface* surface, const SDL_Rect* rects, int count);
// The connection has brought events that SDL has not taken yet.
bool SdlX11EventsRead(SdlX11* x);
