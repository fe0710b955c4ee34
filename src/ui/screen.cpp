// The screen primitives. Coordinates are pixels of the 640x350 screen unless a
// routine takes text rows and columns of the 80x43 grid.
#include "ui/screen.h"

#include <algorithm>
#include <string>

#include "core/qelvar.h"
#include "core/sectors.h"
#include "core/text.h"
#include "ui/keys.h"
#include "ui/sound.h"

namespace {

Display& Screen(Qelvar& qv) { return qv.platform.display; }

// Where panel button 1..14 lies: ten function keys along the strip, then the
// four lower Ctrl-key buttons (Ctrl-Y, Ctrl-C, Ctrl-P, Ctrl-B).
bool ButtonPosition(int button, int* x, int* y) {
  if (button >= 1 && button <= 10) {
    *x = 55 * button - 51;
    *y = 302;
    return true;
  }
  static const int kCtrl[4][2] = {{4, 241}, {59, 241}, {4, 268}, {59, 268}};
  if (button >= 11 && button <= 14) {
    *x = kCtrl[button - 11][0];
    *y = kCtrl[button - 11][1];
    return true;
  }
  return false;
}

}  // namespace

int DrawText(Qelvar& qv, std::string_view text, int x, int y, int fg, int bg, int advance) {
  return Screen(qv).DrawText(text, x, y, fg, bg, advance);
}

void DrawFrame(Qelvar& qv, int x, int y, int width, int height, int outer, int shadow, int inner) {
  Display& d = Screen(qv);
  d.FillBox(x, y, x + width, y + height, outer);
  d.FillBox(x + 3, y + 3, x + width, y + height, inner);
  for (int i = 0; i < 3; ++i) {
    d.Line(x + i, y + height - i, x + width, y + height - i, shadow);
    d.Line(x + width - i, y + i, x + width - i, y + height, shadow);
  }
}

void PressButton(Qelvar& qv, int button, int border, int shadow) {
  int x = 0, y = 0;
  if (!ButtonPosition(button, &x, &y)) return;
  Display& d = Screen(qv);
  // The face moves one pixel down when pressed and one up when released, so
  // the picture seems to sink into the panel and come back.
  const Image face = d.GetImage(x + 3, y + 2, x + 50, y + 23);
  DrawPanelBox(qv, x, y, 52, 25, border, shadow, 7, 1);
  d.PutImage(x + 3, border == 8 ? y + 3 : y + 1, face);
}

void DrawStars(Qelvar& qv, int width, int height, int top, int count) {
  if (!qv.screen.spaceGraphics) return;
  Clock& clock = qv.platform.clock;
  for (int n = 0; n < count; ++n) {
    const int x = static_cast<int>(clock.Random() * width);
    const int y = static_cast<int>(clock.Random() * height) + top;
    int k = static_cast<int>(clock.Random() * 14) + 1;
    // Mostly dim stars: the strong colours become greys, cyan and white.
    switch (k) {
      case 2:
      case 4:
      case 5:
        k = 8;
        break;
      case 10:
      case 12:
      case 13:
        k = 7;
        break;
      case 1:
      case 14:
        k = 3;
        break;
      case 9:
        k = 15;
        break;
      default:
        break;
    }
    Screen(qv).SetPixel(x, y, k);
  }
}

void ScrollTextWindow(Qelvar& qv, int top, int left, int bottom, int right, int lines, bool fill) {
  Screen(qv).ScrollWindow(top, left, bottom, right, lines, fill ? 7 : 0);
}

void XorText(Qelvar& qv, std::string_view text, int a, int b) {
  Display& d = Screen(qv);
  const int row = d.CursorRow();
  const int col = d.CursorCol();
  const int colourValue = ((a ^ b) & 15) | 128;
  for (size_t i = 0; i < text.size(); ++i) {
    d.Locate(row, col + static_cast<int>(i));
    d.WriteChar(static_cast<unsigned char>(text[i]), colourValue);
  }
}

void CentreText(Qelvar& qv, std::string_view text, int colourValue, int row) {
  Display& d = Screen(qv);
  d.Locate(row, std::max(1, 40 - static_cast<int>(text.size()) / 2));
  d.Print(text, colourValue);
}

void NoCarrierNotice(Qelvar& qv) {
  if (qv.core.noCarrierShown) return;
  qv.core.noCarrierShown = true;
  Display& d = Screen(qv);
  int row = std::min(d.CursorRow() + 1, d.TextRows());
  auto& notice = qv.screen.noCarrier;
  notice.x = 0;
  notice.y = (row - 1) * d.CellHeight();
  notice.page = d.DrawPage();
  const int right = 8 * 10 - 1, bottom = notice.y + d.CellHeight() - 1;
  notice.under = d.GetImage(notice.x, notice.y, right, bottom);
  d.Locate(row, 1);
  d.Print("NO CARRIER", 131);
  notice.drawn = d.GetImage(notice.x, notice.y, right, bottom);
}

