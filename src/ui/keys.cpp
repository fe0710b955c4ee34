// The key waits. Every loop that waits for the player goes through PollKey, so
// idling, the panel lamps and a shut-down request are handled in one place.
#include "ui/keys.h"

#include <algorithm>
#include <cmath>

#include "core/qelvar.h"
#include "ui/panel_box.h"

void CheckShutdown(Qelvar& qv) {
  Platform& p = qv.platform;
  if (!p.ShutdownRequested() || qv.screen.inShutdown) return;
  // The shut-down itself may wait for keys (a message on the bar); those
  // waits must not start it a second time.
  qv.screen.inShutdown = true;
  if (qv.core.shutdown)
    qv.core.shutdown(qv);
  else if (p.exit)
    p.exit(0);
}

namespace {

// The lamps can be seen: the split layout, with the graphics screen showing
// and no full-screen picture over the panel.
bool LampsShow(const Qelvar& qv) {
  return qv.screen.SplitLayout() && !qv.platform.display.TextMode() && !qv.screen.panelCovered;
}

// The lamp the next step changes: ten in two rows of five, left to right.
void NextLampPlace(CoreState& c) {
  c.statusLightCount = c.statusLightCount % 10 + 1;
  if (c.statusLightCount == 1) c.statusLightX = 110, c.statusLightY = 209;
  if (c.statusLightCount == 6) c.statusLightX = 110, c.statusLightY = 220;
  c.statusLightX += 11;
}

// A step's colour: any but the panel's grey (1..16, 16 showing as black).
int LampColour(Qelvar& qv) {
  int colour = 7;
  while (colour == 7) colour = static_cast<int>(qv.platform.clock.Random() * 16 + 1);
  return colour;
}

}  // namespace

// The panel lamps move on once per clock tick, and only where they can be
// seen. A loop that looks in a little late keeps their pace (the next step
// is due a tick after the last was due); one that was busy for longer starts
// them again from now.
void AdvanceStatusLights(Qelvar& qv) {
  Platform& p = qv.platform;
  if (!LampsShow(qv)) return;
  const double tick = p.clock.Ticks();
  double& last = qv.screen.lastLightTick;
  if (last < 0 || tick - last >= 1.0) {
    last = last >= 0 && tick - last < 2.0 ? last + 1.0 : tick;
    StatusLights(qv);
  }
}

int MsUntilLamps(const Qelvar& qv) {
  if (!LampsShow(qv)) return -1;
  if (qv.screen.lastLightTick < 0) return 0;
  const double ticks = qv.screen.lastLightTick + 1.0 - qv.platform.clock.Ticks();
  return ticks <= 0 ? 0 : static_cast<int>(std::ceil(ticks * 1000 / 18.2));
}

void StatusLightsSteps(Qelvar& qv, uint64_t steps) {
  // Each lamp shows the colour of its last step: of a long rest only the
  // last ten steps are drawn, the ones before only take their colours.
  constexpr uint64_t kLamps = 10;
  for (uint64_t i = 0; i + kLamps < steps; ++i) {
    NextLampPlace(qv.core);
    LampColour(qv);
    ++qv.screen.lampSteps;
  }
  for (uint64_t i = 0; i < std::min(steps, kLamps); ++i) StatusLights(qv);
}

void CatchUpStatusLights(Qelvar& qv) {
  if (!LampsShow(qv) || qv.screen.lastLightTick < 0) return;
  const double behind = qv.platform.clock.Ticks() - qv.screen.lastLightTick;
  if (behind < 1.0) return;
  const auto due = static_cast<uint64_t>(behind);
  StatusLightsSteps(qv, due);
  qv.screen.lastLightTick += static_cast<double>(due);
}

