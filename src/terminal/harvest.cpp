// Live harvesting: the sector display's lines tell where the ship is, what
// port is there and what else shares the sector. The program keeps the
// current sector, the last move and the port class for the macros, and marks
// the events with small icons beside the text and sound effects.
#include "terminal/harvest.h"

#include <cmath>

#include "core/qelvar.h"
#include "core/sectors.h"
#include "core/text.h"
#include "terminal/terminal.h"
#include "ui/screen.h"
#include "ui/sound.h"

namespace {

constexpr std::string_view kShipTune = "O0MST180G8P8.MNA16P32MSB-8.P32G";

bool Starts(std::string_view line, std::string_view prefix) {
  return line.substr(0, prefix.size()) == prefix;
}

// The first two characters of every line handled below; all other lines are
// turned away by this one test.
bool MayMatter(std::string_view line) {
  if (line.size() < 2) return false;
  static constexpr std::string_view kPrefixes[] = {"Po", "Pl", "Yo", "Tr", "Mi", "Bl",
                                                   "Di", "Al", "Sh", "Fe", "Th", "Su"};
  const std::string_view two = line.substr(0, 2);
  for (std::string_view p : kPrefixes)
    if (two == p) return true;
  return false;
}

void PutIcon(Qelvar& qv, IconIndex which, int x, int y, PutMode mode) {
  if (static_cast<size_t>(which) >= qv.screen.icons.size()) return;  // no icon sheet loaded
  const Image& icon = qv.screen.icons[which];
  if (icon.size() >= 2) qv.platform.display.PutImage(x, y, icon, mode);
}

bool SectorInUniverse(const Qelvar& qv, int s) {
  return s >= 1 && s <= qv.cfg.UniverseSize && static_cast<size_t>(s) < qv.db.BustedFlags.size();
}

void PortStep(Qelvar& qv, std::string_view line, int r, int y) {
  std::string& portClass = qv.term.PromptTable[19];
  std::string& sector = qv.term.PromptTable[18];
  const int at = InStr(line, "Class", 12);
  if (at > 0) portClass = Mid(line, at, 7);
  Display& d = qv.platform.display;
  for (int i = 100; i >= 1; --i) {
    const std::string& sectorLine = HistoryLine(qv, i);
    if (!Starts(sectorLine, "Sector  :")) continue;
    std::string text = Mid(sectorLine, 11);
    const int blank = InStr(text, " ");
    if (blank > 0) text = Left(text, blank - 1);
    const int s = ParseInt(text);
    if (SectorInUniverse(qv, s) && qv.db.BustedFlags[s] == 1) {
      DrawPanelBox(qv, 309, 8 * r - 17, 83, 8, 14, 14, 14, 0);
      // The warning goes beside the port line; the game's next line must
      // still start where the port line's LF put the cursor.
      const int col = d.CursorCol();
      d.Locate(std::max(r - 1, 1), 40);
      d.Print("<<BUSTED>>", 143);  // white by exclusive-or on yellow: dark blue
      d.Locate(r, col);
    }
    text = PadLeft(text, SectorWidth(qv));
    // An ether probe's report shows the same display for a sector the ship
    // is not in; its "Probe" line stands two lines above the sector line.
    const bool probe = i > 2 && Starts(HistoryLine(qv, i - 2), "Probe");
    if (!probe) {
      qv.term.PromptTable[15] = sector + " > " + text;
      sector = text;
    }
    break;
  }
  if (!portClass.empty() && (portClass == qv.cfg.portAlert1 || portClass == qv.cfg.portAlert2)) {
    DrawPanelBox(qv, 616, y - 2, 22, 21, 11, 8, 10, 0);
    PutIcon(qv, kIconPortAlert, 617, y - 1, PutMode::Replace);
    PlayMusic(qv, "L4<<T180MN");
    PlayMusic(qv, "MNG8MSB8>D8G8MN<");
  }
}

}  // namespace

