#include "app/startup.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <exception>
#include <thread>

#include "app/key_dispatch.h"
#include "app/line_setting.h"
#include "core/qelvar.h"
#include "core/settings.h"
#include "core/text.h"
#include "database/busted_ports.h"
#include "database/universe.h"
#include "learning/learning.h"
#include "macros/macro_files.h"
#include "mapper/level_mapper.h"
#include "menus/configuration.h"
#include "terminal/capture.h"
#include "terminal/clipboard.h"
#include "terminal/line_pump.h"
#include "terminal/scroll_view.h"
#include "terminal/terminal.h"
#include "ui/keys.h"
#include "ui/panel.h"
#include "ui/screen.h"
#include "ui/sound.h"
#include "ui/text_exit.h"

namespace {

constexpr const char* kNoAdapter = "Sorry, EGA graphic card required to run QELVAR.";
constexpr const char* kNoIconSheet = "Sorry, It seems you are missing QELVAR's graphic file, QELVAR.GFX.";

// A short pause of the opening curtain, so the player sees the stars rise.
// No key ends it, so it sleeps: the idle wait returns at once while a key is
// waiting, and a loop on it would spin a core for the whole curtain.
void CurtainPause(Qelvar& qv) {
  if (qv.platform.clock.fast) return;
  qv.platform.Idle(0);  // the window shows the step
  std::this_thread::sleep_for(std::chrono::milliseconds(12));
}

// Step 7: a game name is needed for every per-game file, so the prompt does
// not take an empty answer.
std::string AskGameName(Qelvar& qv) {
  ClearMessageBar(qv);
  Beep(qv);
  BarText(qv, 77, "You forgot to enter a game name.  Please do so now:", 14, 9);
  int bottomRow = qv.screen.TerminalBottomRow;
  qv.screen.TerminalBottomRow = 41;
  std::string name;
  while (name.empty()) {
    name = CleanGameName(EditField(qv, 8, 43, 63, 137, 490));
    if (qv.platform.ShutdownRequested() && name.empty()) break;
  }
  qv.screen.TerminalBottomRow = bottomRow;
  ClearMessageBar(qv);
  return name;
}

// Step 9: defaults, then GAME.cfg, or the menu for a game seen the first time;
// then the StarDock sector and the busted ports from GAME.DAT.
void LoadGameSettings(Qelvar& qv) {
  SetConfigurationDefaults(qv);
  // A file that cannot be read says so itself, and is left as it is.
  if (qv.platform.host.FileExists(ConfigurationFileName(qv))) {
    ReadConfigurationFile(qv);
  } else {
    ConfigurationMenu(qv);
  }
  ReadStartupStatistics(qv, qv.core.GameName);
}

// The window's place and size from the game's settings (window=X,Y,W,H), as
// the player left it last time; a place no screen of this desktop shows is
// not taken.
void RestoreWindowPlace(Qelvar& qv) {
  const std::string setting = ConfigSetting(qv, "window");
  int v[4] = {};
  const char* at = setting.data();
  const char* end = setting.data() + setting.size();
  for (int i = 0; i < 4; ++i) {
    auto [next, ec] = std::from_chars(at, end, v[i]);
    if (ec != std::errc() || (i < 3 && (next == end || *next != ',')) || (i == 3 && next != end)) return;
    at = next + 1;
  }
  qv.platform.PlaceWindow(v[0], v[1], v[2], v[3]);
}

// What the next run's RestoreWindowPlace reads; nothing without a window.
void RememberWindowPlace(Qelvar& qv) {
  int x = 0, y = 0, w = 0, h = 0;
  if (!qv.platform.WindowPlace(&x, &y, &w, &h) || w <= 0 || h <= 0) return;
  const std::string place =
      std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," + std::to_string(h);
  if (ConfigSetting(qv, "window") != place) SetConfigSetting(qv, "window", place);
}

// Step 12: the terminal rises out of the starfield.
void OpeningCurtain(Qelvar& qv) {
  Display& d = qv.platform.display;
  d.FillBox(0, 199, 639, 201, 0);
  int y = 192;
  for (int w = 25; w >= 2; --w) {
    ScrollTextWindow(qv, 1, 1, w, 80, 1, false);
    CurtainPause(qv);
    if (w != 25) DrawStars(qv, 640, 8, y, 5);
    y -= 8;
  }
  d.FillBox(0, 0, 639, 9, 0);
}

// Step 13: PanelCopy on page 1, which every screen that covers the panel restores from.
void SavePanelCopy(Qelvar& qv) {
  Display& d = qv.platform.display;
  Image panel = d.GetImage(0, 200, 639, 349);
  d.SetDrawPage(1);
  d.PutImage(0, 200, panel);
  d.SetDrawPage(0);
  qv.screen.ScreenSaveBuffer = std::move(panel);
}

}  // namespace

void StartUpFailure(Qelvar& qv, std::string_view message) {
  PlayTone(qv, 800, 4, true);
  EndOnTextScreen(qv, {std::string(message)}, 1);
}

