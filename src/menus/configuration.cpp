#include "menus/configuration.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <unordered_map>
#include <vector>

#include "core/qelvar.h"
#include "core/sectors.h"
#include "core/settings.h"
#include "core/text.h"
#include "database/busted_ports.h"
#include "database/line_reader.h"
#include "database/universe.h"
#include "database/width_change.h"
#include "platform/host.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/vector_font.h"

namespace {

// A real settings file is a few hundred bytes; one far beyond this is damaged
// (and reading it would keep the program from answering).
constexpr size_t kSettingsFileLimit = 1 << 20;

// --- Writing -------------------------------------------------------------

// The print form of a number without its trailing blank (the sign position stays).
std::string SignedText(long n) { return (n < 0 ? "-" : " ") + std::to_string(n < 0 ? -n : n); }

// A comma in a PRINT #: the next item starts at the next print zone (columns 1,
// 15, 29, ...) beyond the print position, so an empty item still takes its zone.
void ZoneStep(std::string& line) {
  size_t printColumn = line.size() + 1;
  size_t zone = 1;
  while (zone <= printColumn) zone += 14;
  line.append(zone - 1 - line.size(), ' ');
}

// --- Reading -------------------------------------------------------------

// Reads the items of one line the way INPUT # reads them: numbers end at a
// blank or a comma, texts skip leading blanks and end at a comma.
class ItemReader {
 public:
  explicit ItemReader(std::string_view line) : line_(line) {}

  // A whole number; false (nothing stored) when the item is missing or damaged.
  bool Number(long& value, long lowest, long highest) { return WholeNumber(Item(), value, lowest, highest); }
  static bool WholeNumber(std::string_view item, long& value, long lowest, long highest) {
    if (item.empty() || item.size() > 11) return false;
    size_t i = item[0] == '-' ? 1 : 0;
    if (i == item.size()) return false;
    long n = 0;
    for (; i < item.size(); ++i) {
      if (item[i] < '0' || item[i] > '9') return false;
      n = n * 10 + (item[i] - '0');
    }
    if (item[0] == '-') n = -n;
    if (n < lowest || n > highest) return false;
    value = n;
    return true;
  }
  bool Number(int& value, long lowest, long highest) {
    long n = 0;
    if (!Number(n, lowest, highest)) return false;
    value = static_cast<int>(n);
    return true;
  }

  // The next item as it stands, whatever it holds (empty when the line has no more).
  std::string Item() {
    SkipBlanks();
    size_t start = pos_;
    while (pos_ < line_.size() && line_[pos_] != ' ' && line_[pos_] != ',' && line_[pos_] != '\t') ++pos_;
    std::string item(line_.substr(start, pos_ - start));
    SkipBlanks();
    if (pos_ < line_.size() && line_[pos_] == ',') ++pos_;
    return item;
  }

  std::string Text() {
    SkipBlanks();
    size_t start = pos_;
    while (pos_ < line_.size() && line_[pos_] != ',') ++pos_;
    std::string item = RTrim(line_.substr(start, pos_ - start));
    if (pos_ < line_.size()) ++pos_;
    return item;
  }

