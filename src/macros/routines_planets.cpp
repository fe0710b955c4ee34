// The planet routines: colonising a planet with Terra's colonists, trading
// between a planet and the port of its sector, and setting a planet's
// military reaction.
#include <algorithm>
#include <array>
#include <string>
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

// Lands through the planet list: the planet number is %10, asked once.
const char* const kLandByList = "{send l}{rt> ?}{send %10}{[D]}";
const char* const kLandStraight = "{send l}{[D]}";

const std::array<const char*, 3> kProducts = {"Fuel Ore", "Organics", "Equipment"};

// Waits for one of `letters` (any case); 0 on ESC or at shut-down.
char AskLetter(Qelvar& qv, std::string_view letters) {
  for (;;) {
    std::string key = WaitKey(qv);
    if (qv.core.shuttingDown || key.empty() || IsEscape(key)) return 0;
    std::string upper = UpperCase(key);
    if (upper.size() == 1 && letters.find(upper[0]) != std::string_view::npos) return upper[0];
  }
}

// Asks which product, keeps its number (" 1".." 3") in variable `slot` and
// returns its index, or -1 when cancelled.
int AskProduct(Qelvar& qv, std::string_view question, int x, std::array<int, 3> letterX, int slot) {
  ClearMessageBar(qv);
  BarText(qv, x, question, 14, 9);
  BarText(qv, letterX[0], "F", 12, 9);
  BarText(qv, letterX[1], "O", 12, 9);
  BarText(qv, letterX[2], "E", 12, 9);
  const char letter = AskLetter(qv, "FOE");
  ClearMessageBar(qv);
  if (letter == 0) return -1;
  const int k = static_cast<int>(std::string_view("FOE").find(letter));
  qv.term.PromptTable[static_cast<size_t>(slot)] = " " + std::to_string(k + 1);
  return k;
}

// The amount the game offers to move, from a question such as "How many
// holds of Fuel Ore do you want to take ([75] empty holds) ? ".
std::optional<int64_t> OfferedAmount(std::string_view line) {
  size_t open = line.find("([");
  if (open == std::string_view::npos) return std::nullopt;
  std::string_view rest = line.substr(open + 2);
  rest = rest.substr(0, rest.find(']'));
  std::string digits;
  for (char c : rest)
    if (c != ',') digits += c;
  return ReadWholeNumber(digits);
}

bool Holds(const std::vector<int>& warps, int sector) {
  return std::find(warps.begin(), warps.end(), sector) != warps.end();
}

// Lands on the planet of the current sector with LandMacro. A sector
// without one ("There isn't a planet in this sector.") ends the landing
// there, at the command prompt, with *why "No planet here"; false and no
// word either when the routine must stop.
bool Land(Qelvar& qv, std::string* why) {
  why->clear();
  const int end = RunUntil(qv, qv.macro.routine.LandMacro, {"planet in this sector"});
  if (end > 0) {
    AwaitPrompt(qv);
    *why = "No planet here";
  }
  return end == 0;
}

}  // namespace

// --- Shared planet operations -----------------------------------------------

bool PlanetCheck(Qelvar& qv) {
  if (Run(qv, "{send d}{%0}")) return false;
  HistoryHit planets = FindInHistory(qv, "Planet", 2);
  HistoryHit sector = FindInHistory(qv, "Sector  :", 2);
  // Only the display just shown counts; a planet line of an earlier sector
  // says nothing about this one.
  if (planets.index == 0 || planets.index < sector.index) return false;
  // A planet line that is the newest line has nothing after it to look at.
  if (planets.index >= qv.term.historyCount) return false;
  return HistoryLine(qv, planets.index + 1).starts_with("      ");
}