bool StartUp(Qelvar& qv) {
  Platform& p = qv.platform;
  Display& d = p.display;
  // Step 1: the tables are the state object's; the random generator is the
  // platform's (seeded from --seed or the clock).
  qv.term.CaptureState = "OFF";
  qv.screen.TerminalBottomRow = 24;
  qv.screen.spaceGraphics = true;
  qv.core.lfcr = "\n\r";
  qv.core.shutdown = [](Qelvar& q) { ShutDown(q); };
  // The database learns from every completed line of the game's text, and
  // what it learned reaches the files before the database is loaded again.
  qv.term.completedLine = [](Qelvar& q) { LearnLine(q); };
  qv.db.beforeLoad = [](Qelvar& q) { SaveLearned(q); };

  // Steps 2 and 3: the start-up checks, before anything is drawn or opened.
  if (!qv.core.adapterPresent) {
    StartUpFailure(qv, kNoAdapter);
    return false;
  }
  qv.screen.iconSheetFile = FindIconSheet(qv);
  if (qv.screen.iconSheetFile.empty() && p.host.FileExists("qelvar.gfx"))
    qv.screen.iconSheetFile = p.host.Resolve("qelvar.gfx");
  if (qv.screen.iconSheetFile.empty()) {
    StartUpFailure(qv, kNoIconSheet);
    return false;
  }

  // Step 4: "CLS" does nothing here; the text colours to restore are 7 on 0.
  qv.core.DosColoursFg = 7;
  qv.core.DosColoursBg = 0;
  // Step 5.
  qv.core.GameName = CleanGameName(p.options.gameName);
  // Scratch copies that a rewrite cut short by a kill left beside the game's
  // files (a copy of GAME.DAT, of the ship password) go before anything is written.
  p.host.RemoveScratchFiles();
  d.Locate(1, 1);

  // Step 6: the main screen.
  // A damaged sheet still gives a working panel, only without its pictures.
  std::string error;
  bool pictures = DrawControlPanel(qv, qv.screen.emblem, &error);

  if (!pictures) ShowMessage(qv, Left("Icon sheet: " + error, 79), 1);

  // Step 7.
  if (qv.core.GameName.empty()) qv.core.GameName = AskGameName(qv);
  if (qv.core.GameName.empty()) return false;  // shut down while asking

  // Step 8: the name centred in its panel field.
  int length = static_cast<int>(qv.core.GameName.size());
  DrawText(qv, qv.core.GameName, (92 - 8 * length) / 2 + 126, 244, 1, 3);

  // Steps 9 and 10.
  LoadGameSettings(qv);
  RestoreWindowPlace(qv);
  RedrawStarDockField(qv);

  // Step 11: the start tune, in the background.
  PlayMusic(qv, "mb l32 o0 ccccccccc");

  // Steps 12 and 13.
  OpeningCurtain(qv);
  SavePanelCopy(qv);

  // Step 14: the line setting from the command line or GAME.cfg; none: offline.
  OpenConfiguredLine(qv);
  p.line.Open(qv.cfg.commPort, qv.cfg.irq, 0, 0, qv.cfg.baudRate, qv.cfg.handshaking, false);

  // Step 15: the macro slots.
  LoadMacroTable(qv);

  // Step 16: a modem already online gets one carriage return, so the game
  // shows its prompt again.
  d.Locate(1, 1);
  if (p.line.CarrierLost() != 1) p.line.SendText("\r");

  // Step 17.
  qv.term.fg = 7;
  qv.core.running = true;
  return true;
}

std::string ExitConfirmation(Qelvar& qv) {
  Beep(qv);
  BarText(qv, 164, "Do you really want to exit QELVAR?  Y/N", 14, 9);
  std::string key = WaitKey(qv);
  // Only a typed character is upper-cased: an extended key's scan code is not a letter.
  if (key.size() == 1) key = UpperCase(key);
  if (key == "Y") {
    ShutDown(qv);
    return "";
  }
  ClearMessageBar(qv);
  return key;
}

