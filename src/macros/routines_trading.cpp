// The port routines: trading between two ports or at one, draining a port's
// credits, stealing equipment, and selling, stealing and moving in turn.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/qelvar.h"
#include "core/text.h"
#include "macros/macro_runner.h"
#include "macros/routine_steps.h"
#include "macros/routines.h"
#include "terminal/terminal.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/sound.h"

namespace {

const char* const kNoPort = "There is no port in this sector!";

// Asks for the sector to work with until the answer is a sector of the
// universe; ESC, an empty answer (or one that reads 0 when zeroEnds)
// cancels. The answer is kept in %12. False when cancelled.
bool AskAdjacentSector(Qelvar& qv, std::string_view question, int x, bool zeroEnds) {
  for (;;) {
    ClearMessageBar(qv);
    bool escaped = false;
    std::string answer = Trim(AskSector(qv, question, x, &escaped));
    ClearMessageBar(qv);
    if (qv.core.shuttingDown || escaped || answer.empty()) return false;
    const int64_t n = NumberIn(answer);
    if (zeroEnds && n == 0 && ReadWholeNumber(answer)) return false;
    if (n >= 1 && n <= qv.cfg.UniverseSize) return true;
  }
}

// %12 the other sector, %13 this one.
void SetSectors(Qelvar& qv) {
  auto& vars = qv.term.PromptTable;
  vars[12] = Trim(vars[12]);
  vars[13] = Trim(vars[18]);
}

// The sector in %12 is a neighbour of this one as far as the warps are
// known (the sector's display, the universe database); otherwise says so.
bool NextToHere(Qelvar& qv) {
  const int here = ReadSector(qv.term.PromptTable[18], qv.cfg.UniverseSize);
  const int there = static_cast<int>(NumberIn(qv.term.PromptTable[12]));
  const std::vector<int> warps = KnownWarps(qv, here);
  if (warps.empty() || std::find(warps.begin(), warps.end(), there) != warps.end()) return true;
  ShowMessage(qv, "Sector " + std::to_string(there) + " is not next to sector " + std::to_string(here), 1);
  return false;
}

// The steps of a robbery after docking, each of which also ends when the
// game comes back to its command prompt (the port's guards keep a thief
// they caught before away, without a [Pause]). 0 when every step's wait
// came; 1 when the prompt came early; -1 when the routine must stop.
int RobberySteps(Qelvar& qv, const std::vector<std::string>& steps) {
  for (const std::string& step : steps) {
    const int end = RunUntil(qv, step, {qv.term.PromptTable[0]});
    if (end != 0) {
      if (end == 1) AwaitPrompt(qv);
      return end;
    }
  }
  return 0;
}

// Docks for a robbery: true at the port's menu; otherwise *why says why not.
bool DockToRob(Qelvar& qv, std::string* why) {
  why->clear();
  if (PortBusted(qv)) {
    *why = "This port busted you before";
    return false;
  }
  const int end = RunUntil(qv, "{send p}{T] ?}", {kNoPort});
  if (end == 1) {
    AwaitPrompt(qv);
    *why = "No port here";
  }
  return end == 0;
}

const char* const kKeptAway = "The port's guards keep you away";

}  // namespace