bool ChooseLandMacro(Qelvar& qv) {
  std::string& scanner = qv.term.PromptTable[22];
  for (;;) {
    if (scanner == "YES") {
      qv.macro.routine.LandMacro = kLandByList;
      return true;
    }
    if (scanner == "NO ") {
      const bool several = PlanetCheck(qv);
      if (Stopped(qv)) return false;
      qv.macro.routine.LandMacro = several ? kLandByList : kLandStraight;
      return true;
    }
    const char answer = AskYesNo(qv, "Does your ship have a Planet Scanner?  Y/N", 152);
    if (answer == 0) return false;
    scanner = answer == 'Y' ? "YES" : "NO ";
  }
}

std::optional<int64_t> PlanetAmount(std::string_view line, std::string_view product) {
  if (!line.starts_with(product)) return std::nullopt;
  // The fields after the product's name, separated by blanks.
  std::vector<std::string> fields;
  std::string field;
  for (char c : std::string(line.substr(product.size())) + " ") {
    if (c == ' ' || c == '\t') {
      if (!field.empty()) fields.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  // Today's row has six fields and the planet's amount is the fourth; the
  // older row has four and it is the third.
  size_t at;
  if (fields.size() >= 6)
    at = 3;
  else if (fields.size() >= 3)
    at = fields.size() - 2;
  else
    return std::nullopt;
  std::string digits;
  for (char c : fields[at])
    if (c != ',') digits += c;
  if (digits.empty() ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  return ReadWholeNumber(digits);
}

TradeProducts AskTradeProducts(Qelvar& qv) {
  ClearMessageBar(qv);
  BarText(qv, 208, "Sell, Buy, or Trade product", 14, 9);
  BarText(qv, 208, "S", 12, 9);
  BarText(qv, 255, "B", 12, 9);
  BarText(qv, 320, "T", 12, 9);
  const char choice = AskLetter(qv, "SBT");
  ClearMessageBar(qv);
  if (choice == 0) return {};
  TradeProducts result;
  if (choice == 'B' || choice == 'T') {
    int k =
        AskProduct(qv, "Which product to buy?   Fuel Ore    Organics    Equipment", 88, {280, 375, 471}, 12);
    if (k < 0) return {};
    result.product = kProducts[static_cast<size_t>(k)];
  }
  if (choice == 'S' || choice == 'T') {
    int k =
        AskProduct(qv, "Which product to sell?   Fuel Ore    Organics    Equipment", 84, {284, 379, 475}, 13);
    if (k < 0) return {};
    if (choice == 'S') result.product = kProducts[static_cast<size_t>(k)];
  }
  result.choice = choice;
  return result;
}

// --- The routines ------------------------------------------------------------

void ColonizePlanet(Qelvar& qv) {
  auto& vars = qv.term.PromptTable;
  char answer = 0;
  while (answer == 0) {
    vars[10].clear();
    vars[11].clear();
    vars[12].clear();
    if (vars[21] == "YES") {
      answer = AskYesNo(qv, "Do you wish to use Trans-Warp Drive for colonizing?  Y/N", 96);
      if (answer == 0) return;
    } else if (vars[21] == "NO ") {
      answer = 'Z';
    } else {
      const char has = AskYesNo(qv, "Does your ship have a Trans-Warp Drive?  Y/N", 144);
      if (has == 0) return;
      vars[21] = has == 'Y' ? "YES" : "NO ";
    }
  }
  if (Run(qv, "{send d}{%0}")) return;
  const int homeSector = ReadSector(vars[18], qv.cfg.UniverseSize);
  if (homeSector == 0) {
    ShowMessage(qv, "Sector not known yet: show the sector (D) first.", 1);
    return;
  }
  if (homeSector == 1) {
    ShowMessage(qv, "Start from the sector of the planet to colonize.", 1);
    return;
  }
  const std::string home = Trim(vars[18]);
  if (!ChooseLandMacro(qv)) return;

  // A sector next to sector 1 is reached in one warp: the game asks nothing
  // on the way, neither about the Trans-Warp drive nor about the autopilot.
  const std::string toTerra = "{sector 1}{%0}";
  std::string firstLeg, wayBack, tail;
  if (answer == 'Z') {
    firstLeg = "{sector 1}{[Y]}{send e}{%0}";
    wayBack = "{sector " + home + "}{[Y]}{send e}{%0}";
  } else {
    firstLeg = "{sector 1}{ve?}{send n}{[Y]}{send e}{%0}";
    wayBack = answer == 'Y' ? "{sector " + home + "}{ve?}{send y}{age?}{send y}{%0}"
                            : "{sector " + home + "}{ve?}{send n}{[Y]}{send e}{%0}";
  }
  // With the Trans-Warp drive the planet's fuel ore fills the tank for the
  // next jump home.
  tail = answer == 'Y' ? "{send t}{net?}{send n}{[T]}{send t}{nt ?}{send 1}{ds) ?}{send %11}{[D]}{send q}{%0}"
                       : "{send q}{%0}";
  if (Holds(WarpsInHistory(qv, homeSector), 1)) firstLeg = toTerra;
  bool backKnown = false;

  // A leg to `sector`: on the way the autopilot's stops and mined sectors
  // are answered, so neither can stall a run; a game that will not move the
  // ship (no turns left) ends the run before it lands on the wrong planet.
  auto leg = [&](const std::string& macro, int sector) {
    const uint64_t mark = LineMark(qv);
    const int end = RunUntil(qv, macro, {"enough turns left", "have any turns left"}, 24);
    if (end < 0) return false;
    std::string why;
    if (end > 0) {
      AwaitPrompt(qv);
      why = "Out of turns";
    } else if (Arrived(qv, sector, mark, false, &why)) {
      return true;
    }
    if (!why.empty()) ShowMessage(qv, why, 1);
    return false;
  };
  for (;;) {
    if (!leg(firstLeg, 1)) return;
    if (Run(qv, "{send l}{rt> ?}{send 1;}{ave)}{send t}{ds) ?}{send ;}{%0}", 24)) return;
    if (!backKnown) {
      backKnown = true;
      if (Holds(WarpsInHistory(qv, 1), homeSector)) wayBack = "{sector " + home + "}{%0}";
    }
    if (!leg(wayBack, homeSector)) return;
    std::string why;
    if (!Land(qv, &why)) {
      if (!why.empty()) ShowMessage(qv, why, 1);
      return;
    }
    if (Run(qv, "{send s}{net?}{send n}{[L]}{send l}{tion?}{send %12}{rd) ?}{send ;}{D]}" + tail)) return;
  }
}

void PlanetTrader(Qelvar& qv) {
  auto& vars = qv.term.PromptTable;
  RoutineState& r = qv.macro.routine;
  const std::string& line = qv.term.LineBuffer;
  Beep(qv);
  vars[10].clear();
  const TradeProducts trade = AskTradeProducts(qv);
  if (trade.choice == 0) return;
  r.TookProduct = false;
  if (!ChooseLandMacro(qv)) return;

  // The products by number (0 Fuel Ore .. 2 Equipment): %12 the one to buy,
  // %13 the one to sell.
  const int toBuy = static_cast<int>(NumberIn(vars[12])) - 1;
  const int toSell = static_cast<int>(NumberIn(vars[13])) - 1;
  BeginRun(qv, "Planet Trader");
  if (trade.choice == 'S') {
    // The planet's product is sold; nothing is bought.
    const TradePolicy policy{[toSell](int product) { return product == toSell; }, [](int) { return false; }};
    int64_t stock = 0, offered = 0;
    for (;;) {
      if (std::string limit = LimitReached(qv); !limit.empty()) return EndRun(qv, limit);
      std::string why;
      if (!Land(qv, &why)) return EndRun(qv, why);
      HistoryHit row = FindInHistory(qv, trade.product, 2);
      if (row.index > 0)
        if (auto amount = PlanetAmount(HistoryLine(qv, row.index), trade.product)) stock = *amount;
      if (Run(qv, "{send t}{net?}{send n}{[T]}{send t}{nt ?}{send %13}{ds) ?}")) return EndRun(qv, "");
      if (auto amount = OfferedAmount(line)) offered = *amount;
      if (stock > offered) {
        if (Run(qv, "{send ;}{[D]}{send q}{%0}")) return EndRun(qv, "");
      } else {
        qv.macro.AbortKey = "\x1b";
        Run(qv, "{send 0;}{[D]}");
        // Said as the run's end, so that the capture file tells it too.
        return EndRun(qv, "Sorry, this commodity has run low. Aborting macro.");
      }
      CountPass(qv);
      const VisitResult visit = VisitPort(qv, policy, vars[0]);
      if (visit.outcome == Visit::Stopped) return EndRun(qv, "");
      if (visit.outcome == Visit::NothingToTrade)
        return EndRun(qv, "The port does not buy " + trade.product + " now");
      if (std::string why = VisitEnds(qv, visit); !why.empty()) return EndRun(qv, why);
    }
  }

  // B or T: buy the product at the port and leave it on the planet; with T
  // the other product comes off the planet and is sold at the port first.
  for (;;) {
    if (std::string limit = LimitReached(qv); !limit.empty()) return EndRun(qv, limit);
    const bool took = r.TookProduct;
    const TradePolicy policy{[took, toSell](int product) { return took && product == toSell; },
                             [toBuy](int product) { return product == toBuy; }};
    CountPass(qv);
    const VisitResult visit = VisitPort(qv, policy, vars[0]);
    if (visit.outcome == Visit::Stopped) return EndRun(qv, "");
    if (std::string why = VisitEnds(qv, visit); !why.empty()) return EndRun(qv, why);
    if (visit.bought == 0) return EndRun(qv, "The port has no " + trade.product + " to sell now");
    if (std::string why; !Land(qv, &why)) return EndRun(qv, why);
    if (Run(qv, "{send t}{net?}{send n}{[T]}{send l}{nt ?}{send %12}{d) ?}{send ;}{[D]}"))
      return EndRun(qv, "");
    if (trade.choice == 'T') {
      r.TookProduct = true;
      if (Run(qv, "{send t}{net?}{send n}{[T]}{send t}{nt ?}{send %13}{ds) ?}{send ;}{[D]}"))
        return EndRun(qv, "");
    }
    if (Run(qv, "{send q}{%0}")) return EndRun(qv, "");
  }
}

void MaintainPlanet(Qelvar& qv) {
  qv.term.PromptTable[10].clear();
  std::string leave;
  // From the command prompt the routine lands first and blasts off at the
  // end; started on the planet it stays there.
  if (qv.term.PromptContext == 1) {
    if (!ChooseLandMacro(qv)) return;
    std::string why;
    if (!Land(qv, &why)) {
      if (!why.empty()) ShowMessage(qv, why, 1);
      return;
    }
    leave = "{send q}{%0}";
  }
  HistoryHit fighters = FindInHistory(qv, "Fighters", 2);
  if (fighters.index == 0) {
    ShowMessage(qv, "No planet display in sight: nothing done", 1);
    return;
  }
  // The line two after the planet's fighters tells about its citadel.
  const int below = fighters.index + 2;
  bool military = below > qv.term.historyCount;
  if (!military) {
    const std::string& text = HistoryLine(qv, below);
    military = text.find("under") != std::string::npos || Mid(text, 14, 7) == "level 1" ||
               text.starts_with("You have") || text.empty();
  }
  if (military && Run(qv, "{send m}{net?}{send n}{Exit)}{send t;}{] ?}{send ;}{[D]}")) return;
  if (Run(qv, "{send d}{[D]}" + leave)) return;
  ShowMessage(qv, military ? "The planet's military reaction is set" : "The planet needs nothing", 0);
}
