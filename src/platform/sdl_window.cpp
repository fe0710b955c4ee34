// The SDL window: shows the display's shown page, scaled to the window at the
// shape the 640x350 screen had on the monitors of the time (4:3), or 1:1.
#include <SDL2/SDL.h>

#include <algorithm>

#include "platform/sdl_backend.h"

struct SdlWindow::Impl {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  bool videoStarted = false;
  int eventFd = -1;

  ~Impl() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

std::unique_ptr<SdlWindow> SdlWindow::Open(bool squarePixels, std::string* error) {
  auto fail = [&](const char* what) {
    if (error) *error = std::string(what) + ": " + SDL_GetError();
    return nullptr;
  };
  // SIGINT and SIGTERM are the platform's to handle, not SDL's.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Whole pixels, as a monitor drew them, not a blur.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  std::unique_ptr<SdlWindow> self(new SdlWindow);
  self->impl_ = std::make_unique<Impl>();
  Impl& d = *self->impl_;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("no display");
  d.videoStarted = true;
  // Without a desktop SDL falls back to drawing nowhere; that is no window,
  // unless the player chose such a driver on purpose.
  std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
  if ((driver == "offscreen" || driver == "dummy") && !(chosen && driver == chosen)) {
    if (error) *error = "no display (is DISPLAY or WAYLAND_DISPLAY set?)";
    return nullptr;
  }

  const int logicalWidth = Display::kWidth;
  const int logicalHeight = squarePixels ? Display::kHeight : Display::kWidth * 3 / 4;
  // One and a half times the logical size when the desktop has room for it.
  int width = logicalWidth * 3 / 2, height = logicalHeight * 3 / 2;
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    double fit = std::min(1.5, std::min(usable.w * 0.9 / logicalWidth, usable.h * 0.9 / logicalHeight));
    fit = std::max(fit, 0.5);
    width = int(logicalWidth * fit);
    height = int(logicalHeight * fit);
  }
  d.window = SDL_CreateWindow("QELVAR", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                              SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!d.window) return fail("cannot create the window");
  SDL_SetWindowMinimumSize(d.window, logicalWidth / 2, logicalHeight / 2);
  d.renderer = SDL_CreateRenderer(d.window, -1, SDL_RENDERER_ACCELERATED);
  if (!d.renderer) d.renderer = SDL_CreateRenderer(d.window, -1, SDL_RENDERER_SOFTWARE);
  if (!d.renderer) return fail("cannot draw in the window");
  // The renderer letterboxes the logical screen into whatever shape the window has.
  SDL_RenderSetLogicalSize(d.renderer, logicalWidth, logicalHeight);
  d.texture = SDL_CreateTexture(d.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                Display::kWidth, Display::kHeight);
  if (!d.texture) return fail("cannot make the screen texture");
  SDL_StartTextInput();
  d.eventFd = SdlWindowEventFd(d.window);
  return self;
}

SdlWindow::~SdlWindow() = default;

int SdlWindow::EventFd() const { return impl_->eventFd; }

SdlWindow::Events SdlWindow::Pump(SdlKeyboard* keyboard) {
  Events events;
  bool sawQuit = false;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
      case SDL_QUIT:
        sawQuit = true;
        break;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            ++events.closes;
            break;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN:
            events.exposed = true;
            break;
          default:
            break;
        }
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        events.exposed = true;
        break;
      case SDL_KEYDOWN:
      case SDL_TEXTINPUT:
        if (keyboard) keyboard->HandleEvent(event);
        break;
      default:
        break;
    }
  }
  // The last window's close comes as both events; a quit alone (the desktop
  // asking the program to end) counts as a close.
  if (sawQuit && events.closes == 0) events.closes = 1;
  return events;
}

void SdlWindow::Present(const Display& display) {
  Impl& d = *impl_;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(d.texture, nullptr, &pixels, &pitch) == 0) {
    const uint8_t* source = display.Pixels(display.ShownPage());
    for (int y = 0; y < Display::kHeight; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + size_t(y) * pitch);
      const uint8_t* from = source + size_t(y) * Display::kWidth;
      for (int x = 0; x < Display::kWidth; ++x) row[x] = 0xFF000000u | kEgaPalette[from[x] & 15];
    }
    SDL_UnlockTexture(d.texture);
  }
  SDL_SetRenderDrawColor(d.renderer, 0, 0, 0, 255);
  SDL_RenderClear(d.renderer);
  SDL_RenderCopy(d.renderer, d.texture, nullptr, nullptr);
  SDL_RenderPresent(d.renderer);
}
