// The SDL window: shows the display's shown page, scaled to the window at the
// shape the 640x350 screen had on the monitors of the time (4:3), or 1:1.
//
// The page is scaled into the window's own surface by us, and only the parts
// of the page that changed since the last frame are scaled and sent to the
// window system: the panel's lamps change many times a second, and redrawing
// the whole window for them would keep a core busy on machines that draw in
// software.
#include <SDL2/SDL.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/sdl_backend.h"
#include "platform/sdl_x11.h"

namespace {

constexpr int kW = Display::kWidth;
constexpr int kH = Display::kHeight;

// Of eight pixels loaded as one word, how many precede the first (or follow
// the last) that differ in `diff`, whichever end of the word memory starts at.
int PixelsBefore(uint64_t diff) {
  if constexpr (std::endian::native == std::endian::little) return std::countr_zero(diff) / 8;
  return std::countl_zero(diff) / 8;
}
int PixelsAfter(uint64_t diff) {
  if constexpr (std::endian::native == std::endian::little) return std::countl_zero(diff) / 8;
  return std::countr_zero(diff) / 8;
}

// The first and the last column where two rows of the page differ (they do
// somewhere), compared eight pixels at a time: a lamp that changes costs a
// few words instead of a walk along the row byte by byte.
int FirstDifference(const uint8_t* a, const uint8_t* b) {
  for (int x = 0; x < kW; x += 8) {
    uint64_t u, v;
    std::memcpy(&u, a + x, 8);
    std::memcpy(&v, b + x, 8);
    if (u != v) return x + PixelsBefore(u ^ v);
  }
  return kW - 1;
}

int LastDifference(const uint8_t* a, const uint8_t* b) {
  for (int x = kW - 8; x >= 0; x -= 8) {
    uint64_t u, v;
    std::memcpy(&u, a + x, 8);
    std::memcpy(&v, b + x, 8);
    if (u != v) return x + 7 - PixelsAfter(u ^ v);
  }
  return 0;
}

}  // namespace

struct SdlWindow::Impl {
  SDL_Window* window = nullptr;
  bool videoStarted = false;
  bool fullScreen = false;
  bool byHand = false;  // full screen made by covering the screen, not by the window system
  // The window's place and size before it went full screen.
  int windowX = 0, windowY = 0, windowW = 0, windowH = 0;
  int eventFd = -1;
  bool squarePixels = false;

  // The page as the window shows it now; a frame sends what differs from it.
  std::vector<uint8_t> shown = std::vector<uint8_t>(size_t(kW) * kH, 0);
  bool redrawAll = true;
  // The surface the last frame went to, and where the page lies on it.
  SDL_Surface* surface = nullptr;
  int surfaceW = 0, surfaceH = 0;
  int viewX = 0, viewY = 0, viewW = 0, viewH = 0;
  std::vector<int> sourceX;  // page column of each window column of the view
  std::vector<int> sourceY;  // page row of each window row of the view
  uint32_t colours[16] = {};

  // The X server, for sending small changes without a round trip; null
  // on other window systems.
  SdlX11* x11 = nullptr;
  bool eventsMayWait = false;