 private:
  void SkipBlanks() {
    while (pos_ < line_.size() && (line_[pos_] == ' ' || line_[pos_] == '\t')) ++pos_;
  }
  std::string_view line_;
  size_t pos_ = 0;
};

// A field of line 4 that holds only blanks is an empty value written as zone padding.
std::string FieldOrEmpty(const std::string& field) { return Trim(field).empty() ? std::string() : field; }

// --- The menu ------------------------------------------------------------

constexpr int kRowY[5] = {43, 58, 73, 88, 103};
// Below the ten items: the printer destination (P), the note on the serial
// settings, and the closing line.
constexpr int kDestinationY = 118;
constexpr int kLineNoteY = 133;
constexpr int kChooseY = 149;
constexpr int kMenuHeight = 167;
// The widest destination the value place holds (x 258 to the panel's edge).
constexpr int kDestinationWidth = 36;

std::string HandshakingName(int handshaking) {
  switch (handshaking) {
    case 0:
      return "NONE";
    case 1:
      return "XON/XOFF";
    case 2:
      return "CTS/RTS";
    case 3:
      return "ALL";
    default:
      return SignedText(handshaking);
  }
}

std::string OnOff(int value) { return value ? "  ON " : "  OFF"; }

const char* PrinterKey(int which) { return which == 1 ? "printer2" : "printer1"; }

// Over telnet the comm port, handshaking, IRQ and baud rate have nothing to
// set: they are kept for a serial line and shown greyed.
bool TelnetLine(const Qelvar& qv) { return LineSetting(qv).rfind("telnet:", 0) == 0; }

// A destination as its place shows it: a long one keeps its end, where a
// file's name or a queue's distinguishing part stands.
std::string ShownDestination(const std::string& destination) {
  if (destination.empty()) return "none";
  if (static_cast<int>(destination.size()) <= kDestinationWidth) return destination;
  return "..." + Right(destination, kDestinationWidth - 3);
}

void DrawDestination(Qelvar& qv) {
  qv.platform.display.FillBox(256, kDestinationY - 1, 552, kDestinationY + 8, 7);
  DrawText(qv, ShownDestination(ConfigSetting(qv, PrinterKey(PrinterIndex(qv)))), 258, kDestinationY, 4, 7);
}

void DrawValues(Qelvar& qv) {
  const ConfigurationRecord& c = qv.cfg;
  const int serial = TelnetLine(qv) ? 8 : 4;
  DrawText(qv, c.printerPort, 258, kRowY[0], 4, 7);
  DrawText(qv, SignedText(c.commPort), 258, kRowY[1], serial, 7);
  DrawText(qv, HandshakingName(c.handshaking), 258, kRowY[2], serial, 7);
  DrawText(qv, SignedText(c.irq), 258, kRowY[3], serial, 7);
  DrawText(qv, std::to_string(c.baudRate), 258, kRowY[4], serial, 7);
  DrawText(qv, SignedText(c.UniverseSize), 488, kRowY[0], 4, 7);
  DrawText(qv, c.portAlert1, 488, kRowY[1], 4, 7);
  DrawText(qv, c.portAlert2, 488, kRowY[2], 4, 7);
  DrawText(qv, OnOff(c.sound), 488, kRowY[3], 4, 7);
  DrawText(qv, OnOff(qv.screen.spaceGraphics ? 1 : 0), 488, kRowY[4], 4, 7);
  DrawDestination(qv);
}

void DrawMenu(Qelvar& qv) {
  DrawFrame(qv, 77, 0, 486, kMenuHeight, 15, 8, 7);
  DrawPanelBox(qv, 84, 6, 473, kMenuHeight - 12, 8, 15, 7, 0);
  DrawPanelBox(qv, 104, 10, 193, 18, 8, 15, 7, 0);
  DrawPanelBox(qv, 344, 10, 193, 18, 8, 15, 7, 0);
  DrawText(qv, "Game Name :", 364, 16, 6, 7);
  // The name stands right-justified in its 8 places; GameName itself is not padded.
  DrawText(qv, PadLeft(qv.core.GameName, 8), 464, 16, 0, 7);
  static const char* const kLabels[10] = {
      ") ...Printer Port:", ") ......Comm Port:", ") ....Handshaking:", ") ............IRQ:",
      ") ......Baud Rate:", ") ..Universe Size:", ") ...Port Alert 1:", ") ...Port Alert 2:",
      ") ..........Sound:", ") .Space Graphics:"};
  static const char kDigits[] = "1234567890";
  for (int i = 0; i < 10; ++i) {
    int x = i < 5 ? 110 : 340;
    int y = kRowY[i % 5];
    DrawText(qv, kLabels[i], x, y, 8, 7);
    DrawText(qv, std::string(" ") + kDigits[i], x - 20, y, 0, 7);
  }
  DrawText(qv, ") ....Destination:", 110, kDestinationY, 8, 7);
  DrawText(qv, " P", 90, kDestinationY, 0, 7);
  if (TelnetLine(qv))
    DrawText(qv, "Telnet line: 2-5 are serial line settings, not used", 116, kLineNoteY, 1, 7);
  DrawText(qv, "Choose a number or <ENTER> to Exit", 150, kChooseY, 9, 7, 10);
  DrawWideText(qv, 123, 22, "CONFIGURATION MENU", 9);
  DrawWideText(qv, 124, 22, "CONFIGURATION MENU", 9);
  DrawValues(qv);
}

// --- The printer destination ------------------------------------------------

constexpr int kListedQueues = 9;

// A typed answer on the message bar after its question; "" when the program
// shuts down while it waits.
std::string AskOnBar(Qelvar& qv, const std::string& question, int maxLength) {
  ClearMessageBar(qv);
  BarText(qv, 8, question, 14, 9);
  const int column = static_cast<int>(question.size()) + 3;
  std::string answer = EditField(qv, maxLength, 43, column, 137, 8 * (column - 1));
  ClearMessageBar(qv);
  return qv.core.shuttingDown ? std::string() : Trim(answer);
}

// P: where the printer the menu shows prints. The print system's queues are
// offered by number; a file, a queue by name or no destination by letter;
// Enter or ESC keeps what there was. True when the destination changed.
bool ChoosePrinterDestination(Qelvar& qv) {
  Display& d = qv.platform.display;
  const int which = PrinterIndex(qv);
  const std::string key = PrinterKey(which);
  const std::string before = ConfigSetting(qv, key);
  std::vector<std::string> queues;
  std::string why;
  const bool answered = qv.platform.host.PrintQueues(&queues, &why);

  d.FillBox(86, 34, 554, kMenuHeight - 8, 7);
  DrawText(qv, "Where " + qv.cfg.printerPort + " prints:", 110, 40, 6, 7);
  DrawText(qv, ShownDestination(before), 110 + 8 * static_cast<int>(qv.cfg.printerPort.size() + 15), 40, 4,
           7);
  const int listed = std::min(static_cast<int>(queues.size()), kListedQueues);
  for (int i = 0; i < listed; ++i) {
    const int x = i < 5 ? 110 : 340;
    const int y = 58 + 12 * (i % 5);
    DrawText(qv, " " + std::to_string(i + 1), x - 20, y, 0, 7);
    DrawText(qv, ") " + Left(queues[static_cast<size_t>(i)], 24), x, y, 8, 7);
  }
  if (!answered)
    DrawText(qv, Left("No print queues: " + why, 55), 110, 58, 8, 7);
  else if (queues.empty())
    DrawText(qv, "The print system has no queues.", 110, 58, 8, 7);
  else if (static_cast<int>(queues.size()) > listed)
    DrawText(qv, Left("and " + std::to_string(queues.size() - listed) + " more: Q names one", 55), 110, 118,
             8, 7);
  static const char* const kOptions[3][2] = {{"F", ") a file"}, {"Q", ") a queue by name"}, {"N", ") none"}};
  int x = 90;
  for (const auto& option : kOptions) {
    DrawText(qv, std::string(" ") + option[0], x, kLineNoteY, 0, 7);
    x = DrawText(qv, option[1], x + 20, kLineNoteY, 8, 7) + 24;
  }
  DrawText(qv, "Choose one or <ENTER> to keep it", 150, kChooseY, 9, 7, 10);

  std::string chosen = before;
  for (;;) {
    const std::string typed = WaitKey(qv);
    if (qv.platform.ShutdownRequested() || qv.core.shuttingDown) return false;
    if (typed == "\r" || typed == "\x1b") break;
    if (typed.size() != 1) continue;
    const char k = static_cast<char>(std::toupper(static_cast<unsigned char>(typed[0])));
    if (k >= '1' && k < '1' + listed) {
      chosen = queues[static_cast<size_t>(k - '1')];
      break;
    }
    if (k == 'N') {
      chosen.clear();
      break;
    }
    if (k == 'F') {
      const std::string path = AskOnBar(qv, "Print to the file:", 56);
      if (!path.empty()) chosen = "file:" + path;
      break;
    }
    if (k == 'Q') {
      const std::string name = AskOnBar(qv, "Print queue name:", 56);
      if (name.empty()) break;
      if (!Host::IsQueueName(name)) {
        ShowMessage(qv, Left("Not a print queue name: " + name, 79), 1);
        break;
      }
      chosen = name;
      break;
    }
  }
  if (chosen == before) return false;
  SetConfigSetting(qv, key, chosen);
  return true;
}

}  // namespace

