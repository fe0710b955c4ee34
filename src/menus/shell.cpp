// The shell, the player's commands and printing.
#include "menus/shell.h"

#include <deque>
#include <string>

#include "core/qelvar.h"
#include "core/settings.h"
#include "core/text.h"
#include "database/line_reader.h"
#include "platform/host.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace {

constexpr const char* kShellBanner = "Type EXIT to return to QELVAR";

// How often a wait for a program looks at it, the window and the signals.
constexpr int kJobPollMs = 15;

JobPlace PlaceForJobs(Qelvar& qv) { return qv.platform.host.PlaceForJobs(!qv.platform.options.headless); }

// Waits for a program in a terminal to end. The keys stay where they are for
// when the program comes back, and so do the line's bytes; the window keeps
// being shown and the lamps turn. A shut-down request ends the wait (the
// player's program goes on by itself).
void WaitForJob(Qelvar& qv, HostJob& job) {
  while (job.Running()) {
    IdleWithoutKeys(qv);
    if (qv.platform.ShutdownRequested() || qv.core.shuttingDown) return;
    job.Wait(kJobPollMs);
  }
}

// The output of a program that has no terminal, as the 80x25 text screen shows it.
class OutputScreen {
 public:
  explicit OutputScreen(Qelvar& qv) : qv_(qv) { lines_.emplace_back(); }

  void Add(std::string_view bytes) {
    for (char ch : bytes) {
      std::string& line = lines_.back();
      if (ch == '\n') {
        NewLine();
      } else if (ch == '\t') {
        line.append(8 - line.size() % 8, ' ');
      } else if (ch == '\b') {
        if (!line.empty()) line.pop_back();
      } else if (static_cast<unsigned char>(ch) >= 32) {
        line += ch;
      }
      if (lines_.back().size() >= 80) {
        std::string rest = lines_.back().substr(80);
        lines_.back().resize(80);
        NewLine();
        lines_.back() = rest;
      }
    }
  }

  // The newest lines that fit above the two closing rows, then those rows.
  void Draw(const std::string& status, const std::string& prompt) {
    Display& d = qv_.platform.display;
    d.FillBox(0, 0, 639, 349, 0);
    constexpr int kOutputRows = 23;
    size_t shown = lines_.size();
    if (!lines_.empty() && lines_.back().empty()) --shown;  // the line being written is still empty
    size_t from = shown > kOutputRows ? shown - kOutputRows : 0;
    int row = 1;
    for (size_t i = from; i < shown; ++i, ++row) {
      if (lines_[i].empty()) continue;
      d.Locate(row, 1);
      d.Print(lines_[i], 7);
    }
    if (!status.empty()) {
      d.Locate(24, 1);
      d.Print(status, 14);
    }
    if (!prompt.empty()) {
      d.Locate(25, 1);
      d.Print(prompt, 14);
    }
  }

 private:
  void NewLine() {
    lines_.emplace_back();
    while (lines_.size() > 200) lines_.pop_front();
  }
  Qelvar& qv_;
  std::deque<std::string> lines_;
};

// A command without a terminal: its output on the text screen as it comes,
// then its status when it failed, until a key.
void ShowCapturedJob(Qelvar& qv, HostJob& job) {
  OutputScreen screen(qv);
  screen.Draw("", "");
  bool running = true;
  while (running) {
    if (qv.platform.ShutdownRequested()) {
      // A program that nobody can see must not outlive the program.
      job.Stop();
      CheckShutdown(qv);
      return;
    }
    running = job.Running();
    std::string output = job.TakeOutput();
    if (!running) output += job.TakeOutput();
    if (!output.empty()) {
      screen.Add(output);
      screen.Draw("", "");
    }
    if (running) {
      IdleWithoutKeys(qv);
      job.Wait(kJobPollMs);
    }
  }
  const std::string status = job.Status() == 0
                                 ? std::string()
                                 : "The command ended with status " + std::to_string(job.Status()) + ".";
  screen.Draw(status, "press any key to return");
  WaitKey(qv);
}

}  // namespace

AwayState LeaveScreen(Qelvar& qv, int otherButton) {
  Display& d = qv.platform.display;
  AwayState away;
  away.split = qv.screen.SplitLayout();
  away.capture = qv.term.CaptureState == "ON";
  away.record = qv.term.RecordState != 0;
  if (away.split) {
    if (away.capture) PressButton(qv, 3, 15, 8);
    if (away.record) PressButton(qv, 14, 15, 8);
    if (otherButton) PressButton(qv, otherButton, 15, 8);
  } else {
    d.CopyPage(1, 0);
  }
  away.lower = d.GetImage(0, 200, 639, 349);
  return away;
}

void ComeBackToScreen(Qelvar& qv, const AwayState& away) {
  Display& d = qv.platform.display;
  d.SetTextMode(false);
  // Coming back to graphics clears both pages, as the mode switch did.
  for (int page = 1; page >= 0; --page) {
    d.SetDrawPage(page);
    d.FillBox(0, 0, 639, 349, 0);
  }
  d.SetTextGrid(43);
  if (away.split) {
    d.SetDrawPage(1);
    d.PutImage(0, 200, away.lower);
    d.SetDrawPage(0);
    d.CopyPage(1, 0);
    if (away.capture) PressButton(qv, 3, 8, 15);
    if (away.record) PressButton(qv, 14, 8, 15);
    DrawStars(qv, 640, 192, 0, 90);
  } else {
    DrawMessageBar(qv);
    d.SetDrawPage(1);
    d.PutImage(0, 200, away.lower);
    d.SetDrawPage(0);
    DrawStars(qv, 640, 326, 0, 160);
  }
  // The terminal window is empty: the game's next text starts at its top.
  d.Locate(1, 1);
}