void ClearNoCarrierNotice(Qelvar& qv) {
  auto& notice = qv.screen.noCarrier;
  if (notice.drawn.empty()) return;
  Display& d = Screen(qv);
  // Only the notice as it was drawn is taken away: text that has been drawn
  // over it since (the game's own lines) stays.
  const int page = d.DrawPage();
  d.SetDrawPage(notice.page);
  const int right = 8 * 10 - 1, bottom = notice.y + d.CellHeight() - 1;
  if (!d.TextMode() && d.GetImage(notice.x, notice.y, right, bottom) == notice.drawn)
    d.PutImage(notice.x, notice.y, notice.under);
  d.SetDrawPage(page);
  notice = {};
}

void DrawMessageBar(Qelvar& qv) {
  DrawPanelBox(qv, 0, 331, 640, 18, 15, 8, 7, 0);
  DrawPanelBox(qv, 2, 333, 636, 14, 8, 15, 7, 0);
  Screen(qv).FillBox(4, 335, 634, 345, 9);
}

void ClearMessageBar(Qelvar& qv) { Screen(qv).FillBox(4, 336, 634, 344, 9); }

void BarText(Qelvar& qv, int x, std::string_view text, int fg, int bg, int advance) {
  Screen(qv).DrawText(text, x, 337, fg, bg, advance);
}

char AskYesNo(Qelvar& qv, std::string_view question, int x) {
  ClearMessageBar(qv);
  BarText(qv, x, question, 14, 9);
  if (question.ends_with("Y/N")) {
    const int at = x + 8 * static_cast<int>(question.size() - 3);
    BarText(qv, at, "Y", 12, 9);
    BarText(qv, at + 16, "N", 12, 9);
  }
  char answer = 0;
  for (;;) {
    std::string key = WaitKey(qv);
    if (qv.core.shuttingDown || qv.platform.ShutdownRequested() || key.empty() || key == "\x1b") break;
    if (key == "y" || key == "Y" || key == "n" || key == "N") {
      answer = key[0] == 'y' || key[0] == 'Y' ? 'Y' : 'N';
      break;
    }
  }
  ClearMessageBar(qv);
  return answer;
}

bool ShowMessage(Qelvar& qv, std::string_view text, int toneFlag) {
  if (qv.screen.messageShown) qv.screen.messageShown(text);
  if (qv.cfg.sound || toneFlag == 1) PlayMusic(qv, "l16 b g", true);
  ClearMessageBar(qv);
  BarText(qv, (640 - 8 * static_cast<int>(text.size())) / 2, text);
  const bool keyed = TimedWait(qv, 2.0);
  ClearMessageBar(qv);
  return keyed;
}

void ShowPassingMessage(Qelvar& qv, std::string_view text, int toneFlag) {
  if (ShowMessage(qv, text, toneFlag)) GiveBackKey(qv, qv.core.key);
}

std::string CannotWriteMessage(std::string_view name, std::string_view why) {
  std::string text = "Cannot write " + std::string(name) + ": " + std::string(why);
  if (text.size() > kMessageBarChars) text = text.substr(0, kMessageBarChars - 3) + "...";
  return text;
}

std::string EditField(Qelvar& qv, int maxLength, int row, int column, int colourValue, int clearFromX,
                      bool masked, bool* escaped) {
  if (escaped) *escaped = false;
  Display& d = Screen(qv);
  auto shown = [&](const std::string& text) { return masked ? std::string(text.size(), '*') : text; };
  auto clearField = [&] {
    if (clearFromX == 456)
      d.FillBox(456, 302, 480, 312, 3);  // a panel field
    else
      d.FillBox(clearFromX, 335, 634, 345, 9);  // the message bar from that x
  };
  std::string text;
  d.Locate(row, column);
  for (;;) {
    const std::string key = PollKey(qv);
    if (key.empty()) {
      if (qv.platform.ShutdownRequested()) return text;  // the shut-down did not end the run
      continue;
    }
    if (key == "\r") return text;
    if (escaped && key == "\x1b") {
      *escaped = true;
      return {};
    }
    if (key == "\b") {
      if (text.empty()) continue;
      text.pop_back();
      clearField();
      d.Locate(row, column);
      d.Print(shown(text) + " ", colourValue);
    } else if (key.size() == 1 && key[0] >= 32 && key[0] <= 126 &&
               static_cast<int>(text.size()) < maxLength) {
      text += key;
      clearField();
      d.Locate(row, column);
      d.Print(shown(text), colourValue);
    } else {
      Beep(qv);
    }
    d.Locate(row, column + static_cast<int>(text.size()));
  }
}

int ChooseLine(Qelvar& qv, int count) {
  Display& d = Screen(qv);
  count = std::clamp(count, 1, 9);
  // Printed by exclusive-or, so printing the numbers a second time takes them away.
  auto numbers = [&] {
    for (int i = 1; i <= count; ++i) {
      d.Locate(i + 2, 2);
      d.Print(" " + std::to_string(i), 131);
    }
  };
  numbers();
  int digit = 0;
  while (digit == 0) {
    const std::string key = WaitKey(qv);
    if (key.empty() || qv.core.shuttingDown) return 0;  // no key will come any more
    if (key.size() == 1 && key[0] >= '1' && key[0] < '1' + count) digit = key[0] - '0';
  }
  numbers();
  return digit + 2;
}