  ~Impl() {
    SdlX11Close(x11);
    if (window) SDL_DestroyWindow(window);
    if (videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // Works out the view for a new surface: the largest 4:3 (or 640:350)
  // rectangle that fits, centred, with a black border round it.
  void Layout(SDL_Surface* s) {
    surface = s;
    surfaceW = s->w;
    surfaceH = s->h;
    const int logicalH = squarePixels ? kH : kW * 3 / 4;
    viewW = surfaceW;
    viewH = int(int64_t(surfaceW) * logicalH / kW);
    if (viewH > surfaceH) {
      viewH = surfaceH;
      viewW = int(int64_t(surfaceH) * kW / logicalH);
    }
    viewW = std::max(viewW, 1);
    viewH = std::max(viewH, 1);
    viewX = (surfaceW - viewW) / 2;
    viewY = (surfaceH - viewH) / 2;
    sourceX.resize(size_t(viewW));
    sourceY.resize(size_t(viewH));
    for (int x = 0; x < viewW; ++x) sourceX[size_t(x)] = int(int64_t(x) * kW / viewW);
    for (int y = 0; y < viewH; ++y) sourceY[size_t(y)] = int(int64_t(y) * kH / viewH);
    for (int i = 0; i < 16; ++i) {
      uint32_t rgb = kEgaPalette[i];
      colours[i] = SDL_MapRGB(s->format, uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb));
    }
    redrawAll = true;
  }

  // The page pixel under a point of the window; outside the view the
  // numbers go on past the page's edges (negative above and left of it).
  void PagePoint(int wx, int wy, int* x, int* y) const {
    auto floorDiv = [](int64_t a, int64_t b) { return int(a >= 0 ? a / b : -((-a + b - 1) / b)); };
    *x = floorDiv(int64_t(wx - viewX) * kW, viewW);
    *y = floorDiv(int64_t(wy - viewY) * kH, viewH);
  }

  // Scales page rows [y0, y1] and columns [x0, x1] into the surface; returns
  // the window rectangle that covers them.
  SDL_Rect Scale(const uint8_t* page, int x0, int x1, int y0, int y1) {
    // The window columns and rows whose source lies in the range.
    int dx0 = int((int64_t(x0) * viewW + kW - 1) / kW),
        dx1 = int((int64_t(x1 + 1) * viewW + kW - 1) / kW) - 1;
    int dy0 = int((int64_t(y0) * viewH + kH - 1) / kH),
        dy1 = int((int64_t(y1 + 1) * viewH + kH - 1) / kH) - 1;
    dx1 = std::min(dx1, viewW - 1);
    dy1 = std::min(dy1, viewH - 1);
    if (dx1 < dx0 || dy1 < dy0) return SDL_Rect{0, 0, 0, 0};
    const int bpp = surface->format->BytesPerPixel;
    auto* base = static_cast<uint8_t*>(surface->pixels);
    for (int dy = dy0; dy <= dy1; ++dy) {
      const uint8_t* from = page + size_t(sourceY[size_t(dy)]) * kW;
      uint8_t* row = base + size_t(viewY + dy) * surface->pitch + size_t(viewX) * bpp;
      if (bpp == 4) {
        auto* out = reinterpret_cast<uint32_t*>(row);
        for (int dx = dx0; dx <= dx1; ++dx) out[dx] = colours[from[sourceX[size_t(dx)]] & 15];
      } else {
        for (int dx = dx0; dx <= dx1; ++dx) {
          uint32_t c = colours[from[sourceX[size_t(dx)]] & 15];
          std::memcpy(row + size_t(dx) * bpp, &c, size_t(bpp));  // little-endian low bytes
        }
      }
    }
    return SDL_Rect{viewX + dx0, viewY + dy0, dx1 - dx0 + 1, dy1 - dy0 + 1};
  }
};

std::unique_ptr<SdlWindow> SdlWindow::Open(bool squarePixels, std::string* error) {
  auto fail = [&](const char* what) {
    if (error) *error = std::string(what) + ": " + SDL_GetError();
    return nullptr;
  };
  // SIGINT and SIGTERM are the platform's to handle, not SDL's.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
  // The window system's own image transfer for the surface: a GPU texture
  // would redraw the whole window for every small change.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  std::unique_ptr<SdlWindow> self(new SdlWindow);
  self->impl_ = std::make_unique<Impl>();
  Impl& d = *self->impl_;
  d.squarePixels = squarePixels;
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

  const int logicalWidth = kW;
  const int logicalHeight = squarePixels ? kH : kW * 3 / 4;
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
                              SDL_WINDOW_RESIZABLE);
  if (!d.window) return fail("cannot create the window");
  SDL_SetWindowMinimumSize(d.window, logicalWidth / 2, logicalHeight / 2);
  if (!SDL_GetWindowSurface(d.window)) return fail("cannot draw in the window");
  SDL_StartTextInput();
  d.eventFd = SdlWindowEventFd(d.window);
  d.x11 = SdlX11Open(d.window);
  return self;
}

SdlWindow::~SdlWindow() = default;

int SdlWindow::EventFd() const { return impl_->eventFd; }

bool SdlWindow::EventsMayWait() const { return impl_->eventsMayWait || SdlX11EventsRead(impl_->x11); }

bool SdlWindow::Seen() const {
  return (SDL_GetWindowFlags(impl_->window) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) == 0;
}