void IdleUntilLamps(Qelvar& qv, int maxMs) {
  // A key given back is waiting for the next read, as a typed one would.
  if (!qv.screen.keysGivenBack.empty()) maxMs = 0;
  Platform& p = qv.platform;
  int lamps = MsUntilLamps(qv);
  if (lamps < 0) {
    p.Idle(maxMs);
    return;
  }
  if (p.ScreenSeen()) {
    // A wait that only the lamps' clock ended made nothing happen that the
    // waiting loop would look at: the step is made here and the wait goes
    // on, to its bound or the next event.
    const double end = maxMs < 0 ? -1 : p.clock.Ticks() + maxMs * 18.2 / 1000;
    for (;;) {
      const bool forLamps = maxMs < 0 || lamps < maxMs;
      if (!p.Idle(forLamps ? lamps : maxMs) || !forLamps) return;
      AdvanceStatusLights(qv);
      lamps = MsUntilLamps(qv);
      if (lamps < 0 || p.ShutdownRequested()) return;
      if (end >= 0) {
        maxMs = static_cast<int>(std::ceil((end - p.clock.Ticks()) * 1000 / 18.2));
        if (maxMs <= 0) return;
      }
    }
  }
  // Nobody sees the lamps while the program waits: it does not wake for
  // them, and makes their steps when it wakes for anything else, before
  // anything is drawn or read.
  AdvanceStatusLights(qv);
  p.Idle(maxMs);
  CatchUpStatusLights(qv);
}

void GiveBackKey(Qelvar& qv, const std::string& key) {
  if (!key.empty()) qv.screen.keysGivenBack.push_back(key);
}

std::string TakeGivenBackKey(Qelvar& qv) {
  auto& keys = qv.screen.keysGivenBack;
  if (keys.empty()) return {};
  std::string key = std::move(keys.front());
  keys.erase(keys.begin());
  return key;
}

std::string ReadKeyNow(Qelvar& qv) {
  CheckShutdown(qv);
  Platform& p = qv.platform;
  std::string key = TakeGivenBackKey(qv);
  if (!key.empty()) return key;
  key = p.keyboard ? p.keyboard->Read() : std::string();
  // The mouse belongs to the terminal, in the main loop: a screen that waits
  // for keys lets its events go, but a paste asked for while a run drives
  // the game waits for the run's end (the main loop then asks first).
  for (MouseEvent event; p.keyboard && p.keyboard->ReadMouse(&event);)
    if (event.kind == MouseEvent::MiddleClick && qv.core.gameDriven > 0) qv.core.pasteWaiting = true;
  if (qv.core.gameDriven > 0 && key == ExtendedKey(Scan::ShiftIns)) {
    qv.core.pasteWaiting = true;
    key.clear();
  }
  // Only the terminal tells the shifted paging keys from the plain ones: to
  // every screen that waits here (the library's pages, the menus, a macro's
  // question) Shift-PgUp is PgUp, as the BIOS always gave it.
  key = BiosKey(std::move(key));
  if (!key.empty()) return key;
  AdvanceStatusLights(qv);
  return key;
}

std::string PollKey(Qelvar& qv, int maxMs) {
  std::string key = ReadKeyNow(qv);
  if (key.empty()) IdleUntilLamps(qv, maxMs);
  return key;
}

void IdleWithoutKeys(Qelvar& qv) {
  CheckShutdown(qv);
  AdvanceStatusLights(qv);
  qv.platform.Idle(0);
}

std::string WaitKey(Qelvar& qv) {
  for (;;) {
    std::string key = PollKey(qv);
    if (!key.empty()) return key;
    // A shut-down that returned (a test's stand-in) leaves nothing to wait for.
    if (qv.platform.ShutdownRequested()) return key;
  }
}

bool TimedWait(Qelvar& qv, double seconds) {
  Platform& p = qv.platform;
  if (p.clock.fast) return false;
  const double end = p.clock.Ticks() + seconds * 18.2;
  while (p.clock.Ticks() < end) {
    std::string key = PollKey(qv, static_cast<int>(std::ceil((end - p.clock.Ticks()) * 1000 / 18.2)));
    if (!key.empty()) {
      qv.core.key = key;
      return true;
    }
    if (p.ShutdownRequested()) return false;
  }
  return false;
}

void StatusLights(Qelvar& qv) {
  CoreState& c = qv.core;
  NextLampPlace(c);
  const int colour = LampColour(qv);
  DrawPanelBox(qv, c.statusLightX, c.statusLightY, 10, 10, 15, 8, colour, 0);
  ++qv.screen.lampSteps;
}
