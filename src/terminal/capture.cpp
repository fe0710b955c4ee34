// Keeping what the game sends. The capture file is the clean text of the
// lines (what the log scanner reads later); the recording is the raw stream,
// line by line as received, so that playing it back offline lets the terminal,
// live harvesting and the mapper see a session again.
#include "terminal/capture.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "core/qelvar.h"
#include "core/settings.h"
#include "core/text.h"
#include "terminal/terminal.h"
#include "ui/screen.h"

namespace {

constexpr const char* kRecordingName = "qvrecord.qvt";

void WriteLine(std::FILE* f, std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), f);
  std::fwrite("\r\n", 1, 2, f);
}

// The log and the recording stay open while the shell and the utility menu
// run the player's programs; "e" (close on exec) keeps them from those.
std::FILE* OpenInCurrentDirectory(Qelvar& qv, std::string_view name, const char* mode) {
  return std::fopen(qv.platform.host.Resolve(name).c_str(), (std::string(mode) + "e").c_str());
}

// A new log or recording, created as every file the program makes.
std::FILE* CreateInCurrentDirectory(Qelvar& qv, std::string_view name) {
  return qv.platform.host.OpenForWriting(name, false);
}

// The log name as typed: leading blanks gone, at most 8 characters, anything
// from the first dot on dropped; ".LOG" is always added. "" when nothing usable
// is left. A path separator would put the log outside the current directory,
// where the game's other files are, so such a name is refused.
std::string CaptureFileName(std::string_view typed) {
  std::string name = Left(LTrim(typed), 8);
  const size_t dot = name.find('.');
  if (dot != std::string::npos) name.resize(dot);
  if (RTrim(name).empty() || name.find('/') != std::string::npos) return "";
  return name + ".LOG";
}

// The bytes received since the last LF go into the recording as a line of
// their own; playback joins them to whatever follows, so nothing is lost and
// nothing is added.
void FlushRecordLine(TerminalState& t) {
  if (t.RecordState != 2 || !t.recordFile || t.recordLine.empty()) return;
  WriteLine(t.recordFile.get(), t.recordLine);
  std::fflush(t.recordFile.get());
  t.recordLine.clear();
}

void StopRecording(Qelvar& qv) {
  TerminalState& t = qv.term;
  // A recording stopped at a prompt keeps the prompt, so that playing it back
  // ends on the same screen.
  FlushRecordLine(t);
  t.recordFile.reset();
  t.RecordState = 0;
  t.recordActive = false;
  if (t.WatchMode != 0) {
    // A feature that watched the played-back text (the mapper) loses it; its
    // button comes back up. In the full layout the panel is not showing.
    if (qv.screen.SplitLayout()) PressButton(qv, 12, 15, 8);
    t.WatchMode = 0;
    ClearMessageBar(qv);
  }
}

void ReleaseRecordButton(Qelvar& qv) {
  if (qv.screen.SplitLayout()) PressButton(qv, 14, 15, 8);
}

}  // namespace

void CaptureToggle(Qelvar& qv) {
  TerminalState& t = qv.term;
  Display& d = qv.platform.display;
  const int row = d.CursorRow();
  const int col = d.CursorCol();
  const bool split = qv.screen.SplitLayout();
  if (t.CaptureState == "ON") {
    t.CaptureState = "OFF";
    t.captureFile.reset();
  } else {
    t.CaptureState = "ON";
    if (split) PressButton(qv, 3, 8, 15);
    BarText(qv, 14, "Enter the filename (an ext of .LOG will be added) for your Starlog: ");
    const std::string typed = EditField(qv, 8, 43, 71, 137, 555);
    ClearMessageBar(qv);
    if (typed.empty()) {
      t.CaptureState = "OFF";
    } else {
      const std::string name = CaptureFileName(typed);
      std::FILE* f = name.empty() ? nullptr : CreateInCurrentDirectory(qv, name);
      if (f == nullptr) {
        t.CaptureState = "OFF";
        ShowMessage(qv, name.empty() ? "Not a usable file name: " + typed : "Cannot create " + name, 1);
      } else {
        t.captureFile.reset(f);
        t.captureKept = 0;
        // The log scan offers this capture next, in this run and the next ones.
        SetConfigSetting(qv, "capture", name);
        WriteLine(f, qv.platform.clock.Date() + "      " + std::string(29, '*'));
        std::fflush(f);
      }
    }
  }
  if (t.CaptureState == "OFF" && split) PressButton(qv, 3, 15, 8);
  d.Locate(row, col);
}

void CaptureWrite(Qelvar& qv, std::string_view line) {
  TerminalState& t = qv.term;
  const size_t kept = std::exchange(t.captureKept, 0);
  if (t.CaptureState != "ON" || !t.captureFile) return;
  if (kept > 0) {
    // The start of this line went in when the connection dropped.
    if (line.size() <= kept) return;
    line.remove_prefix(kept);
  }
  WriteLine(t.captureFile.get(), line);
  // A log is written as the session goes, so a dropped line or a crash keeps
  // everything received up to it.
  std::fflush(t.captureFile.get());
}

