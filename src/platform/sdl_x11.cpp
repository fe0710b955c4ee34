// The X server connection under an SDL window, so the idle wait can sleep
// until the window has something to say. X11's headers name a type Display,
// so this file includes nothing of ours that does.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

int SdlWindowEventFd(SDL_Window* window);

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
