// The ship's computer and the StarDock: launching mine disruptors, firing a
// photon missile, buying the Underground's password and going in, and
// lowering the ship's alignment with words at the tavern.
#include <optional>
#include <string>
#include <vector>

#include "core/qelvar.h"
#include "core/text.h"
#include "macros/macro_runner.h"
#include "macros/routine_steps.h"
#include "macros/routines.h"
#include "terminal/terminal.h"
#include "ui/screen.h"

namespace {

// A count typed on the message bar: the question at x, at most `digits`
// characters at row 43, `column`. 0 for an empty answer or ESC; -1 for one
// that is no count from 1 up to the most the field can hold (said on the bar).
int AskCount(Qelvar& qv, std::string_view question, int x, int digits, int column, int clearFromX) {
  Display& d = qv.platform.display;
  const int row = d.CursorRow(), col = d.CursorCol();
  ClearMessageBar(qv);
  BarText(qv, x, question, 14, 9);
  bool escaped = false;
  const std::string answer = Trim(EditField(qv, digits, 43, column, 137, clearFromX, false, &escaped));
  ClearMessageBar(qv);
  d.Locate(row, col);
  if (qv.core.shuttingDown || escaped || answer.empty()) return 0;
  const int most = digits >= 3 ? 999 : 99;
  const std::optional<int64_t> n = ReadWholeNumber(answer);
  if (!n || *n < 1 || *n > most) {
    ShowMessage(qv, "A number from 1 to " + std::to_string(most) + ", please.", 1);
    return -1;
  }
  return static_cast<int>(*n);
}

// Text the routine prints into the terminal window itself (the game's text
// is not drawn meanwhile), ending its line as the terminal would.
void PrintLine(Qelvar& qv, std::string_view text, int colourValue) {
  Display& d = qv.platform.display;
  const int bottom = qv.screen.TerminalBottomRow;
  int row = std::min(d.CursorRow(), bottom);
  d.Locate(row, std::max(d.CursorCol(), 1));
  if (!text.empty()) d.Print(std::string(Left(text, 80)), colourValue);
  if (row >= bottom)
    ScrollTextWindow(qv, 1, 1, bottom, 80, 1, false);
  else
    ++row;
  d.Locate(row, 1);
  // Lines the game sends while they are not drawn put the cursor back here.
  qv.term.lastRow = row;
  qv.term.lastCol = 1;
}

// A launcher's question of the ship's computer ("Do you want to launch one
// ?"), asked with `macro`. The game's "You do not have any ..." instead
// means none are left: false, with *why saying so. (The computer's prompt
// alone says nothing: a message the game writes over it shows it again.)
// False and no word either when the routine must stop.
bool LauncherAsks(Qelvar& qv, const std::string& macro, const std::string& noneLeft, std::string* why) {
  const int end = RunUntil(qv, macro, {"do not have any", "don't have any"});
  if (end > 0) {
    *why = noneLeft;
    // The rest of the game's words, up to the computer's prompt.
    AwaitPrompt(qv, qv.term.PromptTable[9]);
  }
  return end == 0;
}

// The game refused the sector a launch was aimed at, since `mark`: it is
// not next to the ship's. Says so in *why.
bool NotNextToHere(const Qelvar& qv, uint64_t mark, const std::string& sector, std::string* why) {
  if (!SaidSince(qv, mark, "not an adjacent sector")) return false;
  *why = "Sector " + sector + " is not next to sector " + Trim(qv.term.PromptTable[18]);
  return true;
}

// A sector the runner asked of the player ("246;") as the player named it.
std::string TypedSector(const std::string& answer) { return Trim(answer.substr(0, answer.find(';'))); }

}  // namespace

void LaunchDisruptors(Qelvar& qv) {
  const int count = AskCount(qv, "Mine Disruptors ready, Captain. How many to launch?", 75, 2, 64, 498);
  if (count <= 0) return;
  bool inComputer = false;
  int launched = 0;
  // Why the launches ended before the count: none left, a sector the game refused.
  std::string why;
  for (int launch = 1; launch <= count; ++launch) {
    // Into the computer once; %10 is emptied so that the target sector is
    // asked on the first launch only.
    if (launch == 1) {
      const bool stopped = Run(qv, "{send c}{%9}{set %10}");
      inComputer = qv.macro.sentAny;
      if (stopped) break;
    }
    const uint64_t mark = LineMark(qv);
    if (!LauncherAsks(qv, "{send w}{one ?}", "No Mine Disruptors left", &why)) break;
    if (Run(qv, "{send Y}{uit)}{sector %10}{%9}")) break;
    if (NotNextToHere(qv, mark, TypedSector(qv.term.PromptTable[10]), &why)) break;
    ++launched;
  }
  // Out of the computer, when the routine went in; after ESC only the "q" goes.
  if (inComputer && !qv.macro.lineDropped) Run(qv, "{send q}{%0}");
  if (Stopped(qv)) return;
  const std::string done = std::to_string(launched) + (launched == 1 ? " disruptor" : " disruptors") +
                           " launched into sector " + TypedSector(qv.term.PromptTable[10]);
  if (why.empty())
    ShowMessage(qv, done, 0);
  else
    ShowMessage(qv, Left(why + ": " + done, 79), 1);
}

