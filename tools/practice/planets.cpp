// Planets: landing, the planet and citadel prompts, taking and leaving
// products and colonists, and the planet's military.
#include <algorithm>

#include "session.h"
#include "text.h"

namespace practice {

void Session::LandOnPlanet() {
  const auto& list = u_.sectors[me_.sector].planets;
  Line();
  if (list.empty()) {
    Line("\x1b[1;31mThere isn't a planet in this sector.");
    MainPrompt();
    return;
  }
  // Runs the landing for a planet number, either at once or later from the list's answer. It
  // captures only this, so the copy kept by the question below stays usable after LandOnPlanet has
  // returned. Planet numbers start at 1, hence the index id - 1.
  auto land = [this](int id) {
    Planet& planet = u_.planets[id - 1];
    Line();
    Line("\x1b[1;33mLanding sequence engaged...");
    // Landing on an unowned planet claims it. Planet 1 is left out and so never gets an owner
    // here, and a planet that has an owner keeps it.
    if (planet.id != 1 && planet.owner == 0) {
      planet.owner = me_.id;
      Line("\x1b[32mYou claim this planet for yourself.");
    }
    if (planet.id == 1) {
      // Terra only hands out colonists.
      Line();
      Line("\x1b[1;32mWelcome to Terra, the home of mankind.");
      Line("\x1b[32mThere are \x1b[1;33m" + Commas(planet.colonists[0] + 30000) +
           "\x1b[0;32m colonists ready to leave.");
      // Every key other than T counts as leaving and is echoed as Q.
      AskKey("\x1b[35mDo you wish to (T)ake colonists or (Q) to leave)\x1b[0m ", [this](char key) {
        if (key == 't' || key == 'T') {
          Line("T");
          int most = me_.EmptyHolds();
          AskLine(
              "\x1b[35mHow many groups of Colonists do you want to take ([\x1b[1;33m" + std::to_string(most) +
                  "\x1b[0;35m] empty holds) ? ",
              [this, most](const std::string& text) {
                Line();
                // Enter alone takes the full number, and anything else is forced into 0 to most:
                // with 20 empty holds, "999" gives 20 and "-5" or "abc" gives 0. Only the ship's
                // count changes; Terra's own figure is not reduced.
                int n = text.empty() ? most : std::clamp(std::atoi(text.c_str()), 0, most);
                me_.colonists += n;
                Line("\x1b[32mThe colonists file aboard.");
                MainPrompt();
              },
              6);
          return;
        }
        Line("Q");
        MainPrompt();
      });
      return;
    }
    PlanetDisplay(planet);
    PlanetPrompt(planet);
  };
  // With one planet and no scanner the ship lands at once; Terra's sector
  // always shows the list.
  if (list.size() == 1 && !me_.planetScanner && me_.sector != 1) {
    land(list[0]);
    return;
  }
  Line("\x1b[32mRegistry# and Planet Name                   Owned by");
  for (int id : list) {
    const Planet& p = u_.planets[id - 1];
    Line("\x1b[35m   <\x1b[1;33m" + PadLeft(std::to_string(id), 3) + "\x1b[0;35m> \x1b[1;36m" +
         PadRight(p.name, 30) + "\x1b[0;32m " +
         (p.owner ? "Trader " + std::to_string(p.owner) : "Unclaimed"));
  }
  Line();
  AskLine(
      "\x1b[35mLand on which planet <Q to abort> ? ",
      [this, land](const std::string& text) {
        Line();
        // Q reads as 0, as does any text that is not a number. Numbers start at 1, so 0 is never
        // found in the list and ends at the main prompt like a wrong number.
        int id = std::atoi(text.c_str());
        // The sector's planets are looked up again because this runs later, when the answer comes
        // in. The check also keeps land from indexing u_.planets with a number the player made up.
        const auto& here = u_.sectors[me_.sector].planets;
        if (std::find(here.begin(), here.end(), id) == here.end()) {
          Line("\x1b[1;31mThat planet is not in this sector.");
          MainPrompt();
          return;
        }
        land(id);
      },
      5);
}

namespace {

// Returns fixed strings, so the pointer stays valid for good. A letter without a case of its own
// gives "Unknown".
const char* PlanetKind(char type) {
  switch (type) {
    case 'M':
      return "Earth Type";
    case 'K':
      return "Desert Wasteland";
    case 'L':
      return "Mountainous";
    case 'O':
      return "Oceanic";
    case 'H':
      return "Volcanic";
    case 'U':
      return "Gaseous";
    case 'C':
      return "Glacial/Ice";
    default:
      return "Unknown";
  }
}

// The planet table: the item, then six figures right-justified in columns
// of 11 characters.
std::string PlanetRow(const std::string& item, const std::vector<std::string>& cells) {
  // A full row is 9 + 6 * 11 = 75 characters wide. Callers put the colour codes in front of the
  // finished row, because codes inside a cell would count towards its padding and shift the
  // columns.
  std::string row = PadRight(item, 9);
  for (const auto& cell : cells) row += PadLeft(cell, 11);
  return row;
}

}  // namespace

// Only prints: the planet is const, and the daily figures are worked out for display without being
// added to the stock.
void Session::PlanetDisplay(const Planet& p) {
  // How many colonists (in thousands) make one unit a day, and what a planet holds at most.
  static const int kToBuild[4] = {3, 5, 10, 63};
  static const long kMaximum[4] = {200000, 200000, 100000, 1000000};
  // Gives the player's name when the number falls within the player list, and "Trader N" for other
  // numbers. Zero means no one and is sorted out by the callers below before they ask.
  auto owner = [this](int id) {
    return id >= 1 && id <= static_cast<int>(world_.players.size())
               ? world_.players[id - 1]->name
               : std::string("Trader ") + std::to_string(id);
  };
  Line();
  Line("\x1b[32mPlanet \x1b[1;33m#" + std::to_string(p.id) + "\x1b[0;32m in sector \x1b[1;33m" +
       std::to_string(p.sector) + "\x1b[0;32m: \x1b[1;36m" + p.name);
  Line("\x1b[32mClass \x1b[1;36m" + std::string(1, p.type) + "\x1b[0;32m, " + PlanetKind(p.type));
  Line("\x1b[32mCreated by: \x1b[1;36m" + (p.creator ? owner(p.creator) : std::string("Unknown")));
  Line("\x1b[32mClaimed by: \x1b[1;36m" + (p.owner ? owner(p.owner) : std::string("Nobody")));
  Line();
  Line("\x1b[35m" + PlanetRow("  Item", {"Colonists", "Colonists", "Daily", "Planet", "Ship", "Planet"}));
  Line("\x1b[35m" + PlanetRow("", {"(1000s)", "2 Build 1", "Product", "Amount", "Amount", "Maximum"}));
  Line("\x1b[35m" + PlanetRow(" -------", std::vector<std::string>(6, "---------")));
  // The first three entries of both tables belong to the products, in the order of kProductNames;
  // the fourth is for fighters. The division drops the remainder, so 14 groups at 5 to build 1
  // show a daily product of 2.
  for (int k = 0; k < 3; ++k) {
    Line("\x1b[1;36m" + PlanetRow(kProductNames[k], {Commas(p.colonists[k]), std::to_string(kToBuild[k]),
                                                     Commas(p.colonists[k] / kToBuild[k]), Commas(p.stock[k]),
                                                     Commas(me_.cargo[k]), Commas(kMaximum[k])}));
  }
  // Fighters have no workers of their own; they're reckoned from all three groups together. With
  // 1000, 500 and 390 colonists the sum is 1890, and 1890 / 63 gives 30 a day.
  int colonists = p.colonists[0] + p.colonists[1] + p.colonists[2];
  Line("\x1b[1;36m" +
       PlanetRow("Fighters", {"N/A", std::to_string(kToBuild[3]), Commas(colonists / kToBuild[3]),
                              Commas(p.fighters), Commas(me_.fighters), Commas(kMaximum[3])}));
  if (p.citadel > 0) {
    Line();
    Line("\x1b[32mPlanet has a level \x1b[1;33m" + std::to_string(p.citadel) +
         "\x1b[0;32m Citadel, treasury contains \x1b[1;33m" + Commas(p.treasury) + "\x1b[0;32m credits.");
  }
}

// Each command that finishes calls this again to set up the next key. The handlers hold the planet
// by reference from one answer to the next, so its element in u_.planets must not move or be
// removed while a question is open.
void Session::PlanetPrompt(Planet& planet) {
  Line();
  AskKey("\x1b[35mPlanet command \x1b[1;33m(?=help) \x1b[0;35m[D] ? ", [this, &planet](char key) {
    char k = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
    switch (k) {
      case 'D':
      // Enter stands for the default shown in brackets and is echoed as D.
      case '\r':
        Line("D");
        PlanetDisplay(planet);
        PlanetPrompt(planet);
        return;
      case 'T':
        Line("T");
        TakeOrLeave(planet, true);
        return;
      case 'S':
        Line("S");
        TakeOrLeave(planet, false);
        return;
      case 'A': {
        Line("A");
        for (int k2 = 0; k2 < 3; ++k2) {
          // Takes the products in table order, as much as fits: a stock of 40 with 25 empty holds
          // moves 25 and leaves 15. EmptyHolds is called afresh for each product because the cargo
          // has changed since the last one.
          int n = std::min(planet.stock[k2], me_.EmptyHolds());
          planet.stock[k2] -= n;
          me_.cargo[k2] += n;
        }
        Line("\x1b[32mYou take what your holds can carry.");
        PlanetPrompt(planet);
        return;
      }
      case 'M':
        Line("M");
        AskKey("\x1b[35mDo you wish to display the planet? ", [this, &planet](char answer) {
          Line(answer == 'y' || answer == 'Y' ? "Yes" : "No");
          if (answer == 'y' || answer == 'Y') PlanetDisplay(planet);
          AskKey("\x1b[35mMilitary reaction: <D>efensive <O>ffensive <T>oll (Q=Exit) ",
                 [this, &planet](char mode) {
                   char m = static_cast<char>(std::toupper(static_cast<unsigned char>(mode)));
                   Line(std::string(1, m));
                   // Any key besides the three modes, Q and Enter among them, drops the dialogue
                   // and returns to the planet prompt.
                   if (m != 'D' && m != 'O' && m != 'T') {
                     PlanetPrompt(planet);
                     return;
                   }
                   AskLine(
                       "\x1b[35mHow many fighters are to answer intruders [" +
                           std::to_string(planet.fighters) + "] ? ",
                       [this, &planet](const std::string&) {
                         Line();
                         Line("\x1b[32mPlanetary defences set.");
                         PlanetPrompt(planet);
                       },
                       6);
                 });
        });
        return;
      case 'C':
        Line("C");
        // A level of 0 or less means there is no citadel. PlanetDisplay uses the same limit when
        // it decides whether to mention one.
        if (planet.citadel <= 0) {
          Line("\x1b[1;31mThere is no Citadel on this planet.");
          PlanetPrompt(planet);
          return;
        }
        Line();
        Line("\x1b[1;44m<Enter Citadel>");
        CitadelPrompt(planet);
        return;
      case 'Q':
        Line("Q");
        Line();
        Line("\x1b[1;33mBlasting off from \x1b[36m" + planet.name + "\x1b[33m.");
        MainPrompt();
        return;
      case '?':
        Line("?");
        Line(
            "\x1b[1;33m<D> Display  <T> Take/Leave Products  <S> Colonists  <A> Take All  <M> Military  <C> "
            "Citadel  <Q> Leave");
        PlanetPrompt(planet);
        return;
      // An unknown key prints nothing and sets up no new prompt, so the line on the screen stays
      // as it was.
      default:
        return;
    }
  });
}

// Moves products, or colonists when products is false, through a chain of questions: display,
// direction, kind, amount. Each handler passes its answers on by value, and nothing changes hands
// until the last one. Giving up on the way leads back to PlanetPrompt.
void Session::TakeOrLeave(Planet& planet, bool products) {
  AskKey("\x1b[35mDo you wish to display the planet? ", [this, &planet, products](char answer) {
    bool show = answer == 'y' || answer == 'Y';
    Line(show ? "Yes" : "No");
    if (show) PlanetDisplay(planet);
    std::string question =
        products ? "\x1b[35m(T)ake or (L)eave Product? [T] " : "\x1b[35m(L)eave or (T)ake Colonists? [L] ";
    AskKey(question, [this, &planet, products](char choice) {
      char c = static_cast<char>(std::toupper(static_cast<unsigned char>(choice)));
      // Enter picks the default in the question's brackets, which differs by kind: take for
      // products, leave for colonists. With products false, Enter makes take false and "Leave" is
      // echoed.
      bool take = c == 'T' || (c == '\r' && products);
      if (c != 'T' && c != 'L' && c != '\r') {
        Line();
        PlanetPrompt(planet);
        return;
      }
      Line(take ? "Take" : "Leave");
      // Asks for the number and makes the transfer; product is an index from 0 to 2. The handlers
      // below keep a copy of this lambda, since they run after the current one has returned.
      auto amount = [this, &planet, products, take](int product) {
        int most;
        std::string what, tail;
        if (products) {
          // Taking is limited by the planet's supply and by the room aboard, so 100 in stock with
          // 40 empty holds offers 40. Leaving is limited by what the ship carries.
          most = take ? std::min(planet.stock[product], me_.EmptyHolds()) : me_.cargo[product];
          what = "holds of " + std::string(kProductNames[product]);
        } else {
          // The ship carries colonists as one number, while the planet splits them into three
          // groups. The group chosen therefore matters on the planet's side alone.
          most = take ? std::min(planet.colonists[product], me_.EmptyHolds()) : me_.colonists;
          what = "groups of Colonists";
        }
        tail = take ? "] empty holds) ? " : "] on board) ? ";
        AskLine(
            "\x1b[35mHow many " + what + " do you want to " + (take ? "take" : "leave") + " ([\x1b[1;33m" +
                std::to_string(most) + "\x1b[0;35m" + tail,
            [this, &planet, products, take, product, most](const std::string& text) {
              Line();
              // Enter means the whole amount offered. Holding the number between 0 and most keeps
              // a negative entry from reversing the transfer.
              int n = text.empty() ? most : std::clamp(std::atoi(text.c_str()), 0, most);
              // The two references pick the counters once, so the same sums serve all four cases.
              // What one side loses the other gains: 100 on the planet and 5 aboard become 60 and
              // 45 after taking 40. Both branches must stay plain int variables, or the references
              // can't bind to them.
              int& onPlanet = products ? planet.stock[product] : planet.colonists[product];
              int& onShip = products ? me_.cargo[product] : me_.colonists;
              if (take) {
                onPlanet -= n;
                onShip += n;
              } else {
                onPlanet += n;
                onShip -= n;
              }
              Line("\x1b[32mDone. The planet now has \x1b[1;33m" + std::to_string(onPlanet) + "\x1b[0;32m " +
                   (products ? kProductNames[product] : "colonists") + ".");
              PlanetPrompt(planet);
            },
            6);
      };
      std::string which =
          products ? "\x1b[35mWhich product (1=Fuel Ore 2=Organics 3=Equipment) do you want ? "
                   : "\x1b[35m(1=Fuel Ore 2=Organics 3=Equipment) Put them to work in which production? ";
      if (products) {
        // A product is chosen with a single key, and subtracting '1' turns '1' to '3' into the
        // index 0 to 2. Any other key returns to the planet prompt.
        AskKey(which, [this, &planet, amount](char digit) {
          if (digit < '1' || digit > '3') {
            Line();
            PlanetPrompt(planet);
            return;
          }
          Line(std::string(1, digit));
          amount(digit - '1');
        });
      } else {
        AskLine(
            which,
            [this, &planet, amount](const std::string& text) {
              Line();
              // Colonists are assigned by a typed line instead, so the digit arrives as text.
              // Empty or non-numeric text reads as 0 and falls out at the range check before it
              // can become an index.
              int n = std::atoi(text.c_str());
              if (n < 1 || n > 3) {
                PlanetPrompt(planet);
                return;
              }
              amount(n - 1);
            },
            3);
      }
    });
  });
}

// Leaving the citadel leads back to the planet prompt, not to space. D and S give the same sector
// display, and keys without a branch, Enter included, do nothing and leave the prompt standing.
void Session::CitadelPrompt(Planet& planet) {
  Line();
  AskKey("\x1b[35mCitadel command \x1b[1;33m(?=help)\x1b[0;35m ", [this, &planet](char key) {
    char k = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
    if (k == 'Q') {
      Line("Q");
      PlanetPrompt(planet);
    } else if (k == 'D' || k == 'S') {
      Line(std::string(1, k));
      SectorDisplay(me_.sector);
      CitadelPrompt(planet);
    } else if (k == '?') {
      Line("?");
      Line("\x1b[1;33m<D> Who's Here  <S> Scan Sector  <Q> Leave Citadel");
      CitadelPrompt(planet);
    }
  });
}

}  // namespace practice
