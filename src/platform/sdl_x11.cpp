// The X server under an SDL window: the connection the idle wait sleeps on
// until the window has something to say, and a way to send small changes of
// the window's picture without waiting for the server's answer. SDL's own
// update waits for a round trip to the server after every change, and the
// panel's lamps change 18 times a second; on a machine that draws in
// software those round trips were most of what an idle program cost.
// X11's headers name a type Display, so this file includes nothing of ours
// that does.
#include "platform/sdl_x11.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11) && defined(QV_HAVE_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

int SdlWindowEventFd(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 &&
      info.info.x11.display) {
    return ConnectionNumber(info.info.x11.display);
  }
#else
  (void)window;
#endif
  return -1;
}

#if defined(SDL_VIDEO_DRIVER_X11) && defined(QV_HAVE_X11)

struct SdlX11 {
  ::Display* display = nullptr;
  ::Window window = 0;
  Visual* visual = nullptr;
  int depth = 0;
  GC gc = nullptr;
  // The image over the surface's memory, made again when SDL gives the
  // window a new surface (after a resize).
  XImage* image = nullptr;
  const SDL_Surface* imageOf = nullptr;
  void* imagePixels = nullptr;
  int imageW = 0, imageH = 0;

  void DropImage() {
    if (!image) return;
    image->data = nullptr;  // the surface's memory stays SDL's
    XDestroyImage(image);
    image = nullptr;
  }
  XImage* ImageOf(SDL_Surface* surface) {
    if (image && imageOf == surface && imagePixels == surface->pixels && imageW == surface->w &&
        imageH == surface->h)
      return image;
    DropImage();
    image = XCreateImage(display, visual, unsigned(depth), ZPixmap, 0, static_cast<char*>(surface->pixels),
                         unsigned(surface->w), unsigned(surface->h), 32, surface->pitch);
    imageOf = surface;
    imagePixels = surface->pixels;
    imageW = surface->w;
    imageH = surface->h;
    return image;
  }
};

SdlX11* SdlX11Open(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 ||
      !info.info.x11.display)
    return nullptr;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes)) return nullptr;
  // SDL draws the window in a surface of the window's own visual; with 32
  // bits a pixel (checked as each image is made) its bytes go as they are.
  if (attributes.depth < 24) return nullptr;
  auto* x = new SdlX11;
  x->display = info.info.x11.display;
  x->window = info.info.x11.window;
  x->visual = attributes.visual;
  x->depth = attributes.depth;
  x->gc = XCreateGC(x->display, x->window, 0, nullptr);
  return x;
}

void SdlX11Close(SdlX11* x) {
  if (!x) return;
  x->DropImage();
  if (x->gc) XFreeGC(x->display, x->gc);
  delete x;
}

bool SdlX11Put(SdlX11* x, SDL_Surface* surface, const SDL_Rect* rects, int count) {
  if (!x || !surface || surface->format->BytesPerPixel != 4) return false;
  XImage* image = x->ImageOf(surface);
  if (!image || image->bits_per_pixel != 32) return false;
  for (int i = 0; i < count; ++i) {
    const SDL_Rect& r = rects[i];
    XPutImage(x->display, x->window, x->gc, image, r.x, r.y, r.x, r.y, unsigned(r.w), unsigned(r.h));
  }
  // Sent, not waited for: the image's bytes are in the request already.
  XFlush(x->display);
  return true;
}

bool SdlX11EventsRead(SdlX11* x) { return x && XEventsQueued(x->display, QueuedAlready) > 0; }

#else

SdlX11* SdlX11Open(SDL_Window*) { return nullptr; }
void SdlX11Close(SdlX11*) {}
bool SdlX11Put(SdlX11*, SDL_Surface*, const SDL_Rect*, int) { return false; }
bool SdlX11EventsRead(SdlX11*) { return false; }

#endif

bool SdlWindowManaged(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(QV_HAVE_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 ||
      !info.info.x11.display)
    return true;
  ::Display* x = info.info.x11.display;
  const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const bool named = XGetWindowProperty(x, DefaultRootWindow(x), check, 0, 1, False, XA_WINDOW, &type,
                                        &format, &count, &after, &data) == Success &&
                     data && count == 1;
  if (data) XFree(data);
  return named;
#else
  (void)window;
  return true;
#endif
}