SdlWindow::Events SdlWindow::Pump(SdlKeyboard* keyboard) {
  Events events;
  bool sawQuit = false;
  SDL_Event event;
  // One look at the window system, then every event it brought: asking for
  // each event in turn would look at the connection again for each.
  SDL_PumpEvents();
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    events.any = true;
    switch (event.type) {
      case SDL_QUIT:
        sawQuit = true;
        break;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            ++events.closes;
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            impl_->redrawAll = true;
            events.exposed = true;
            break;
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN:
            events.exposed = true;
            break;
          default:
            break;
        }
        break;
      case SDL_KEYDOWN:
        // Alt-Enter is the window's own key: full screen or back, whatever
        // screen of the program is reading keys.
        if ((event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) &&
            (event.key.keysym.mod & KMOD_ALT) != 0) {
          if (!event.key.repeat) ToggleFullScreen();
          break;
        }
        if (keyboard) keyboard->HandleEvent(event);
        break;
      case SDL_TEXTINPUT:
        if (keyboard) keyboard->HandleEvent(event);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
      case SDL_MOUSEMOTION:
      case SDL_MOUSEWHEEL:
        if (keyboard && impl_->viewW > 0) Mouse(event, keyboard);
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

void SdlWindow::Mouse(const SDL_Event& event, SdlKeyboard* keyboard) {
  const Impl& d = *impl_;
  MouseEvent out;
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button == SDL_BUTTON_LEFT)
        out.kind = event.button.clicks == 2 ? MouseEvent::DoubleClick : MouseEvent::Press;
      else if (event.button.button == SDL_BUTTON_MIDDLE)
        out.kind = MouseEvent::MiddleClick;
      else
        return;
      d.PagePoint(event.button.x, event.button.y, &out.x, &out.y);
      break;
    case SDL_MOUSEBUTTONUP:
      if (event.button.button != SDL_BUTTON_LEFT) return;
      out.kind = MouseEvent::Release;
      d.PagePoint(event.button.x, event.button.y, &out.x, &out.y);
      break;
    case SDL_MOUSEMOTION:
      if ((event.motion.state & SDL_BUTTON_LMASK) == 0) return;
      out.kind = MouseEvent::Drag;
      d.PagePoint(event.motion.x, event.motion.y, &out.x, &out.y);
      break;
    case SDL_MOUSEWHEEL: {
      int notches = event.wheel.y;
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      out.kind = notches > 0 ? MouseEvent::WheelUp : MouseEvent::WheelDown;
      for (int i = 0; i < std::min(std::abs(notches), 10); ++i) keyboard->DeliverMouse(out);
      return;
    }
    default:
      return;
  }
  keyboard->DeliverMouse(out);
}

void SdlWindow::ToggleFullScreen() {
  Impl& d = *impl_;
  if (!d.fullScreen) {
    SDL_GetWindowPosition(d.window, &d.windowX, &d.windowY);
    SDL_GetWindowSize(d.window, &d.windowW, &d.windowH);
  }
  if (d.byHand) {
    // Back from the full screen made by hand: the window as it was.
    SDL_SetWindowBordered(d.window, SDL_TRUE);
    SDL_SetWindowSize(d.window, d.windowW, d.windowH);
    SDL_SetWindowPosition(d.window, d.windowX, d.windowY);
    d.byHand = false;
  } else if (!d.fullScreen && !SdlWindowManaged(d.window)) {
    // Without a window manager to carry the request out (a bare X server)
    // the window covers the screen itself: no frame, the whole size.
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(d.window), 0), &bounds) != 0) return;
    SDL_SetWindowBordered(d.window, SDL_FALSE);
    SDL_SetWindowPosition(d.window, bounds.x, bounds.y);
    SDL_SetWindowSize(d.window, bounds.w, bounds.h);
    d.byHand = true;
  } else if (SDL_SetWindowFullscreen(d.window, d.fullScreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    return;
  }
  d.fullScreen = !d.fullScreen;
  // The surface is a new one at the new size: the next frame draws all of it.
  d.redrawAll = true;
  d.surface = nullptr;
}

bool SdlWindow::FullScreen() const { return impl_->fullScreen; }