void SetConfigurationDefaults(Qelvar& qv) {
  ConfigurationRecord& c = qv.cfg;
  c.sound = 1;
  c.printerPort = "LPT1";
  c.commPort = 2;
  c.handshaking = 0;
  c.portAlert1 = "Class 0";
  c.portAlert2 = "Class 9";
  c.irq = 3;
  c.baudRate = 2400;
  c.UniverseSize = 1000;
  qv.term.PromptTable[16].clear();
  // The ship password is the game's own, like its drive and scanner: a game
  // without settings starts without one, not with the last game's.
  qv.term.PromptTable[20].clear();
  qv.term.PromptTable[21].clear();
  qv.term.PromptTable[22].clear();
  RecreateBustedFlags(qv);
}

std::string ConfigurationText(const Qelvar& qv) {
  const ConfigurationRecord& c = qv.cfg;
  const auto& prompt = qv.term.PromptTable;
  std::string text;
  text += NumText(c.sound) + NumText(qv.screen.spaceGraphics ? 1 : 0) + c.printerPort + "\r\n";
  std::string line = NumText(c.commPort) + NumText(c.handshaking) + c.portAlert1;
  ZoneStep(line);
  text += line + c.portAlert2 + "\r\n";
  text += NumText(c.irq) + NumText(c.baudRate) + NumText(c.UniverseSize) + "\r\n";
  line = prompt[22];
  ZoneStep(line);
  line += prompt[21];
  ZoneStep(line);
  text += line + prompt[20] + "\r\n";
  // A setting is one line: a line end inside a value would start a setting of its own.
  auto oneLine = [](std::string v) {
    std::erase_if(v, [](char ch) { return ch == '\r' || ch == '\n'; });
    return v;
  };
  for (const auto& [key, value] : c.extra) text += oneLine(key) + "=" + oneLine(value) + "\r\n";
  return text;
}