void HarvestLine(Qelvar& qv) {
  const std::string_view line = qv.term.LineBuffer;
  if (!MayMatter(line)) return;
  Display& d = qv.platform.display;
  const int r = d.CursorRow();
  int y = 8 * r - 28;
  if (y == 180) y = 171;  // keep the icon clear of the panel's top edge
  if (y < 1) y = 1;
  const bool sound = qv.cfg.sound != 0;

  if (Starts(line, "Ships  ")) {
    DrawPanelBox(qv, 514, y - 2, 32, 21, 15, 8, 9, 0);
    PutIcon(qv, kIconShip, 515, y - 1, PutMode::Xor);
    PlayMusic(qv, ">>");
    PlayMusic(qv, kShipTune);
    return;
  }
  if (Starts(line, "Mines") && Right(line, 12) == "(NOT yours!)") {
    DrawPanelBox(qv, 547, y - 1, 22, 20, 15, 8, 4, 0);
    PutIcon(qv, kIconMine, 549, y, PutMode::Xor);
    if (sound) {
      int g = 40;
      for (int f = 700; f >= 40; f -= 10, g += 10) {
        PlayTone(qv, f, 0.1);
        PlayTone(qv, g, 0.1);
      }
    }
    return;
  }
  if (Starts(line, "Ports   :")) {
    PortStep(qv, line, r, y);
    return;
  }
  if (Starts(line, "Traders") || Starts(line, "Ferreng") || Starts(line, "Aliens ")) {
    // Elsewhere (a computer listing, a planet screen) such lines are not
    // company in the sector.
    if (qv.term.PromptContext == 1) {
      DrawPanelBox(qv, 570, y - 2, 22, 21, 10, 8, 2, 0);
      PutIcon(qv, kIconTrader, 572, y, PutMode::Replace);
      PlayMusic(qv, ">>");
      PlayMusic(qv, kShipTune);
    }
    return;
  }
  if (Starts(line, "Planets")) {
    PlayTone(qv, 6000, 4);
    PlayTone(qv, 5000, 2);
    DrawPanelBox(qv, 593, y - 2, 22, 21, 7, 8, 10, 0);
    PutIcon(qv, kIconPlanet, 594, y - 1, PutMode::Xor);
    PlayTone(qv, 6000, 4);
    PlayTone(qv, 5000, 2);
    return;
  }
  if (Starts(line, "Blasting off") && sound) {
    int w = 2400;
    for (int h = 0; h <= 350; h += 20) {
      for (int i = 0; i < 31; ++i)
        PlayTone(qv, static_cast<int>(std::lround(qv.platform.clock.Random() * w + 37)), 0.06);
      w = static_cast<int>(std::lround(w * 0.7));
    }
    return;
  }
  if (Starts(line, "You lost") && sound) {
    for (int n = 0; n < 5; ++n) {
      for (int f = 1000; f >= 400; f -= 10) PlayTone(qv, f, 0.025);
      for (int f = 399; f >= 100; f -= 10) PlayTone(qv, f, 0.03);
    }
    return;
  }
  if (Starts(line, "Disruptor launched")) {
    for (int n = 0; n < 2; ++n) {
      for (int colour : {4, 0})
        for (int radius = 1; radius <= 50; ++radius) d.Circle(550, 110, radius, colour);
      for (int colour : {12, 0})
        for (int radius = 1; radius <= 50; ++radius) d.Circle(540, 120, radius, colour);
    }
    return;
  }
  if (Starts(line, "The port G") || Starts(line, "Suddenly you're Busted!")) {
    // The port's guards caught the player robbing or stealing (today's game
    // servers say it with "Suddenly you're Busted!"): remember the sector, so
    // its next port display warns.
    const int s = ParseInt(qv.term.PromptTable[18]);
    if (s >= 1 && s <= qv.cfg.UniverseSize) {
      if (qv.db.BustedFlags.size() <= static_cast<size_t>(s))
        qv.db.BustedFlags.resize(static_cast<size_t>(qv.cfg.UniverseSize) + 1, 0);
      qv.db.BustedFlags[s] = 1;
    }
  }
}