bool Shell(Qelvar& qv) {
  const JobPlace place = PlaceForJobs(qv);
  if (place == JobPlace::Captured) {
    ShowMessage(qv, "There is no terminal here to run a shell in.", 0);
    return false;
  }
  HostJob job;
  std::string why;
  if (!qv.platform.host.StartShell(job, place, kShellBanner, &why)) {
    ShowMessage(qv, Left("Unable to start a shell: " + why, 79), 1);
    return false;
  }
  AwayState away = LeaveScreen(qv, 0);
  Display& d = qv.platform.display;
  if (place == JobPlace::DesktopTerminal) {
    // The shell has a window of its own; this one stays to be seen.
    ClearMessageBar(qv);
    BarText(qv, (640 - 8 * static_cast<int>(std::string_view(kShellBanner).size())) / 2, kShellBanner, 14, 9);
  } else {
    d.SetTextMode(true);
    d.Locate(1, 1);
    d.Print(kShellBanner, 14);
  }
  WaitForJob(qv, job);
  if (qv.core.shuttingDown) return true;
  ComeBackToScreen(qv, away);
  return true;
}

bool RunPlayerCommand(Qelvar& qv, std::string_view commandLine, int otherButton) {
  const JobPlace place = PlaceForJobs(qv);
  HostJob job;
  std::string why;
  if (!qv.platform.host.StartCommand(job, place, commandLine, &why)) {
    ShowMessage(qv, Left("Unable to run it: " + why, 79), 1);
    return false;
  }
  AwayState away = LeaveScreen(qv, otherButton);
  Display& d = qv.platform.display;
  if (place == JobPlace::DesktopTerminal) {
    ClearMessageBar(qv);
    const std::string text = Left("Running " + RTrim(commandLine), 76);
    BarText(qv, (640 - 8 * static_cast<int>(text.size())) / 2, text, 14, 9);
    WaitForJob(qv, job);
  } else {
    d.SetTextMode(true);
    d.Locate(1, 1);
    if (place == JobPlace::ControllingTerminal)
      WaitForJob(qv, job);
    else
      ShowCapturedJob(qv, job);
  }
  if (qv.core.shuttingDown) return true;
  ComeBackToScreen(qv, away);
  return true;
}

// --- Printing ----------------------------------------------------------------

bool PrinterReady(Qelvar& qv) { return qv.platform.host.PrinterReady(PrinterIndex(qv)); }

std::string PrinterNotReadyText(Qelvar& qv) {
  const int which = PrinterIndex(qv);
  const std::string port = which == 1 ? "LPT2" : "LPT1";
  const std::string& destination = qv.platform.host.printer[which];
  std::string why;
  qv.platform.host.PrinterReady(which, &why);
  if (destination.empty()) return "Printer Not Ready - " + port + " has no destination (F8, then P)";
  // The reason stays whole; a long destination gives way, keeping its end.
  std::string text = "Printer Not Ready - " + port + " " + destination + ": " + why;
  const size_t fixed = text.size() - destination.size();
  if (text.size() > 78 && fixed + 3 < 78)
    text = "Printer Not Ready - " + port + " ..." +
           destination.substr(destination.size() - (78 - fixed - 3)) + ": " + why;
  return Left(text, 78);
}

bool PrintText(Qelvar& qv, std::string_view fileName, std::string* text) {
  text->clear();
  std::string contents;
  if (!qv.platform.host.ReadFile(fileName, &contents)) return false;
  // The lines as the shared reader sees them; the piece after the last line
  // end is a line too when it holds something.
  TextLines lines{contents};
  for (;;) {
    std::string line = NextTextLine(lines);
    if (lines.eof && line.empty()) break;
    text->append(line).append("\r\n");
    if (lines.eof) break;
  }
  text->append("\r\n");
  return true;
}

void PrintFiles(Qelvar& qv) {
  Display& d = qv.platform.display;
  const int row = d.CursorRow(), col = d.CursorCol();
  const bool split = qv.screen.SplitLayout();
  if (split) PressButton(qv, 13, 8, 15);
  const Image saved = d.GetImage(0, 0, 639, 201);
  DrawFrame(qv, 0, 0, 640, 201, 15, 8, 7);
  DrawPanelBox(qv, 7, 6, 627, 189, 8, 15, 7, 0);
  ListFiles(qv);
  DrawText(qv, "List of files in current directory.", 176, 182, 4, 7);
  for (;;) {
    ClearMessageBar(qv);
    BarText(qv, 138, "Enter name of file to print:", 14, 9);
    const std::string name = EditField(qv, 12, 43, 49, 137, 371);
    if (qv.core.shuttingDown || name.empty()) break;
    // A wildcard names no one file to print.
    const bool exists = name.find_first_of("*?") == std::string::npos && qv.platform.host.FileExists(name);
    if (!exists) {
      ShowMessage(qv, "File Not Found!", 0);
      continue;
    }
    if (!PrinterReady(qv)) {
      ShowMessage(qv, PrinterNotReadyText(qv), 1);
      continue;
    }
    std::string text;
    if (!PrintText(qv, name, &text)) {
      ShowMessage(qv, Left("Unable to read " + name, 79), 1);
      continue;
    }
    if (!qv.platform.host.Print(PrinterIndex(qv), text))
      ShowMessage(qv, Left("The printer did not take " + name, 79), 1);
  }
  d.FillBox(0, 0, 639, 201, 0);
  d.PutImage(0, 0, saved);
  qv.screen.textLines.clear();
  ClearMessageBar(qv);
  if (split) PressButton(qv, 13, 15, 8);
  d.Locate(row, col);
}