std::string ReadConfigurationText(Qelvar& qv, std::string_view text) {
  std::string refused;
  std::vector<std::string> lines;
  TextLines source{text};
  for (;;) {
    std::string line = NextTextLine(source);
    // A Ctrl-Z left by an old editor ends the text.
    size_t eof = line.find('\x1a');
    if (eof != std::string::npos) {
      line.resize(eof);
      if (!line.empty()) lines.push_back(line);
      break;
    }
    // The piece after the last line end is a line when it holds something.
    if (source.eof) {
      if (!line.empty()) lines.push_back(line);
      break;
    }
    lines.push_back(line);
  }

  ConfigurationRecord& c = qv.cfg;
  if (lines.size() > 0) {
    ItemReader r(lines[0]);
    int sound = c.sound, graphics = qv.screen.spaceGraphics ? 1 : 0;
    if (r.Number(sound, -32768, 32767)) c.sound = sound != 0 ? 1 : 0;
    if (r.Number(graphics, -32768, 32767)) qv.screen.spaceGraphics = graphics != 0;
    std::string printer = r.Text();
    if (!printer.empty()) c.printerPort = printer;
  }
  if (lines.size() > 1) {
    ItemReader r(lines[1]);
    r.Number(c.commPort, -32768, 32767);
    r.Number(c.handshaking, -32768, 32767);
    std::string alerts = r.Text();
    if (alerts.size() >= 7) {
      c.portAlert1 = Left(alerts, 7);
      c.portAlert2 = Right(alerts, 7);
    }
  }
  if (lines.size() > 2) {
    ItemReader r(lines[2]);
    r.Number(c.irq, -32768, 32767);
    r.Number(c.baudRate, -2147483647L - 1, 2147483647L);
    // Every table of the universe is sized from this: a size the program
    // cannot play, or one that is no whole number (damaged, or missing from
    // its line), is refused, and the record keeps the size it had.
    long size = 0;
    const std::string item = r.Item();
    const bool digits = !item.empty() &&
                        item.find_first_not_of("0123456789", item[0] == '-' ? 1 : 0) == std::string::npos &&
                        item != "-";
    if (ItemReader::WholeNumber(item, size, 1, kLargestUniverse))
      c.UniverseSize = static_cast<int>(size);
    else if (digits)
      refused = "universe size " + item + " is not 1 to " + std::to_string(kLargestUniverse);
    else
      refused =
          item.empty() ? std::string("no universe size") : "universe size " + item + " is no whole number";
  }
  if (lines.size() > 3) {
    const std::string& line = lines[3];
    qv.term.PromptTable[22] = FieldOrEmpty(Cols(line, 1, 3));
    qv.term.PromptTable[21] = FieldOrEmpty(Cols(line, 15, 17));
    qv.term.PromptTable[20] = FieldOrEmpty(Mid(line, 29));
  }
  // The settings are the file's: one taken out by hand is gone after a reload
  // too, and what it set goes back to its default (a game changed to from the
  // data menu must not keep the last game's prompt tails or printers).
  c.extra.clear();
  ApplyConfigSetting(qv, "tail0", kTail0Default);
  ApplyConfigSetting(qv, "tail9", kTail9Default);
  ApplyConfigSetting(qv, "printer1", "");
  ApplyConfigSetting(qv, "printer2", "");
  // A key given twice keeps its first place and its last value. Each key is
  // found through an index, so a file of many settings reads in one pass.
  std::unordered_map<std::string, size_t> place;
  for (size_t i = 4; i < lines.size(); ++i) {
    size_t eq = lines[i].find('=');
    if (eq == std::string::npos || eq == 0) continue;
    std::string key = Trim(lines[i].substr(0, eq));
    if (key.empty()) continue;
    std::string value = lines[i].substr(eq + 1);
    auto [at, added] = place.emplace(key, c.extra.size());
    if (added)
      c.extra.emplace_back(key, value);
    else
      c.extra[at->second].second = value;
    ApplyConfigSetting(qv, key, value);
  }
  // A line chosen on the command line holds for this run, whatever the file said.
  if (!qv.core.commandLineLine.empty()) SetConfigSetting(qv, "line", qv.core.commandLineLine);
  return refused;
}