void SdlWindow::Place(int* x, int* y, int* width, int* height) const {
  const Impl& d = *impl_;
  if (d.fullScreen) {
    *x = d.windowX, *y = d.windowY, *width = d.windowW, *height = d.windowH;
    return;
  }
  SDL_GetWindowPosition(d.window, x, y);
  SDL_GetWindowSize(d.window, width, height);
}

bool SdlWindow::MoveTo(int x, int y, int width, int height) {
  Impl& d = *impl_;
  int minW = 0, minH = 0;
  SDL_GetWindowMinimumSize(d.window, &minW, &minH);
  if (width < minW || height < minH || width > 16384 || height > 16384) return false;
  // A place remembered from a screen that is gone would leave the window
  // where nobody can reach it: its top must show on one of today's screens.
  const SDL_Rect top{x, y, width, std::min(height, 48)};
  bool seen = false;
  for (int i = 0; i < SDL_GetNumVideoDisplays() && !seen; ++i) {
    SDL_Rect bounds, common;
    if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_IntersectRect(&top, &bounds, &common))
      seen = common.w >= 64 && common.h >= 16;
  }
  if (!seen) return false;
  if (d.fullScreen) {
    d.windowX = x, d.windowY = y, d.windowW = width, d.windowH = height;
    return true;
  }
  SDL_SetWindowSize(d.window, width, height);
  SDL_SetWindowPosition(d.window, x, y);
  return true;
}

void SdlWindow::SetClipboard(const std::string& utf8) { SDL_SetClipboardText(utf8.c_str()); }

std::string SdlWindow::Clipboard() {
  char* text = SDL_GetClipboardText();
  std::string out = text ? text : "";
  SDL_free(text);
  return out;
}

void SdlWindow::Present(const Display& display, bool exposed) {
  Impl& d = *impl_;
  SDL_Surface* surface = SDL_GetWindowSurface(d.window);
  if (!surface || !surface->pixels || surface->format->BytesPerPixel < 2) return;
  if (surface != d.surface || surface->w != d.surfaceW || surface->h != d.surfaceH) d.Layout(surface);
  // What the monitor shows: the text screen while the program is in text mode.
  const uint8_t* page = display.ShownPixels();
  // Only the rows drawn on since the last frame can differ from it.
  int top = 0, bottom = -1;
  display.TakeShownChanges(&top, &bottom);
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;

  std::vector<SDL_Rect> rects;
  if (d.redrawAll) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    d.Scale(page, 0, kW - 1, 0, kH - 1);
    std::memcpy(d.shown.data(), page, d.shown.size());
    d.redrawAll = false;
    exposed = true;
  } else {
    // Bands of changed rows, each with the columns that changed in it.
    int y = top;
    while (y <= bottom) {
      const uint8_t* now = page + size_t(y) * kW;
      uint8_t* was = d.shown.data() + size_t(y) * kW;
      if (std::memcmp(now, was, kW) == 0) {
        ++y;
        continue;
      }
      int y0 = y, x0 = kW, x1 = -1;
      for (; y <= bottom; ++y) {
        now = page + size_t(y) * kW;
        was = d.shown.data() + size_t(y) * kW;
        if (std::memcmp(now, was, kW) == 0) break;
        const int a = FirstDifference(now, was), b = LastDifference(now, was);
        x0 = std::min(x0, a);
        x1 = std::max(x1, b);
        std::memcpy(was, now, kW);
      }
      SDL_Rect r = d.Scale(page, x0, x1, y0, y - 1);
      if (r.w > 0 && r.h > 0) rects.push_back(r);
    }
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  // SDL's own update waits for the server to answer, and reads what events
  // came meanwhile; small changes (the lamps, a line of text) go straight to
  // the X server instead.
  constexpr int64_t kSmallChange = 64 * 1024;  // window pixels
  int64_t area = 0;
  for (const SDL_Rect& r : rects) area += int64_t(r.w) * r.h;
  d.eventsMayWait = false;
  if (exposed) {
    SDL_UpdateWindowSurface(d.window);
    d.eventsMayWait = true;
  } else if (!rects.empty()) {
    if (area > kSmallChange || !SdlX11Put(d.x11, surface, rects.data(), int(rects.size()))) {
      SDL_UpdateWindowSurfaceRects(d.window, rects.data(), int(rects.size()));
      d.eventsMayWait = true;
    }
  }
}