void ToggleLayout(Qelvar& qv) {
  Display& d = Screen(qv);
  if (qv.screen.SplitLayout()) {
    d.FillBox(0, 200, 639, 330, 0);
    qv.screen.TerminalBottomRow = 40;
    DrawStars(qv, 640, 112, 200, 50);
    return;
  }
  qv.screen.TerminalBottomRow = 24;
  const int r = d.CursorRow();
  const int k = d.CursorCol();
  // The 24 rows ending at the cursor row are what the split window shows. The
  // band is this routine's own saved image, so nothing another screen saved
  // is overwritten.
  const Image band = r > 24 ? d.GetImage(0, 8 * r - 192, 639, 8 * r) : d.GetImage(0, 0, 639, 200);
  d.CopyPage(1, 0);
  RedrawStatus(qv);
  d.PutImage(0, 0, band);
  d.Locate(std::max(1, std::min(r, 24)), k);
}

void RedrawPercentField(Qelvar& qv, bool evenWhenZero) {
  Display& d = Screen(qv);
  d.FillBox(127, 270, 167, 280, 3);
  // Printed through the text cursor, which is also where the game's next
  // text goes: it is put back afterwards.
  if (qv.db.KnownPercent > 0 || evenWhenZero) {
    const int row = d.CursorRow(), col = d.CursorCol();
    d.Locate(35, 16);
    d.Print(PadLeft(std::to_string(qv.db.KnownPercent), 4) + "%", 141);
    d.Locate(row, col);
  }
}

void RedrawStarDockField(Qelvar& qv) {
  Display& d = Screen(qv);
  d.FillBox(231, 243, 271, 251, 3);
  // A five-digit sector fills the field from its left edge.
  const std::string& sector = qv.term.PromptTable[16];
  d.DrawText(sector, static_cast<int>(sector.size()) > kNarrowSectorWidth ? 231 : 237, 244, 14, 3);
}

void DrawLastPath(Qelvar& qv, std::string_view text) {
  // A move between five-digit sectors is 13 characters: drawn closer
  // together, it still fits the field.
  if (static_cast<int>(text.size()) > SectorLayout{kNarrowSectorWidth}.MoveTextWidth())
    Screen(qv).DrawText(text, 181, 272, 14, 3, 7);
  else
    Screen(qv).DrawText(text, 183, 272, 14, 3);
}

void RedrawStatus(Qelvar& qv) {
  if (!qv.screen.SplitLayout()) return;
  Display& d = Screen(qv);
  const std::string& name = qv.core.GameName;
  d.FillBox(128, 242, 218, 251, 3);
  d.DrawText(name, (92 - 8 * static_cast<int>(name.size())) / 2 + 126, 244, 1, 3);
  RedrawStarDockField(qv);
  // The last-path field is cleared first: a shorter path must not leave
  // digits of the one before.
  d.FillBox(180, 270, 272, 280, 3);
  DrawLastPath(qv, qv.term.PromptTable[15]);
  RedrawPercentField(qv);
  if (qv.term.CaptureState == "ON") PressButton(qv, 3, 8, 15);
  if (qv.term.RecordState != 0) PressButton(qv, 14, 8, 15);
}

bool FileExists(Qelvar& qv, std::string_view nameOrPattern) {
  return qv.platform.host.FileExists(nameOrPattern);
}

std::string FindFile(Qelvar& qv, std::string_view pattern) { return qv.platform.host.FindFile(pattern); }

std::string CurrentDirectory(Qelvar& qv) { return qv.platform.host.CurrentDirectory(); }

void SelectDrive(Qelvar& qv, char letter) { qv.platform.host.SelectDrive(letter); }

void ListFiles(Qelvar& qv) {
  constexpr size_t kMaxEntries = 88;
  std::vector<std::string>& list = qv.screen.textLines;
  list.clear();
  // The empty answer that ends the search is stored too, and sorts first.
  std::string name = FindFile(qv, "*.*");
  list.push_back(name);
  while (!name.empty() && list.size() < kMaxEntries) {
    name = FindFile(qv, "");
    list.push_back(name);
  }
  std::stable_sort(list.begin(), list.end(),
                   [](const std::string& a, const std::string& b) { return UpperCase(a) < UpperCase(b); });
  // Every stored entry takes a place in the columns; the empty one stays blank.
  const int entries = static_cast<int>(list.size());
  int column = 34;
  if (entries > 19) column = 24;
  if (entries > 38) column = 16;
  if (entries > 57) column = 6;
  Display& d = Screen(qv);
  int index = 0;
  for (; column < 62 && index < entries; column += 18) {
    for (int row = 3; row <= 21 && index < entries; ++row, ++index) {
      if (list[index].empty()) continue;
      d.Locate(row, column);
      d.Print(Left(list[index], 12), 143);
    }
  }
}