std::string ConfigurationFileName(const Qelvar& qv) {
  return qv.platform.host.Resolve(Trim(qv.core.GameName) + ".cfg");
}

bool ReadConfigurationFile(Qelvar& qv) {
  std::string name = ConfigurationFileName(qv);
  qv.cfg.fileNotRead = false;
  if (!qv.platform.host.FileExists(name)) return false;
  std::string text, error;
  if (!qv.platform.host.ReadFile(name, &text, &error, kSettingsFileLimit)) {
    // The player's settings are in that file, not in the defaults: it is
    // never written over from them.
    qv.cfg.fileNotRead = true;
    std::string why =
        error == "too large" ? " is damaged (far too large)" : " cannot be read (" + error + ")";
    ShowMessage(qv, Left(name + why + " - left as it is", 78), 1);
    return false;
  }
  std::string refused = ReadConfigurationText(qv, text);
  if (!refused.empty()) {
    // Written back, the file would lose the size the player gave it.
    qv.cfg.fileNotRead = true;
    ShowMessage(qv, Left(Trim(qv.core.GameName) + ".cfg: " + refused + " - file left as it is", 78), 1);
  }
  if (qv.platform.host.IsReadOnly(name) && !qv.cfg.readOnlyTold) {
    qv.cfg.readOnlyTold = true;
    ShowMessage(qv, Left(name + " is read-only - changes will not be saved", 78), 1);
  }
  return true;
}