void PairedPortTrading(Qelvar& qv) {
  if (!AtTradingPort(qv)) return;
  auto& vars = qv.term.PromptTable;
  Display& d = qv.platform.display;
  const int row = d.CursorRow(), col = d.CursorCol();
  Beep(qv);
  ClearMessageBar(qv);
  BarText(qv, 15, "Please specify type of trade: ", 14, 9);
  BarText(qv, 260, "( ) Equip/Org  ( ) Equip/Fuel  ( ) Org/Fuel", 0, 9);
  BarText(qv, 268, "1", 12, 9);
  BarText(qv, 388, "2", 12, 9);
  BarText(qv, 515, "3", 12, 9);
  const std::string key = WaitKey(qv);
  ClearMessageBar(qv);
  if (qv.core.shuttingDown || key.empty() || IsEscape(key)) {
    d.Locate(row, col);
    return;
  }
  const int type = key == "2" ? 2 : key == "3" ? 3 : 1;
  const bool chosen = AskAdjacentSector(qv, "What adjacent sector do you wish to trade with?", 95, false);
  d.Locate(row, col);
  if (!chosen || !NextToHere(qv)) return;
  SetSectors(qv);

  // The two products of the trade (0 Fuel Ore, 1 Organics, 2 Equipment):
  // each port buys one and sells the other; nothing else is traded.
  const std::pair<int, int> pair = type == 1   ? std::pair{2, 1}
                                   : type == 2 ? std::pair{2, 0}
                                               : std::pair{1, 0};
  auto inPair = [pair](int product) { return product == pair.first || product == pair.second; };
  const TradePolicy policy{inPair, inPair};
  BeginRun(qv, "Paired Port Trading");
  // A port with nothing to trade now (the holds already full of what it
  // sells) is passed by; the run ends when the other port has nothing either.
  bool idleBefore = false;
  for (;;) {
    if (std::string limit = LimitReached(qv); !limit.empty()) return EndRun(qv, limit);
    CountPass(qv);
    const VisitResult visit = VisitPort(qv, policy, vars[0]);
    if (visit.outcome == Visit::Stopped) return EndRun(qv, "");
    const bool idle = visit.outcome == Visit::NothingToTrade;
    if (idle && idleBefore)
      return EndRun(qv, "Nothing to trade at sectors " + Trim(vars[12]) + " and " + Trim(vars[13]));
    idleBefore = idle;
    if (std::string why = idle ? std::string() : VisitEnds(qv, visit); !why.empty()) return EndRun(qv, why);
    if (std::string limit = LimitReached(qv); !limit.empty()) return EndRun(qv, limit);
    std::swap(vars[12], vars[13]);
    std::string why;
    if (!MoveTo(qv, vars[13], &why)) return EndRun(qv, why);
  }
}

void SinglePortTrading(Qelvar& qv) {
  // Started at a stop of the autopilot: the game comes back to that question
  // when the deal is done, not to the command prompt.
  const bool stopIn = qv.term.LineBuffer.starts_with("Stop in");
  if (!stopIn && !AtTradingPort(qv)) return;
  // Everything the port buys is sold; of what it sells, the last product
  // (the one a port of its class offers last) is bought.
  const std::string letters = ClassLetters(qv.term.PromptTable[19]);
  const int last = static_cast<int>(letters.rfind('S'));
  const TradePolicy policy{[](int) { return true; }, [last, known = !letters.empty()](
                                                         int product) { return !known || product == last; }};
  BeginRun(qv, "Single Port Trading");
  CountPass(qv);
  const VisitResult visit = VisitPort(qv, policy, stopIn ? "N] ?" : qv.term.PromptTable[0]);
  if (visit.outcome == Visit::Stopped) return EndRun(qv, "");
  std::string why = VisitEnds(qv, visit);
  EndRun(qv, why.empty() ? "Trade done" : why);
}

void CreditDrainer(Qelvar& qv) {
  auto& vars = qv.term.PromptTable;
  float& estimate = qv.macro.routine.creditEstimate;
  vars[10].clear();
  if (Run(qv, "{send d}{%0}")) return;
  int robbed = 0;
  auto end = [&](const std::string& why) {
    ShowMessage(
        qv, why + (robbed ? " (" + std::to_string(robbed) + (robbed == 1 ? " robbery)" : " robberies)") : ""),
        1);
  };
  for (bool first = true;; first = false) {
    std::string why;
    if (!DockToRob(qv, &why)) {
      if (!why.empty()) end(why);
      return;
    }
    const int steps = RobberySteps(qv, {"{send r}{use]}", "{send ;}{lp)}", "{send r}{uit)}"});
    if (steps < 0) return;
    if (steps == 1) return end(kKeptAway);
    if (first) ReadPortCredits(qv);
    if (NumberIn(vars[10]) > estimate) {
      // Less is left than a pass takes: the rest, as the journal now says.
      ReadPortCredits(qv);
      vars[10] = std::to_string(static_cast<int64_t>(estimate)) + ";";
    }
    if (estimate > 1999) {
      // An empty %10 is asked of the player, once.
      if (Run(qv, "{send %10}{%0}")) return;
    } else {
      // Not worth the risk: rob nothing, and that is the end.
      qv.macro.AbortKey = "\x1b";
      Run(qv, "{send 0;}{%0}");
      return end("The port's credits are drained");
    }
    const int64_t taken = NumberIn(vars[10]);
    if (taken < 1) return end("Nothing to rob");
    BustCheck(qv);
    if (PortBusted(qv)) return end("Busted");
    if (Stopped(qv)) return;
    ++robbed;
    estimate -= static_cast<float>(taken);
    if (estimate < 2000) return end("The port's credits are drained");
  }
}

