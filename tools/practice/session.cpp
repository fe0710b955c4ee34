#include "session.h"

#include <algorithm>

#include "text.h"

namespace practice {

Player& World::NewPlayer() {
  auto fresh = [this](int id) {
    auto p = std::make_unique<Player>();
    p->id = id;
    p->name = "Trader " + std::to_string(id);
    p->shipName = "Practice " + std::to_string(id);
    p->explored = knownAtStart;
    p->explored.resize(universe.size + 1, false);
    p->busted.assign(universe.size + 1, false);
    p->turns = turnsPerDay;
    p->explored[1] = true;
    return p;
  };
  // A long-running game hands abandoned ships to newcomers rather than
  // keeping every caller's ship for ever.
  if (players.size() >= kMaxPlayers) {
    for (auto& old : players) {
      if (old->online) continue;
      inbox.erase(old->id);
      old = fresh(old->id);
      return *old;
    }
  }
  players.push_back(fresh(static_cast<int>(players.size()) + 1));
  return *players.back();
}

Deployment& World::DeploymentOf(int sector, int owner) {
  auto& list = deployments[sector];
  for (auto& d : list)
    if (d.owner == owner) return d;
  list.push_back(Deployment{});
  list.back().owner = owner;
  return list.back();
}

void World::Notify(int playerId, const std::string& text) {
  if (playerId < 1 || playerId > static_cast<int>(players.size()) || !players[playerId - 1]->online) return;
  std::string& box = inbox[playerId];
  if (box.size() < 16384) box += text;  // a player who never reads gets no more
}

Session::Session(World& world, Player& player)
    : world_(world),
      u_(world.universe),
      me_(player),
      rng_(world.seed * 1000003 + static_cast<uint64_t>(player.id) * 7919 + 17),
      events_(world.seed * 7919 + static_cast<uint64_t>(player.id) * 1000003 + 5) {
  promptsToMessage_ = events_.Between(3, 12);
  // Nothing is shown until the player's first Enter, as a door game waits
  // for the caller to press a key after the board hands the line over.
  AskKey("", [this](char key) {
    if (key == '\r') {
      started_ = true;
      Line();
      Line("\x1b[1;33mWelcome to the practice game, \x1b[36m" + me_.name + "\x1b[33m.");
      Line();
      Line("\x1b[33mYou have \x1b[1m" + std::to_string(me_.turns) + " \x1b[0;33mturns this Stardate.");
      Line("\x1b[32mThe StarDock is in sector \x1b[1;33m" + std::to_string(u_.stardock) + "\x1b[0;32m.");
      SectorDisplay(me_.sector);
      MainPrompt();
    } else {
      AskKey("", keyHandler_);
    }
  });
}

void Session::Line(const std::string& text) { out_ += text + kEol; }

void Session::AskKey(const std::string& prompt, KeyHandler handler) {
  out_ += prompt;
  prompt_ = prompt;
  interrupted_ = false;
  openPrompt_ = false;
  lineMode_ = false;
  keyHandler_ = std::move(handler);
}

void Session::AskLine(const std::string& prompt, LineHandler handler, size_t maxLen) {
  out_ += prompt;
  prompt_ = prompt;
  interrupted_ = false;
  openPrompt_ = false;
  lineMode_ = true;
  line_.clear();
  lineMax_ = maxLen;
  sectorEntry_ = false;
  lineHandler_ = std::move(handler);
}

void Session::AskSector(const std::string& prompt, LineHandler handler) {
  AskLine(prompt, std::move(handler), std::to_string(u_.size).size());
  sectorEntry_ = true;
}

void Session::Input(uint8_t byte) {
  if (closing_ || dropped_) return;
  // Ctrl-D drops the line at once, wherever the player is: tests of
  // reconnecting need a game that goes away in mid-session.
  if (byte == 4) {
    dropped_ = true;
    return;
  }
  // Enter arrives as CR LF or CR NUL from telnet clients, CR alone from some.
  if (byte == '\n' || byte == 0) {
    if (lastWasCr_) {
      lastWasCr_ = false;
      return;
    }
    if (byte == 0) return;
    byte = '\r';
  } else {
    lastWasCr_ = byte == '\r';
  }
  if (!lineMode_) {
    // Menus take one key; blanks are passed over, so a number typed with its
    // leading blank ("{send %12}" of " 1") still picks its item.
    if (byte == ' ' || byte == 8 || byte == 127 || byte == 27 || (byte < 32 && byte != '\r')) return;
    KeyHandler handler = keyHandler_;  // the handler may install another
    if (handler) handler(static_cast<char>(byte));
    return;
  }
  auto finish = [this] {
    std::string text = line_;
    line_.clear();
    lineMode_ = false;
    LineHandler handler = lineHandler_;
    if (handler) handler(text);
  };
  if (byte == '\r') {
    finish();
    return;
  }
  if (byte == 8 || byte == 127) {
    if (!line_.empty()) {
      line_.pop_back();
      out_ += "\b \b";
    }
    return;
  }
  if (byte < 32 || line_.size() >= lineMax_) return;
  if (sectorEntry_ && (byte < '0' || byte > '9')) return;
  line_ += static_cast<char>(byte);
  out_ += static_cast<char>(byte);
  if (sectorEntry_ && SectorNumberComplete()) finish();
}

bool Session::SectorNumberComplete() const {
  switch (world_.numbers) {
    case NumberEnding::Enter:
      return false;
    case NumberEnding::Auto:
      return std::stol(line_) * 10 > u_.size;
    case NumberEnding::Digits:
      break;
  }
  return line_.size() >= lineMax_;
}

bool Session::CanInterrupt() const {
  return started_ && !closing_ && !interrogating_ && !(lineMode_ && !line_.empty());
}

void Session::Interrupt(const std::string& body) {
  // Over the prompt line: back to column 1 and clear it; a message that
  // follows another goes up onto the blank line the first one left.
  out_ += "\r\x1b[K";
  if (interrupted_) out_ += "\x1b[1A";
  out_ += body + "\r\n" + prompt_;
  interrupted_ = true;
}

void Session::AtOpenPrompt() {
  openPrompt_ = true;
  if (!started_ || --promptsToMessage_ > 0) return;
  promptsToMessage_ = events_.Between(4, 16);
  held_ = RandomMessage();
}

std::string Session::RandomMessage() {
  static const char* const kTraders[] = {"Captain Vell", "Smuggler Orin", "Ensign Rook", "Trader Maev"};
  switch (events_.Below(3)) {
    case 0: {
      int turns = events_.Between(1, 20);
      me_.turns += turns;
      return "You recover \x1b[1;36m" + std::to_string(turns) + "\x1b[0;35m of your turns." + kEol;
    }
    case 1:
      return "\x1b[1;31mINACTIVITY WARNING:" + kEol +
             "\x1b[1;36m  Your session will be terminated in \x1b[5;31mSixty \x1b[0m\x1b[1;36mseconds." +
             kEol;
    default:
      return "\x1b[1;36m" + std::string(kTraders[events_.Below(4)]) + "\x1b[0;32m warps into the sector." +
             kEol;
  }
}

void Session::ReleaseHeld() {
  std::string body;
  body.swap(held_);
  if (CanInterrupt()) Interrupt(body);
}

void Session::Deliver() {
  auto it = world_.inbox.find(me_.id);
  if (it == world_.inbox.end() || it->second.empty() || !openPrompt_ || !CanInterrupt()) return;
  Interrupt(it->second);
  it->second.clear();
}

void Session::InactivityWarning(int secondsLeft) {
  if (!CanInterrupt()) return;
  const char* head = "\x1b[1;31mINACTIVITY WARNING:\r\x1b[0m\n\x1b[1;36m  ";
  std::string body;
  if (secondsLeft >= 60)
    body = std::string(head) + "Your session will be terminated in \x1b[5;31mSixty \x1b[0m\x1b[1;36mseconds.";
  else if (secondsLeft >= 30)
    body = std::string(head) + "You now have \x1b[5;31mThirty \x1b[0m\x1b[1;36mseconds until termination.";
  else
    body = std::string(head) +
           "Only \x1b[5;31mTEN \x1b[0m\x1b[1;36mseconds remain.  Session termination is imminent.";
  Interrupt(body + kEol);
}

void Session::EndForInactivity() {
  if (started_) {
    out_ += "\r\x1b[K";
    if (interrupted_) out_ += "\x1b[1A";
    out_ += "\x1b[1;31mCRITICAL INACTIVITY:  \x1b[5mYour session has been terminated." + kEol;
  }
  closing_ = true;
}

std::string Session::Prompt(const std::string& label, char tail) {
  std::string text = "\x1b[35m" + label +
                     " [\x1b[1;33mTL\x1b[0;33m=\x1b[1m00:00:00\x1b[0;35m]\x1b[1;37m:\x1b[0;35m[\x1b[1;36m" +
                     std::to_string(me_.sector) + "\x1b[0;35m] (\x1b[1;33m?=Help\x1b[0;35m)? ";
  if (tail == ':') text += ": ";
  return text;
}

void Session::MainPrompt() {
  out_ += "\r\n";
  AskKey(Prompt("Command", ':'), [this](char key) { MainKey(key); });
  AtOpenPrompt();
}

void Session::MainKey(char key) {
  char k = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
  if (k >= '0' && k <= '9') {
    AskSector("", [this](const std::string& text) {
      Line();
      // Enter with nothing typed shows the prompt again.
      if (text.empty()) {
        MainPrompt();
        return;
      }
      int target = std::stoi(text);
      if (!u_.Valid(target)) {
        Line("\x1b[1;31mThat sector does not exist.");
        MainPrompt();
        return;
      }
      StartMove(target);
    });
    Input(static_cast<uint8_t>(key));
    return;
  }
  switch (k) {
    case '\r':
      Line();
      MainPrompt();
      return;
    case 'D':
      Line("D");
      Line("\x1b[1;44m<Re-Display>");
      SectorDisplay(me_.sector);
      MainPrompt();
      return;
    case 'M':
      Line("M");
      Line("\x1b[1;44m<Move>");
      AskSector("\x1b[35mTo which sector? \x1b[1;33m", [this](const std::string& text) {
        Line();
        int target = text.empty() ? 0 : std::atoi(text.c_str());
        if (!u_.Valid(target)) {
          MainPrompt();
          return;
        }
        StartMove(target);
      });
      return;
    case 'C':
      Line("C");
      Line();
      Line("\x1b[1;44m<Computer activated>");
      ComputerPrompt();
      return;
    case 'P':
      Line("P");
      if (me_.sector == u_.stardock) {
        Line();
        Line("\x1b[1;33mYou land on the StarDock.");
        StarDockPrompt();
        return;
      }
      PortMenu([this] { MainPrompt(); });
      return;
    case 'L':
      Line("L");
      LandOnPlanet();
      return;
    case 'V':
      Line("V");
      GameStats();
      MainPrompt();
      return;
    case 'I':
      Line("I");
      ShipInfo();
      MainPrompt();
      return;
    case 'G':
      Line("G");
      FighterScan();
      MainPrompt();
      return;
    case 'K':
      Line("K");
      MineScan();
      MainPrompt();
      return;
    case 'F':
      Line("F");
      DeployFighters();
      return;
    case 'H':
      Line("H");
      DeployMines();
      return;
    case 'T':
      Line("T");
      CorporatePrompt();
      return;
    case 'E':
      Line("E");
      if (me_.probes <= 0) {
        Line("\x1b[1;31mYou do not have any Ether Probes.");
        MainPrompt();
        return;
      }
      Line("\x1b[32mSubSpace Ether Probe loaded in launch tube, \x1b[1;33m" + std::to_string(me_.probes - 1) +
           " \x1b[0;32mremaining.");
      AskSector("\x1b[35mPlease enter a destination for this probe \x1b[1;33m: \x1b[36m ",
                [this](const std::string& text) {
                  int target = text.empty() ? 0 : std::atoi(text.c_str());
                  Line();
                  if (!u_.Valid(target)) {
                    Line("\x1b[1;31mProbe launch aborted.");
                    MainPrompt();
                    return;
                  }
                  ProbeTo(target);
                  MainPrompt();
                });
      return;
    case 'Q':
      Line("Q");
      AskKey("\x1b[35mConfirmed? (Y/N)? ", [this](char answer) {
        if (answer == 'y' || answer == 'Y') {
          Line("Yes");
          Line();
          Line("\x1b[1;33mSee you next time, \x1b[36m" + me_.name + "\x1b[33m.");
          closing_ = true;
          return;
        }
        Line("No");
        MainPrompt();
      });
      return;
    case '?':
      Line("?");
      Line();
      Line("\x1b[1;33m<D> Re-Display Sector  <M> Move  <P> Port  <L> Land  <C> Computer  <V> Game Stats");
      Line(
          "\x1b[1;33m<I> Ship Info  <G> Show Fighters  <K> Show Mines  <F> Handle Fighters  <H> Handle "
          "Mines");
      Line("\x1b[1;33m<E> Use EtherProbe  <T> Corporate Menu  <Q> Quit");
      MainPrompt();
      return;
    default:
      return;  // the game ignores keys it has no command for
  }
}

void Session::ShowCourse(const std::vector<int>& path) {
  Line("\x1b[1;32mThe shortest path (\x1b[1;33m" + std::to_string(path.size() - 1) +
       "\x1b[32m hops, \x1b[1;33m" + std::to_string((path.size() - 1) * kTurnsPerWarp) +
       "\x1b[32m turns) from sector \x1b[1;33m" + std::to_string(path.front()) +
       "\x1b[32m to sector \x1b[1;33m" + std::to_string(path.back()) + "\x1b[32m is:");
  for (const auto& row : RouteLines(path, me_.explored, true)) Line(row);
}

void Session::StartMove(int target) {
  if (target == me_.sector) {
    Line("\x1b[1;31mYou are already in that sector!");
    MainPrompt();
    return;
  }
  if (!CanWarp()) {
    MainPrompt();
    return;
  }
  if (u_.Adjacent(me_.sector, target)) {
    Line("\x1b[1;44m<Move>");
    Line("\x1b[35mWarping to Sector \x1b[1;33m" + std::to_string(target) + " ");
    WarpAnimation();
    EnterSector(target, [this] { MainPrompt(); });
    return;
  }
  std::vector<int> path = PlotCourse(u_, me_.sector, target);
  if (path.empty()) {
    Line("\x1b[1;31m*** Error - No route within 45 warps from sector " + std::to_string(me_.sector) +
         " to sector " + std::to_string(target));
    MainPrompt();
    return;
  }
  auto autopilot = [this, path] {
    Line();
    ShowCourse(path);
    Line();
    AskKey("\x1b[35mEngage the Autopilot? \x1b[1;33m(Y/N/Single step/Express) [Y]\x1b[0;35m ",
           [this, path](char key) {
             char k = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
             if (k == 'N') {
               Line("No");
               MainPrompt();
               return;
             }
             Line(k == 'E' ? "Express" : k == 'S' ? "Single step" : "Yes");
             Line();
             MoveAlong(path, 1, k == 'E');
           });
  };
  if (me_.transWarp) {
    Line();
    AskKey("\x1b[35mDo you want to make this jump with your TransWarp drive?\x1b[0m ",
           [this, target, autopilot](char key) {
             if (key == 'y' || key == 'Y') {
               Line("Yes");
               AskKey("\x1b[1;33mTransWarp Locked.\x1b[0;35m  Shall we engage?\x1b[0m ",
                      [this, target](char answer) {
                        if (answer == 'y' || answer == 'Y') {
                          Line("Yes");
                          Line();
                          Line("\x1b[1;36mYou activate the TransWarp drive.");
                          EnterSector(target, [this] { MainPrompt(); });
                          return;
                        }
                        Line("No");
                        MainPrompt();
                      });
               return;
             }
             Line("No");
             autopilot();
           });
    return;
  }
  autopilot();
}

void Session::MoveAlong(std::vector<int> path, size_t at, bool express) {
  if (at >= path.size()) {
    MainPrompt();
    return;
  }
  // The autopilot stops where the turns run out.
  if (!CanWarp()) {
    MainPrompt();
    return;
  }
  Line("\x1b[35mAuto Warping to Sector \x1b[1;33m" + std::to_string(path[at]) + " ");
  WarpAnimation();
  EnterSector(path[at], [this, path, at, express] {
    if (at + 1 == path.size()) {
      out_ += "\r\n";
      Line("\x1b[1;36mArriving sector :\x1b[37;44m" + std::to_string(path[at]) +
           "\x1b[36;40m  Autopilot disengaging.");
      MainPrompt();
    } else if (!express) {
      StopInPrompt(path, at, express);
    } else {
      MoveAlong(path, at + 1, express);
    }
  });
}

void Session::StopInPrompt(std::vector<int> path, size_t at, bool express) {
  Line();
  AskKey("\x1b[35mStop in this sector \x1b[1;33m(Y,N,E,I,R,S,D,P,?)\x1b[0;35m (?=Help) [N] ? ",
         [this, path, at, express](char key) {
           char k = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
           switch (k) {
             case 'Y':
               Line("Yes");
               MainPrompt();
               return;
             case 'E':
               Line("Express");
               MoveAlong(path, at + 1, true);
               return;
             case 'D':
               Line("D");
               SectorDisplay(me_.sector);
               StopInPrompt(path, at, express);
               return;
             case 'P':
               Line("P");
               PortMenu([this, path, at, express] { StopInPrompt(path, at, express); });
               return;
             case 'N':
             case '\r':
               Line("No");
               MoveAlong(path, at + 1, express);
               return;
             default:
               return;
           }
         });
}

bool Session::CanWarp() {
  if (me_.turns >= kTurnsPerWarp) return true;
  Line(std::string("\x1b[1;31m") + kNoTurnsLeft);
  return false;
}

void Session::WarpAnimation() {
  // A bar of CP437 blocks filled in three steps over the same line, wiped
  // with backspaces and blanks; the cursor then goes back up, so that the
  // sector display stands where the bar was.
  out_ += "\r\n\r\x1b[1;33m";
  for (int filled = 0; filled <= 15; filled += 5) {
    if (filled > 0) out_ += "\r";
    out_ += "\xb3" + std::string(filled, '\xdb') + std::string(20 - filled, ' ') + "\xb3";
  }
  out_ += std::string(22, '\b') + std::string(22, ' ') + kEol + "\x1b[3A\r\n";
}

void Session::EnterSector(int sector, std::function<void()> then) {
  me_.sector = sector;
  bool firstVisit = !me_.explored[sector];
  me_.explored[sector] = true;
  me_.turns = std::max(0, me_.turns - kTurnsPerWarp);
  SectorDisplay(sector, false, firstVisit);
  // Traders waiting here see the ship arrive.
  for (const auto& other : world_.players)
    if (other.get() != &me_ && other->online && other->sector == sector)
      world_.Notify(other->id, "\x1b[1;36m" + me_.name + "\x1b[0;32m warps into the sector." + kEol);
  // Whoever keeps fighters here hears of the visit.
  auto it = world_.deployments.find(sector);
  if (it != world_.deployments.end()) {
    for (const auto& d : it->second) {
      if (d.owner == me_.id || d.fighters <= 0) continue;
      std::string head =
          PadRight("Received from Deployed Fighters", 35) + ClockTime() + " on  " + ShortDate();
      std::string body = "Your fighters in" +
                         PadLeft(std::to_string(sector), static_cast<size_t>(SectorWidth(u_))) + ": " +
                         me_.name + "'s " + me_.shipName + " entered the sector.";
      world_.Notify(d.owner, "\x1b[1;33m" + head + kEol + "\x1b[0;32m" + body + kEol);
    }
  }
  // Someone else's mines: the game asks whether to keep clear of the sector.
  if (int mines = ForeignMines(sector); mines > 0) {
    Line();
    // A few of them go off against the ship before it can decide.
    int lost = std::min({me_.fighters, mines, 10});
    if (lost > 0) {
      me_.fighters -= lost;
      Line("\x1b[1;31mYou lost \x1b[33m" + std::to_string(lost) + "\x1b[31m fighter(s) to the mines.");
    }
    AskKey("\x1b[1;31mMined Sector: \x1b[0;35mDo you wish to Avoid this sector in the future? (Y/N) ",
           [this, then](char key) {
             Line(key == 'y' || key == 'Y' ? "Yes" : "No");
             then();
           });
    return;
  }
  then();
}

int Session::ForeignMines(int sector) const {
  int mines = u_.sectors[sector].alienMines;
  auto it = world_.deployments.find(sector);
  if (it != world_.deployments.end())
    for (const auto& d : it->second)
      if (d.owner != me_.id) mines += d.armids;
  return mines;
}

void Session::ProbeTo(int target) {
  std::vector<int> path = PlotCourse(u_, me_.sector, target);
  --me_.probes;
  for (size_t i = 1; i < path.size(); ++i) {
    Line();
    Line("\x1b[33mProbe entering sector \x1b[1m: \x1b[36m" + std::to_string(path[i]));
    SectorDisplay(path[i], true, !me_.explored[path[i]]);
    // What a probe has seen counts as explored in the computer's reports.
    me_.explored[path[i]] = true;
  }
  Line();
  Line("\x1b[1;36mProbe Self Destructs");
}

void Session::SectorDisplay(int sector, bool probe, bool unexplored) {
  const Sector& sec = u_.sectors[sector];
  out_ += "\r\n";
  std::string region = sec.nebula == "uncharted space" ? "\x1b[34muncharted space" : "\x1b[1m" + sec.nebula;
  // A first visit (or a probe's look) at a sector the ship has not seen is marked.
  if (unexplored) region += " \x1b[1;30m(unexplored)";
  Line("\x1b[1;32mSector  \x1b[33m: \x1b[36m" + std::to_string(sector) + " \x1b[0;32min " + region + ".");
  if (u_.FedSpace(sector)) Line("\x1b[35mBeacon  \x1b[1;33m: \x1b[0;31mFedSpace, FedLaw Enforced");
  if (const Port* p = u_.PortAt(sector)) {
    std::string kind;
    if (p->cls == 0 || p->cls == 9) {
      kind = "\x1b[0;35m(\x1b[1;36mSpecial\x1b[0;35m)";
      if (p->cls == 9) kind += " \x1b[33m(StarDock)";
    } else {
      std::string letters = ClassLetters(p->cls);
      kind = "\x1b[0;35m(";
      for (char c : letters) kind += c == 'B' ? std::string("\x1b[0;32mB") : std::string("\x1b[1;36mS");
      kind += "\x1b[0;35m)";
    }
    Line("\x1b[35mPorts   \x1b[1;33m: \x1b[36m" + p->name + "\x1b[33m, \x1b[0;35mClass \x1b[1;36m" +
         std::to_string(p->cls) + " " + kind);
  }
  for (size_t i = 0; i < sec.planets.size(); ++i) {
    const Planet& pl = u_.planets[sec.planets[i] - 1];
    std::string head = i == 0 ? "\x1b[35mPlanets \x1b[1;33m: " : "          ";
    Line(head + "\x1b[0;32m(" + std::string(1, pl.type) + ") \x1b[1m" + pl.name);
  }
  if (!probe) {
    bool first = true;
    for (const auto& other : world_.players) {
      if (other.get() == &me_ || !other->online || other->sector != sector) continue;
      std::string head = first ? "\x1b[1;32mTraders \x1b[33m: " : "          ";
      first = false;
      Line(head + "\x1b[36m" + other->name + "\x1b[0;32m, w/ \x1b[1;33m" + Commas(other->fighters) +
           "\x1b[0;32m ftrs,");
      Line("           \x1b[32min \x1b[1;36m" + other->shipName + " \x1b[0;32m(Merchant Cruiser)");
    }
    if (sec.alienFighters > 0 && sector % 3 == 0) {
      Line(
          "\x1b[1;32mShips   \x1b[33m: \x1b[36mDerelict Freighter \x1b[0;32m[Owned by] Nobody, w/ "
          "\x1b[1;33m0\x1b[0;32m ftrs,");
      Line("           \x1b[32m(Merchant Freighter)");
    }
  }
  auto dep = world_.deployments.find(sector);
  int ownFighters = 0, ownArmids = 0, otherFighters = sec.alienFighters, otherMines = sec.alienMines;
  const Deployment* mine = nullptr;
  if (dep != world_.deployments.end()) {
    for (const auto& d : dep->second) {
      if (d.owner == me_.id) {
        ownFighters += d.fighters;
        ownArmids += d.armids;
        mine = &d;
      } else {
        otherFighters += d.fighters;
        otherMines += d.armids;
      }
    }
  }
  if (ownFighters > 0) {
    static const char* const kModes[] = {"Defensive", "Offensive", "Toll"};
    const char* mode = kModes[mine->mode == 'O' ? 1 : mine->mode == 'T' ? 2 : 0];
    Line("\x1b[35mFighters\x1b[1;33m: \x1b[36m" + Commas(ownFighters) + " \x1b[0;35m" +
         (mine->corporate ? "(belong to your Corp)" : "(yours)") + " \x1b[1;33m[" + mode + "]");
  } else if (otherFighters > 0) {
    Line("\x1b[35mFighters\x1b[1;33m: \x1b[36m" + Commas(otherFighters) +
         " \x1b[0;35m(belong to someone else) \x1b[1;33m[Defensive]");
  }
  if (ownArmids > 0)
    Line("\x1b[35mMines   \x1b[1;33m: \x1b[36m" + std::to_string(ownArmids) +
         " \x1b[0;35m(Type 1 Armid) (yours)");
  if (otherMines > 0)
    Line("\x1b[35mMines   \x1b[1;33m: \x1b[36m" + std::to_string(otherMines) +
         " \x1b[0;35m(Type 1 Armid) \x1b[1;31m(NOT yours!)");
  if (probe && !me_.explored[sector]) return;
  std::string warps = "\x1b[1;32mWarps to Sector(s) \x1b[33m: ";
  for (size_t i = 0; i < sec.warps.size(); ++i) {
    int w = sec.warps[i];
    warps += i ? "\x1b[0;32m - " : " ";
    warps += me_.explored[w] ? "\x1b[1;36m" + std::to_string(w)
                             : "\x1b[0;35m(\x1b[1;31m" + std::to_string(w) + "\x1b[0;35m)";
  }
  Line(warps);
}

}  // namespace practice
