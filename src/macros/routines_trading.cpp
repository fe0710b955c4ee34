// The port routines: trading between two ports or at one, draining a port's
// credits, stealing equipment, and selling, stealing and moving in turn.
#include <string>
#include <utility>

#include "core/qelvar.h"
#include "core/text.h"
#include "macros/macro_runner.h"
#include "macros/routine_steps.h"
#include "macros/routines.h"
#include "ui/keys.h"
#include "ui/screen.h"
#include "ui/sound.h"

namespace {

// Docks, asks to trade and accepts the port's first quantity: the game then
// asks for an offer.
const char* const kDockAndTrade = "{send p}{T] ?}{send t}{]?}{send ;}{] ?}";
// Moves to the sector in %13.
const char* const kMove = "{sector %13}{%0}";

// Asks for the sector to work with until the answer is a sector of the
// universe; an empty answer (or one that reads 0 when zeroEnds) cancels.
// The answer is kept in %12. False when cancelled.
bool AskAdjacentSector(Qelvar& qv, std::string_view question, int x, bool zeroEnds) {
  for (;;) {
    ClearMessageBar(qv);
    std::string answer = Trim(AskSector(qv, question, x));
    ClearMessageBar(qv);
    if (qv.core.shuttingDown || answer.empty()) return false;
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

// The purchase macros of the two ports: built on passes 1 and 2 (at each
// port once), then swapped at every move so each port gets its own.
void NextBuyMacro(Qelvar& qv, int pass, const std::string& built) {
  RoutineState& r = qv.macro.routine;
  if (pass <= 2) {
    r.BuyMacro = built;
    if (pass == 1) r.SavedBuyMacro = built;
  } else {
    std::swap(r.BuyMacro, r.SavedBuyMacro);
  }
}

}  // namespace

void PairedPortTrading(Qelvar& qv) {
  if (!KnowsSectorAndPort(qv)) return;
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
  if (!chosen) return;
  SetSectors(qv);

  for (int pass = 1;; ++pass) {
    std::string built = "{send %17;}{]?}";
    const std::string& cls = vars[19];
    if ((type == 2 && cls == "Class 6" && pass == 1) || (type == 1 && (cls == "Class 4" || cls == "Class 5")))
      built += "{send 0;}{]?}";
    built += "{send ;}{] ?}";
    NextBuyMacro(qv, pass, built);

    Deal deal = RunDeal(qv, kDockAndTrade);
    if (deal == Deal::Stopped) return;
    if (deal == Deal::Asking) {
      MakeOffer(qv, "+");
      deal = RunDeal(qv, qv.macro.routine.BuyMacro);
      if (deal == Deal::Stopped) return;
      if (deal == Deal::Asking) {
        MakeOffer(qv, "-");
        if (Run(qv, "{send %17;}{%0}", 3)) return;
      }
    }
    std::swap(vars[12], vars[13]);
    if (!MoveTo(qv, kMove, vars[13])) return;
  }
}

void SinglePortTrading(Qelvar& qv) {
  const std::string& line = qv.term.LineBuffer;
  const auto& vars = qv.term.PromptTable;
  // Started at a stop of the autopilot: the game comes back to that question
  // when the deal is done, not to the command prompt.
  const bool stopIn = line.starts_with("Stop in");
  Deal deal = RunDeal(qv, "{send p}{T] ?}{send t}{]?}");
  if (deal != Deal::Asking) return;
  if (line.find("sell") != std::string::npos) {
    qv.macro.HaggleSign = "+";
    while (deal == Deal::Asking) {
      deal = RunDeal(qv, "{send ;}{] ?}");
      if (deal != Deal::Asking) break;
      MakeOffer(qv, "+");
      deal = RunDeal(qv, "{send %17;}{]?}");
      if (line.find("buy") != std::string::npos) break;
    }
    if (deal != Deal::Asking) return;
  }
  if (line.find("buy") == std::string::npos) return;
  // The port asks about its products in order; the ones before the last it
  // sells are declined.
  std::string macro;
  const char last = vars[19].empty() ? ' ' : vars[19].back();
  if (last >= '4' && last <= '7') macro += "{send 0;}{]?}";
  if (vars[19] == "Class 7") macro += "{send 0;}{]?}";
  macro += "{send ;}{] ?}";
  if (RunDeal(qv, macro) != Deal::Asking) return;
  MakeOffer(qv, "-");
  Run(qv, stopIn ? "{send %17;}{N]}" : "{send %17;}{%0}", 3);
}

void CreditDrainer(Qelvar& qv) {
  auto& vars = qv.term.PromptTable;
  float& estimate = qv.macro.routine.creditEstimate;
  vars[10].clear();
  if (Run(qv, "{send d}{%0}")) return;
  for (bool first = true;; first = false) {
    if (Run(qv, "{send p}{T] ?}{send r}{use]}{send ;}{lp)}{send r}{uit)}")) return;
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
      return;
    }
    const int64_t taken = NumberIn(vars[10]);
    if (taken < 1) return;
    BustCheck(qv);
    if (Stopped(qv)) return;
    estimate -= static_cast<float>(taken);
    if (estimate < 2000) return;
  }
}

void StealEquipment(Qelvar& qv) {
  auto& vars = qv.term.PromptTable;
  vars[12].clear();
  // At a stop of the autopilot the game comes back to that question, not to
  // the command prompt: both waits for a prompt are for it then.
  const std::string prompt = qv.term.LineBuffer.starts_with("Stop in") ? "{N]}" : "{%0}";
  // %12 is empty, so the player is asked how many holds to steal.
  if (Run(qv, "{send d}" + prompt + "{send p}{T] ?}{send r}{ause]}{send ;}{lp)}" +
                  "{send s}{uit) ?}{send 3}{]}{send %12;}" + prompt))
    return;
  BustCheck(qv);
}

void SellStealMove(Qelvar& qv) {
  if (!KnowsSectorAndPort(qv)) return;
  auto& vars = qv.term.PromptTable;
  Display& d = qv.platform.display;
  const int row = d.CursorRow(), col = d.CursorCol();
  vars[13].clear();
  const bool chosen = AskAdjacentSector(qv, "What adjacent sector do you wish to work with?", 99, true);
  d.Locate(row, col);
  if (!chosen) return;
  SetSectors(qv);

  for (int pass = 1;; ++pass) {
    // After the sale the port's purchases are declined, as many as it sells.
    const std::string& cls = vars[19];
    std::string built;
    if (cls == "Class 8")
      built = "{send %17;}{%0}";
    else if (cls == "Class 4")
      built = "{send %17;}{]?}{send 0;}{]?}{send 0;}{%0}";
    else if (cls == "Class 2" || cls == "Class 3")
      built = "{send %17;}{]?}{send 0;}{%0}";
    else
      built = "{send %17;}{]?}";  // the rest is declined whatever it is
    NextBuyMacro(qv, pass, built);

    Deal deal = RunDeal(qv, kDockAndTrade);
    if (deal == Deal::Stopped) return;
    if (deal == Deal::Asking) {
      MakeOffer(qv, "+");
      deal = RunDeal(qv, qv.macro.routine.BuyMacro);
      if (deal == Deal::Asking) deal = FinishDeal(qv);
      if (deal == Deal::Stopped) return;
    }
    if (Run(qv, "{send p}{T] ?}{send r}{ause]}{send ;}{lp)}{send s}{uit) ?}{send 3}{]}{send ;}{%0}")) return;
    BustCheck(qv);
    if (Stopped(qv)) return;
    std::swap(vars[12], vars[13]);
    if (!MoveTo(qv, kMove, vars[13])) return;
  }
}