namespace {

bool WriteSettings(Qelvar& qv, bool keepMode) {
  std::string name = ConfigurationFileName(qv);
  // The record holds defaults in place of a file that could not be read.
  if (qv.cfg.fileNotRead) return false;
  // A settings file the player made read-only is his to keep as it is.
  if (qv.platform.host.IsReadOnly(name)) {
    if (!qv.cfg.readOnlyTold) {
      qv.cfg.readOnlyTold = true;
      ShowMessage(qv, Left(name + " is read-only - changes will not be saved", 78), 1);
    }
    return false;
  }
  std::string error;
  bool ok = false;
  try {
    ok = qv.platform.host.WriteFileAtomic(name, ConfigurationText(qv), Host::kPrivateFile, &error, keepMode);
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (!ok) ShowMessage(qv, CannotWriteMessage(name, error), 1);
  return ok;
}

}  // namespace

bool WriteConfigurationFile(Qelvar& qv) { return WriteSettings(qv, true); }

int NextUniverseSize(int size) {
  // Steps of 500 up to 5,000, then the sizes of today's game servers.
  if (size < 5000 && size + 500 <= 5000) return size + 500;
  for (int next : {7500, 10000, 12500, 15000, 20000})
    if (next > size) return next;
  return 1000;
}

int ConfigurationMenuChoice(std::string_view key) {
  if (key == "P" || key == "p") return kPrinterDestinationChoice;
  int n = ParseInt(key);
  if (n >= 0 && n <= 9) return n;
  return n == 13 ? 13 : -1;
}

void ApplyConfigurationItem(Qelvar& qv, int item, bool& bustedSaved) {
  ConfigurationRecord& c = qv.cfg;
  auto nextAlert = [](std::string& alert) {
    int k = ParseInt(Right(alert, 1)) + 1;
    if (k < 0 || k > 9) k = 0;
    alert = "Class " + std::to_string(k);
  };
  switch (item) {
    case 1:
      c.printerPort = c.printerPort == "LPT1" ? "LPT2" : "LPT1";
      break;
    case 2:
      c.commPort = c.commPort + 1 == 5 ? 0 : c.commPort + 1;
      break;
    case 3:
      c.handshaking = c.handshaking + 1 == 4 ? 0 : c.handshaking + 1;
      break;
    case 4:
      c.irq = c.irq + 1 == 8 ? 2 : c.irq + 1;
      break;
    case 5: {
      static const long kRates[] = {2400, 9600, 14400, 19200, 38400, 57600};
      for (size_t i = 0; i < 6; ++i)
        if (c.baudRate == kRates[i]) {
          c.baudRate = kRates[(i + 1) % 6];
          break;
        }
      break;
    }
    case 6:
      // The busted ports are kept per sector: write them out before the
      // universe they belong to changes size.
      if (!bustedSaved) {
        SaveBustedPorts(qv, Trim(qv.core.GameName));
        bustedSaved = true;
      }
      c.UniverseSize = NextUniverseSize(c.UniverseSize);
      break;
    case 7:
      nextAlert(c.portAlert1);
      break;
    case 8:
      nextAlert(c.portAlert2);
      break;
    case 9:
      c.sound = c.sound == 1 ? 0 : 1;
      break;
    case 0:
      qv.screen.spaceGraphics = !qv.screen.spaceGraphics;
      break;
    default:
      break;
  }
}

void ConfigurationMenu(Qelvar& qv) {
  Display& d = qv.platform.display;
  Image saved = d.GetImage(77, 0, 563, kMenuHeight + 1);
  DrawMenu(qv);
  bool bustedSaved = false;
  bool changed = false;
  int sizeAtStart = qv.cfg.UniverseSize;
  for (;;) {
    std::string key = WaitKey(qv);
    if (qv.platform.ShutdownRequested()) break;
    int choice = ConfigurationMenuChoice(key);
    if (choice == 13) break;
    if (choice == kPrinterDestinationChoice) {
      if (ChoosePrinterDestination(qv)) changed = true;
      if (qv.platform.ShutdownRequested() || qv.core.shuttingDown) break;
      DrawMenu(qv);
      continue;
    }
    if (choice < 0) continue;
    ApplyConfigurationItem(qv, choice, bustedSaved);
    changed = true;
    if (choice >= 1 && choice <= 5)
      d.FillBox(260, 40, 321, 116, 7);
    else
      d.FillBox(480, 40, 545, 116, 7);
    DrawValues(qv);
  }
  d.PutImage(77, 0, saved);
  // Settings the player chose on this screen stand, even over a file that
  // could not be read: it is replaced, readable by its owner again.
  if (changed && qv.cfg.fileNotRead) {
    qv.cfg.fileNotRead = false;
    WriteSettings(qv, false);
  } else {
    WriteConfigurationFile(qv);
  }
  // Across 9,999 sectors the sector numbers change width: the game's files
  // are rewritten in the new layout, and the tables read from the old one go.
  // Files that cannot be converted keep the game at its old size (written
  // back): at the new one every feature would refuse them.
  const int widthAtStart = SectorWidthFor(sizeAtStart);
  if (SectorWidth(qv) != widthAtStart) {
    if (ChangeSectorWidth(qv, Trim(qv.core.GameName), widthAtStart, SectorWidth(qv))) {
      CreatePlaceholderSectorTable(qv);
      qv.db.DatabaseLoaded = 0;
      std::string& sector = qv.term.PromptTable[18];
      if (!Trim(sector).empty()) sector = PadLeft(Trim(sector), SectorWidth(qv));
    } else {
      qv.cfg.UniverseSize = sizeAtStart;
      WriteConfigurationFile(qv);
      ShowMessage(qv, "Universe size left at " + std::to_string(sizeAtStart), 1);
    }
  }
  // The flags follow the universe size. When the size changed they were saved
  // above, so they come back from the game-statistics file; otherwise the live
  // flags stay, so that a bust seen since the last save is never lost.
  if (bustedSaved && qv.cfg.UniverseSize != sizeAtStart) {
    ReadStartupStatistics(qv, Trim(qv.core.GameName));
  } else {
    qv.db.BustedFlags.resize(qv.cfg.UniverseSize + 1, 0);
  }
}