void StealEquipment(Qelvar& qv) {
  auto& vars = qv.term.PromptTable;
  vars[12].clear();
  // At a stop of the autopilot the game comes back to that question, not to
  // the command prompt: both waits for a prompt are for it then.
  const bool stopIn = qv.term.LineBuffer.starts_with("Stop in");
  const std::string prompt = stopIn ? "{N]}" : "{%0}";
  if (Run(qv, "{send d}" + prompt)) return;
  std::string why;
  if (!DockToRob(qv, &why)) {
    if (!why.empty()) ShowMessage(qv, why, 1);
    return;
  }
  const uint64_t mark = LineMark(qv);
  // %12 is empty, so the player is asked how many holds to steal.
  const int steps = RobberySteps(
      qv, {"{send r}{ause]}", "{send ;}{lp)}", "{send s}{uit) ?}", "{send 3}{]}", "{send %12;}" + prompt});
  if (steps < 0) return;
  if (steps == 1) {
    ShowMessage(qv, kKeptAway, 1);
    return;
  }
  BustCheck(qv);
  if (PortBusted(qv)) {
    ShowMessage(qv, "Busted", 1);
    return;
  }
  ShowMessage(qv,
              SaidSince(qv, mark, "Success!")
                  // The runner kept the player's answer with its Enter (";").
                  ? "Stolen: " + Trim(vars[12].substr(0, vars[12].find(';'))) + " holds of Equipment"
                  : "Nothing stolen",
              0);
}

void SellStealMove(Qelvar& qv) {
  if (!AtTradingPort(qv)) return;
  auto& vars = qv.term.PromptTable;
  Display& d = qv.platform.display;
  const int row = d.CursorRow(), col = d.CursorCol();
  vars[13].clear();
  const bool chosen = AskAdjacentSector(qv, "What adjacent sector do you wish to work with?", 99, true);
  d.Locate(row, col);
  if (!chosen || !NextToHere(qv)) return;
  SetSectors(qv);

  // Whatever the port buys is sold; nothing is bought.
  const TradePolicy policy{[](int) { return true; }, [](int) { return false; }};
  BeginRun(qv, "Sell/Steal/Move");
  for (;;) {
    if (std::string limit = LimitReached(qv); !limit.empty()) return EndRun(qv, limit);
    CountPass(qv);
    const VisitResult visit = VisitPort(qv, policy, vars[0]);
    if (visit.outcome == Visit::Stopped) return EndRun(qv, "");
    // A port that buys nothing now may still be robbed.
    if (visit.outcome != Visit::NothingToTrade)
      if (std::string why = VisitEnds(qv, visit); !why.empty()) return EndRun(qv, why);
    std::string why;
    if (!DockToRob(qv, &why)) return EndRun(qv, why);
    const int steps = RobberySteps(
        qv, {"{send r}{ause]}", "{send ;}{lp)}", "{send s}{uit) ?}", "{send 3}{]}", "{send ;}{%0}"});
    if (steps < 0) return EndRun(qv, "");
    if (steps == 1) return EndRun(qv, kKeptAway);
    if (PortBusted(qv)) return EndRun(qv, "Busted");
    if (std::string limit = LimitReached(qv); !limit.empty()) return EndRun(qv, limit);
    std::swap(vars[12], vars[13]);
    if (!MoveTo(qv, vars[13], &why)) return EndRun(qv, why);
  }
}
