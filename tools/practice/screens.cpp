// Reports: game statistics, ship information, the fighter, mine, planet and
// ship scans, deployments and launches, and the corporate menu.
#include <algorithm>
#include <functional>

#include "session.h"
#include "text.h"

namespace practice {

void Session::GameStats() {
  Line("\x1b[2J\x1b[H         \x1b[1;31mTrade Wars 2002 Game Configuration and Status");
  Line();
  Line("\x1b[32m Initial Turns per day \x1b[1;36m" + std::to_string(world_.turnsPerDay) +
       "\x1b[0;32m, fighters \x1b[1;36m2500\x1b[0;32m, credits \x1b[1;36m100,000\x1b[0;32m, holds "
       "\x1b[1;36m75\x1b[0;32m.");
  Line("\x1b[32m Maximum players \x1b[1;36m200\x1b[0;32m, sectors \x1b[1;36m" + std::to_string(u_.size) +
       "\x1b[0;32m, ports \x1b[1;36m" + std::to_string(u_.ports.size()) + "\x1b[0;32m, planets \x1b[1;36m" +
       std::to_string(u_.planets.size()) + "\x1b[0;32m.");
  Line();
  Line("\x1b[1;33m-=-=-=-  \x1b[0;35mCurrent Stats for " + ClockTime() + " " + GameDate() +
       "\x1b[1;33m -=-=-=-");
  Line();
  long worth = 0;
  int open = 0;
  for (const auto& p : u_.ports) {
    if (p.cls < 1 || p.cls > 8) continue;
    ++open;
    worth += p.credits;
  }
  int citadels = 0;
  for (const auto& p : u_.planets)
    if (p.citadel > 0) ++citadels;
  int percent = u_.planets.empty() ? 0 : citadels * 100 / static_cast<int>(u_.planets.size());
  long fighters = 0, mines = 0;
  for (const auto& s : u_.sectors) {
    fighters += s.alienFighters;
    mines += s.alienMines;
  }
  for (const auto& [sector, list] : world_.deployments)
    for (const auto& d : list) {
      fighters += d.fighters;
      mines += d.armids + d.limpets;
    }
  int traders = 0;
  for (const auto& p : world_.players) traders += p->online;
  // The port count keeps a three-column field, so "open" stays where readers look for it.
  Line("\x1b[1;33m " + PadLeft(std::to_string(std::min(open, 999)), 3) +
       " \x1b[0;32mports are open for business and have a net worth of \x1b[1;33m" + Commas(worth) +
       "\x1b[0;32m.");
  Line("\x1b[1;33m " + std::to_string(u_.planets.size()) +
       " \x1b[0;32mplanets exist in the universe, \x1b[1;33m" + std::to_string(percent) +
       "\x1b[0;32m% have Citadels.");
  Line("\x1b[1;33m " + std::to_string(traders) +
       " \x1b[0;32mTraders (\x1b[35m100% Good\x1b[32m) are active in the game.");
  Line("\x1b[1;33m " + Commas(fighters) + " \x1b[0;32mFighters and \x1b[1;33m" + Commas(mines) +
       " \x1b[0;32mMines are in use throughout the Universe.");
  // Every trader runs a corporation of one.
  Line("\x1b[1;33m " + std::to_string(world_.players.size()) + " \x1b[0;32mCorporations are in business.");
}

void Session::ShipInfo() {
  auto field = [this](const std::string& label, const std::string& value) {
    Line("\x1b[35m" + PadRight(label, 15) + "\x1b[1;33m: \x1b[36m" + value);
  };
  Line("\x1b[1;44m<Info>");
  Line();
  field("Trader Name", me_.name);
  field("Rank and Exp",
        std::to_string(me_.experience) + " points, Alignment=" + std::to_string(me_.alignment));
  field("Ship Name", me_.shipName);
  field("Ship Info", "Merchant Cruiser Ported=0 Kills=0");
  field("Turns to Warp", std::to_string(kTurnsPerWarp));
  field("Current Sector", std::to_string(me_.sector));
  field("Turns left", std::to_string(me_.turns));
  std::string holds = std::to_string(me_.holds) + " -";
  for (int k = 0; k < 3; ++k)
    if (me_.cargo[k]) holds += std::string(" ") + kProductNames[k] + "=" + std::to_string(me_.cargo[k]);
  if (me_.colonists) holds += " Colonists=" + std::to_string(me_.colonists);
  holds += " Empty=" + std::to_string(me_.EmptyHolds());
  field("Total Holds", holds);
  field("Fighters", Commas(me_.fighters));
  field("Shield points", Commas(me_.shields));
  field("Ether Probes", std::to_string(me_.probes));
  field("Photons", std::to_string(me_.photons));
  field("Disruptors", std::to_string(me_.disruptors));
  field("Armid Mines", std::to_string(me_.armids));
  field("Limpet Mines", std::to_string(me_.limpets));
  field("TransWarp", me_.transWarp ? "Yes" : "No");
  field("Planet Scanner", me_.planetScanner ? "Yes" : "No");
  field("Credits", Commas(me_.credits));
}

void Session::FighterScan() {
  Line();
  Line("\x1b[1;33m Deployed  Fighters  Scan");
  Line();
  Line("\x1b[35m Sector    Fighters    Personal/Corp    Mode      Tolls");
  Line("\x1b[35m" + std::string(57, '='));
  long total = 0, tolls = 0;
  for (const auto& [sector, list] : world_.deployments)
    for (const auto& d : list) {
      if (d.owner != me_.id || d.fighters <= 0) continue;
      total += d.fighters;
      tolls += d.tolls;
      // "Personal" begins in column 26 and "Corp" in 28: readers know a
      // deployment by its "rson" or "Corp" in columns 28-31.
      const char* mode = d.mode == 'O' ? "Offensive" : d.mode == 'T' ? "Toll" : "Defensive";
      Line(PadLeft(std::to_string(sector), 6) + PadLeft(Commas(d.fighters), 12) + std::string(7, ' ') +
           (d.corporate ? "  Corp    " : "Personal  ") + PadRight(mode, 10) +
           PadLeft(d.mode == 'T' ? Commas(d.tolls) : "N/A", 10));
    }
  if (total == 0) {
    Line("No fighters deployed");
    return;
  }
  Line(PadLeft(Commas(total), 18) + " Total" + PadLeft(Commas(tolls), 31) + " Total");
}

void Session::MineScan() {
  for (int kind = 0; kind < 2; ++kind) {
    Line();
    Line(kind == 0 ? "\x1b[1;33m  Deployed Armid Mine  Scan" : "\x1b[1;33m     Deployed   Limpet  Scan");
    Line();
    Line("\x1b[35m Sector     Mines      Personal/Corp");
    Line("\x1b[35m=====================================");
    long total = 0;
    for (const auto& [sector, list] : world_.deployments)
      for (const auto& d : list) {
        int n = kind == 0 ? d.armids : d.limpets;
        if (d.owner != me_.id || n <= 0) continue;
        total += n;
        Line(PadLeft(std::to_string(sector), 6) + PadLeft(std::to_string(n), 12) + std::string(7, ' ') +
             "Personal");
      }
    if (total == 0)
      Line("No mines deployed");
    else
      Line(PadLeft(Commas(total), 18) + " Total");
  }
}

void Session::PlanetScan(bool corporate) {
  Line();
  // "Planet Scan" stands in columns 37-47 (personal) or 38-48 (corporate).
  Line(corporate ? PadLeft("Corporate Planet Scan", 48) : PadLeft("Personal Planet Scan", 47));
  Line();
  Line("\x1b[35m Sector  Planet Name           Ore   Org   Equ  Fighters  Citadel");
  Line("\x1b[35m ------  --------------------  ----  ----  ----  --------  -------");
  int count = 0;
  for (const auto& p : u_.planets) {
    if (p.owner != me_.id || p.corporate != corporate) continue;
    ++count;
    // The scanner drops a line's leading blank and then finds the planet's sector
    // in columns 2-5 of a personal line and 1-4 of a corporate one (one column
    // more each with five-digit sectors, which the game prints five wide).
    Line((corporate ? " " : "  ") + PadLeft(std::to_string(p.sector), static_cast<size_t>(SectorWidth(u_))) +
         (corporate ? "   " : "  ") + PadRight(p.name, 20) + PadLeft(std::to_string(p.stock[0]), 6) +
         PadLeft(std::to_string(p.stock[1]), 6) + PadLeft(std::to_string(p.stock[2]), 6) +
         PadLeft(std::to_string(p.fighters), 10) +
         PadLeft(p.citadel ? "Lvl " + std::to_string(p.citadel) : "None", 9));
  }
  if (corporate && count == 0) {
    Line("No Planets are owned by your Corporation.");
    return;
  }
  Line(PadLeft(std::to_string(count) + " planet(s)", 50) + " Total");
}

void Session::ActiveShipScan() {
  Line();
  Line("\x1b[1;44m<Active Ship Scan>");
  Line();
  Line("\x1b[35m Ship  Sect Name                  Fighters Shields Hops Type");
  Line("\x1b[35m----------------------------------------------------------------");
  Line(PadLeft(std::to_string(me_.id), 5) + PadLeft(std::to_string(me_.sector), 6) + " " +
       PadRight(me_.shipName, 20) + PadLeft(std::to_string(me_.fighters), 10) +
       PadLeft(std::to_string(me_.shields), 8) + PadLeft("0", 5) + " Merchant Cruiser");
}

void Session::DeployFighters() {
  Line();
  Line("\x1b[1;44m<Deploy Fighters>");
  Line("\x1b[32mYou have \x1b[1;33m" + Commas(me_.fighters) + "\x1b[0;32m fighters available.");
  AskLine(
      "\x1b[35mHow many fighters do you want defending this sector? ",
      [this](const std::string& text) {
        Line();
        int n = std::clamp(std::atoi(text.c_str()), 0, me_.fighters);
        auto done = [this] {
          Line("\x1b[32mDone. You have \x1b[1;33m" + Commas(me_.fighters) +
               "\x1b[0;32m fighter(s) in close support.");
          MainPrompt();
        };
        if (n <= 0) {
          done();
          return;
        }
        AskKey("\x1b[35mShould these be (C)orporate fighters or (P)ersonal fighters? ",
               [this, n, done](char who) {
                 bool corporate = who == 'c' || who == 'C';
                 Line(corporate ? "Corporate" : "Personal");
                 AskKey("\x1b[35mShould they be (D)efensive, (O)ffensive or Charge a (T)oll ? ",
                        [this, n, corporate, done](char how) {
                          char mode = static_cast<char>(std::toupper(static_cast<unsigned char>(how)));
                          if (mode != 'O' && mode != 'T') mode = 'D';
                          Line(mode == 'O' ? "Offensive" : mode == 'T' ? "Toll" : "Defensive");
                          me_.fighters -= n;
                          Deployment& d = world_.DeploymentOf(me_.sector, me_.id);
                          d.fighters += n;
                          d.corporate = corporate;
                          d.mode = mode;
                          done();
                        });
               });
      },
      6);
}

void Session::DeployMines() {
  Line();
  Line("\x1b[1;44m<Deploy Mines>");
  AskKey("\x1b[35mWhich type of mine, (1) Armid or (2) Limpet? ", [this](char key) {
    if (key != '1' && key != '2') {
      Line();
      MainPrompt();
      return;
    }
    Line(std::string(1, key));
    int& carried = key == '1' ? me_.armids : me_.limpets;
    AskLine(
        "\x1b[35mYou have " + std::to_string(carried) + ". How many mines do you want to deploy? ",
        [this, key, &carried](const std::string& text) {
          Line();
          int n = std::clamp(std::atoi(text.c_str()), 0, carried);
          carried -= n;
          Deployment& d = world_.DeploymentOf(me_.sector, me_.id);
          (key == '1' ? d.armids : d.limpets) += n;
          Line("\x1b[32mDone. You have deployed \x1b[1;33m" + std::to_string(n) + "\x1b[0;32m mine(s).");
          MainPrompt();
        },
        4);
  });
}

// Both launchers ask the same way: none left, or "Do you want to launch one ?",
// then an adjacent sector; `launch` reports what happened there.
void Session::LaunchIntoAdjacent(int& count, const std::string& noneLeft, const std::string& question,
                                 const std::string& sectorPrompt, std::function<void(int)> launch) {
  if (count <= 0) {
    Line("\x1b[1;31m" + noneLeft);
    ComputerPrompt();
    return;
  }
  AskKey("\x1b[35m" + question, [this, &count, sectorPrompt, launch](char key) {
    if (key != 'y' && key != 'Y') {
      Line("No");
      ComputerPrompt();
      return;
    }
    Line("Yes");
    AskSector("\x1b[35m" + sectorPrompt + "\x1b[0m ", [this, &count, launch](const std::string& text) {
      Line();
      int target = std::atoi(text.c_str());
      if (!u_.Adjacent(me_.sector, target)) {
        Line("\x1b[1;31mThat is not an adjacent sector.");
      } else {
        --count;
        launch(target);
      }
      ComputerPrompt();
    });
  });
}

void Session::Photon() {
  LaunchIntoAdjacent(
      me_.photons, "You do not have any Photon Missiles!",
      "You have " + std::to_string(me_.photons) + " Photon Missiles. Do you want to launch one ? ",
      "Enter an adjacent sector to fire into (Enter=Abort)", [this](int target) {
        Line("\x1b[1;33mPhoton Missile launched into sector \x1b[36m" + std::to_string(target) + "\x1b[33m!");
      });
}

void Session::Disruptor() {
  LaunchIntoAdjacent(
      me_.disruptors, "You do not have any Mine Disruptors!",
      "You have " + std::to_string(me_.disruptors) + " Mine Disruptors. Do you want to launch one ? ",
      "Into which adjacent sector (Q=Quit)", [this](int target) {
        int cleared = u_.sectors[target].alienMines;
        u_.sectors[target].alienMines = 0;
        Line("Disruptor launched into sector " + std::to_string(target) + ".");
        Line("\x1b[32mIt clears \x1b[1;33m" + std::to_string(cleared) + "\x1b[0;32m mine(s).");
      });
}

void Session::CorporatePrompt() {
  Line();
  AskKey(Prompt("Corporate command", '?'), [this](char key) {
    char k = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
    if (k == 'Q') {
      Line("Q");
      MainPrompt();
    } else if (k == 'L') {
      Line("L");
      PlanetScan(true);
      CorporatePrompt();
    } else if (k == 'D') {
      Line("D");
      Line("\x1b[32mEvery trader here runs a corporation of one: yours is \x1b[1;36m" + me_.name +
           "'s Company\x1b[0;32m.");
      CorporatePrompt();
    } else if (k == '?') {
      Line("?");
      Line("\x1b[1;33m<D> Display Corps  <L> Corp Planets  <Q> Quit Menu");
      CorporatePrompt();
    }
  });
}

}  // namespace practice