bool MainLoopPass(Qelvar& qv) {
  Platform& p = qv.platform;
  bool busy = false;
  // Step 1.
  // A paste types its keys before the keyboard is read again.
  std::string key = NextPastedKey(qv);
  if (key.empty()) key = TakeGivenBackKey(qv);
  // The keyboard is read while the page shows what the player sees: a key
  // script's <shot> pictures the scroll-back's view when it is on.
  if (key.empty() && p.keyboard) key = p.keyboard->Read();
  // The scroll-back's own keys; any other key returns to the live screen.
  if (ScrollViewKey(qv, key)) {
    key.clear();
    busy = true;
  }
  // While the scroll-back shows, the live window is put back for this pass's
  // text, and the view over it again at the pass's end.
  ScrollViewSuspend(qv);
  struct ViewBack {
    Qelvar& qv;
    ~ViewBack() {
      if (qv.core.running) ScrollViewResume(qv);
    }
  } viewBack{qv};
  qv.core.key = key;
  // Step 2.
  if (p.line.CarrierLost() == 1) {
    NoCarrierNotice(qv);
    // The game's last line, unfinished when the line dropped, is kept, and
    // what was learned in the session goes to the files.
    const bool dropped = qv.term.lineUp;
    NoteLineDropped(qv);
    if (dropped) SaveLearned(qv);
    LineDroppedNotice(qv);
  } else if (p.line.HasTransport()) {
    qv.core.lineWasUp = true;
  }
  // Step 3: as every key wait does.
  AdvanceStatusLights(qv);
  // Step 4.
  if (key == "\x18") {
    key = ExitConfirmation(qv);
    if (!qv.core.running) return true;
  }
  // Step 5.
  if (!key.empty()) {
    busy = true;
    if (key.size() >= 2 && key[0] == '\0')
      ExtendedKeyDispatch(qv, key);
    else
      OrdinaryKeyDispatch(qv, key);
    if (!qv.core.running) return true;
  }
  // The mouse over the terminal, in its turn among the keys.
  for (MouseEvent event; p.keyboard && p.keyboard->ReadMouse(&event);) {
    busy = true;
    TerminalMouse(qv, event);
    if (!qv.core.running) return true;
  }
  // A paste asked for while a run drove the game, now that it is over.
  if (qv.core.pasteWaiting && qv.core.gameDriven == 0) {
    qv.core.pasteWaiting = false;
    Paste(qv, true);
  }
  if (qv.core.pasteNext < qv.core.pasteKeys.size()) busy = true;
  // Step 6.
  if (qv.term.RecordState == 1) {
    PlaybackStep(qv);
    busy = true;
  }
  // Step 7: what is waiting, up to the pass's bound, before the keyboard is
  // read again; a flood's text is all shown, just not before the next key.
  if (PumpLine(qv) > 0) busy = true;
  SaveLearnedWhenDue(qv);
  return busy;
}

void MainLoop(Qelvar& qv) {
  while (qv.core.running) {
    bool busy = false;
    try {
      busy = MainLoopPass(qv);
    } catch (const std::exception& e) {
      ShowMessage(qv, Left(e.what(), 79), 1);
    }
    if (!qv.core.running) break;
    if (qv.platform.ShutdownRequested()) {
      ShutDown(qv);
      break;
    }
    MainLoopIdle(qv, busy);
  }
}

void MainLoopIdle(Qelvar& qv, bool busy) {
  // A busy pass still lets the window show the page and hand over its keys
  // and events, without waiting: under a flood every pass is busy.
  if (busy)
    qv.platform.Idle(0);
  else
    IdleUntilLamps(qv, MsUntilLearnedDue(qv));
}

void RunLearnFrom(Qelvar& qv) {
  Platform& p = qv.platform;
  qv.core.GameName = CleanGameName(p.options.gameName);
  p.host.RemoveScratchFiles();
  qv.term.completedLine = [](Qelvar& q) { LearnLine(q); };
  qv.db.beforeLoad = [](Qelvar& q) { SaveLearned(q); };
  // Without a window nobody reads the message bar: what it says goes to standard error.
  std::string errors;
  qv.screen.messageShown = [&errors](std::string_view text) {
    errors += "qelvar: " + std::string(text) + "\n";
  };
  // The game's settings as they are; a game seen the first time keeps the defaults.
  SetConfigurationDefaults(qv);
  if (p.host.FileExists(ConfigurationFileName(qv))) ReadConfigurationFile(qv);
  ReadStartupStatistics(qv, qv.core.GameName);
  std::string report, notRead;
  int status = LearnFromFiles(qv, p.options.learnFrom, report, notRead);
  qv.screen.messageShown = nullptr;
  std::fputs(report.c_str(), stdout);
  std::fputs((notRead + errors).c_str(), stderr);
  std::fflush(stdout);
  if (!errors.empty()) status = 1;
  p.Finish();
  if (p.exit) p.exit(status);
}

void RunQelvar(Qelvar& qv) {
  if (!qv.platform.options.learnFrom.empty()) {
    RunLearnFrom(qv);
    return;
  }
  if (!StartUp(qv)) {
    if (!qv.core.shuttingDown && qv.platform.ShutdownRequested()) ShutDown(qv);
    return;
  }
  MainLoop(qv);
}

void ShutDown(Qelvar& qv) {
  if (qv.core.shuttingDown) return;
  qv.core.shuttingDown = true;
  qv.core.running = false;
  Platform& p = qv.platform;
  // A mapper level cut short by the shut-down ends as ESC would end it.
  EndMapperLevel(qv);
  p.line.Close();
  CloseCaptureAndRecording(qv);
  if (!qv.core.GameName.empty()) {
    SaveLearned(qv);
    SaveBustedPorts(qv, qv.core.GameName);
    RememberWindowPlace(qv);
    WriteConfigurationFile(qv);
  }
  qv.term.fg = qv.core.DosColoursFg;
  qv.term.bg = qv.core.DosColoursBg;
  // The run's last picture is the screen the player left, not the cleared
  // text screen the program hands back to the command line.
  p.TakeExitScreenshot();
  p.display.SetTextMode(true);
  p.display.ScrollWindow(1, 1, p.display.TextRows(), 80, 0, 0);
  p.display.Locate(1, 1);
  p.Finish();
  if (p.exit) p.exit(0);
}