void FirePhoton(Qelvar& qv) {
  // %15 is emptied first: the runner asks for the target sector, and the
  // same sector is then entered to move there.
  if (Run(qv, "{set %15}{send c}{%9}")) return;
  const uint64_t mark = LineMark(qv);
  std::string why;
  if (LauncherAsks(qv, "{send p}{one ?}", "No Photon Missiles left", &why)) {
    if (Run(qv, "{send y}{t)}{sector %15}{%9}")) return;
    NotNextToHere(qv, mark, TypedSector(qv.term.PromptTable[15]), &why);
  } else if (why.empty()) {
    return;
  }
  // A missile that did not go leaves the ship where it is.
  if (!why.empty()) {
    if (!Run(qv, "{send q}{%0}")) ShowMessage(qv, why, 1);
    return;
  }
  // The move there makes %15 the last move ("245 > 246"): the target is
  // kept as the player named it.
  const std::string target = TypedSector(qv.term.PromptTable[15]);
  if (Run(qv, "{send q}{%0}{sector %15}{%0}")) return;
  ShowMessage(qv, "Photon fired into sector " + target, 0);
}

void UnlockUnderground(Qelvar& qv) {
  auto& vars = qv.term.PromptTable;
  RoutineState& r = qv.macro.routine;
  const std::string quote = "\"";
  // Only what the grimy trader says on this visit counts: an older
  // password further up History is no longer the day's.
  const uint64_t visit = LineMark(qv);
  // The grimy trader at the tavern sells the day's password.
  if (Run(qv, "{send T}{?) ?}{send t}{>}{send Underground;}{it?" + quote + "}" + "{send Y}{in?" + quote +
                  "}{send Y}{ay?}"))
    return;
  // Only a ">" at the start of a line is his prompt.
  if (Run(qv, "{send Y}{>}", 1)) return;
  if (std::optional<std::string> said = LineSince(qv, visit, "today")) {
    // "The password for today is: WORD." gives WORD.
    std::string word = Mid(*said, InStr(*said, "today") + 10);
    if (!word.empty()) word.pop_back();
    r.undergroundPassword = word;
  }
  // Without a password in sight the one found last time is tried (and when
  // there is none, the runner asks the player for it).
  vars[14] = r.undergroundPassword;
  if (Run(qv, "{send ;}{?) ?}{send q}{lp)}{send u}{eply :}{send %14;}{ord?}" + std::string("{send y}{?") +
                  quote + " >}"))
    return;
  // A new password for the next visitors: 35 characters of codes 35 to 64.
  std::string fresh;
  for (int i = 0; i < 35; ++i)
    fresh += static_cast<char>(static_cast<int>(qv.platform.clock.Random() * 30) + 35);
  vars[14] = fresh + "    '";
  if (Run(qv, "{send %14;}{(?)}{send ?}{(?)}")) return;
  ShowMessage(qv, "In the Underground; a new password left behind", 0);
}

void LowerAlignment(Qelvar& qv) {
  const int passes = AskCount(qv, "Lower alignment how many points?", 143, 3, 54, 410);
  if (passes <= 0) return;
  Display& d = qv.platform.display;
  const int row = d.CursorRow(), col = d.CursorCol();
  TerminalState& t = qv.term;
  // The tavern talk is not shown and not recorded; the counter is.
  t.WatchMode = 5;
  const int recordState = t.RecordState;
  if (recordState == 2) t.RecordState = 0;
  bool stopped = Run(qv, "{send t}{?) ?}");
  const bool inTavern = qv.macro.sentAny;
  int counter = 0;
  for (int pass = 1; pass <= passes && !stopped; ++pass) {
    stopped = Run(qv, "{send t}{>}{send shit;}{>}{send ;}{) ?}");
    --counter;
    if (pass < passes) PrintLine(qv, std::to_string(counter), 12);
  }
  // Back to the StarDock, when the routine went into the tavern and the game
  // stands at its prompt: an ESC in the middle of a talk leaves the "q" out
  // of the grimy trader's line. After ESC only the "q" goes.
  const bool atTavernPrompt = t.LineBuffer.ends_with(") ? ") || t.LineBuffer.ends_with(") ?");
  if (inTavern && atTavernPrompt && !qv.macro.lineDropped) Run(qv, "{send q}{p)}");
  t.WatchMode = 0;
  t.RecordState = recordState;
  PrintLine(qv, "    ", 12);
  d.Locate(row, col);
  if (qv.core.shuttingDown || Stopped(qv)) return;
  ShowMessage(qv, "All done", 0);
}