void RecordToggle(Qelvar& qv) {
  TerminalState& t = qv.term;
  if (t.recordActive) {
    StopRecording(qv);
    ReleaseRecordButton(qv);
    return;
  }
  if (qv.screen.SplitLayout()) PressButton(qv, 14, 8, 15);
  if (qv.platform.line.CarrierLost() == 0) {
    std::FILE* f = CreateInCurrentDirectory(qv, kRecordingName);
    if (f == nullptr) {
      ShowMessage(qv, "Cannot create QVRECORD.QVT", 1);
      ReleaseRecordButton(qv);
      return;
    }
    t.recordFile.reset(f);
    t.recordLine.clear();
    t.RecordState = 2;
    t.recordActive = true;
    return;
  }
  // What is wrong with a recording that cannot be played is said as it is:
  // a folder of that name, or a file that cannot be read, is no missing one.
  std::string problem = "QVRECORD.QVT Not Found!";
  const std::string path = qv.platform.host.Resolve(kRecordingName);
  std::error_code error;
  if (qv.platform.host.FileExists(kRecordingName)) {
    errno = 0;
    std::FILE* f = OpenInCurrentDirectory(qv, kRecordingName, "rb");
    if (f != nullptr) {
      t.recordFile.reset(f);
      t.RecordState = 1;
      t.recordActive = true;
      const int first = std::getc(f);
      if (first != EOF) {
        std::ungetc(first, f);
        return;
      }
    }
    if (f == nullptr || std::ferror(f))
      problem = "Unable to read QVRECORD.QVT (" + std::string(std::strerror(errno)) + ")";
  } else if (std::filesystem::is_directory(path, error)) {
    problem = "QVRECORD.QVT is a folder, not a recording";
  }
  ShowMessage(qv, problem, 1);
  StopRecording(qv);
  ReleaseRecordButton(qv);
}

void RecordByte(Qelvar& qv, uint8_t byte) {
  TerminalState& t = qv.term;
  if (t.RecordState != 2 || !t.recordFile) return;
  std::FILE* f = t.recordFile.get();
  if (byte != '\n') {
    t.recordLine += static_cast<char>(byte);
    // An endless line is written in pieces; played back they make the same line.
    if (t.recordLine.size() >= 32767) {
      WriteLine(f, t.recordLine);
      t.recordLine.clear();
    }
    return;
  }
  if (!t.recordLine.empty()) WriteLine(f, t.recordLine);
  WriteLine(f, "\n");
  std::fflush(f);
  t.recordLine.clear();
}

void PlaybackStep(Qelvar& qv) {
  TerminalState& t = qv.term;
  if (t.RecordState != 1 || !t.recordFile) return;
  std::FILE* f = t.recordFile.get();
  // A recorded line ends only at the CR LF the recorder wrote after it; every
  // other byte, a CR the game sent included, is handed to the terminal as it
  // was received. A damaged recording without line ends is read in pieces,
  // which the terminal takes exactly as it would take the whole.
  std::string line;
  int c = 0;
  while (line.size() < 32767 && (c = std::getc(f)) != EOF) {
    if (c == '\r') {
      const int next = std::getc(f);
      if (next == '\n') break;
      if (next != EOF) std::ungetc(next, f);
    }
    line += static_cast<char>(c);
  }
  // Peek: the line just read may have been the last one.
  c = std::getc(f);
  if (c == EOF) {
    RecordToggle(qv);
  } else {
    std::ungetc(c, f);
  }
  TerminalFeed(qv, line);
  // A played-back line meets a key script's <until> as the received one did.
  if (qv.platform.keyboard)
    qv.platform.keyboard->Received(reinterpret_cast<const uint8_t*>(line.data()), line.size());
}

void KeepPartialLine(Qelvar& qv) {
  TerminalState& t = qv.term;
  if (t.CaptureState == "ON" && t.captureFile && t.LineBuffer.size() > t.captureKept) {
    const size_t kept = t.LineBuffer.size();
    CaptureWrite(qv, t.LineBuffer);
    t.captureKept = kept;
  }
  FlushRecordLine(t);
}

void NoteLineDropped(Qelvar& qv) {
  if (!qv.term.lineUp) return;
  qv.term.lineUp = false;
  KeepPartialLine(qv);
}

void EndDroppedLine(Qelvar& qv) {
  TerminalState& t = qv.term;
  if (!t.LineBuffer.empty()) HistoryAdd(qv, t.LineBuffer);
  t.LineBuffer.clear();
  ++t.lineNumber;
  t.captureKept = 0;
}

void CloseCaptureAndRecording(Qelvar& qv) {
  TerminalState& t = qv.term;
  KeepPartialLine(qv);
  t.captureFile.reset();
  t.CaptureState = "OFF";
  t.recordFile.reset();
  t.RecordState = 0;
  t.recordActive = false;
}
