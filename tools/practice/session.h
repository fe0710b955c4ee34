// One player's connection to the practice game: the menus it stands in, its
// ship, and the text it sends back. The session sees decoded telnet data one
// byte at a time and appends the game's answers to its output.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "port_haggle.h"
#include "universe.h"

namespace practice {

struct Player {
  int id = 0;
  std::string name;
  std::string shipName;
  int sector = 1;
  int turns = 20000;
  long credits = 100000;
  int holds = 75;
  int cargo[3] = {0, 0, 0};
  int colonists = 0;
  int fighters = 2500;
  int shields = 0;
  int probes = 10;
  int photons = 2;
  int disruptors = 3;
  int armids = 10;
  int limpets = 5;
  bool transWarp = false;
  bool planetScanner = false;
  int alignment = 10;
  int experience = 0;
  std::vector<bool> explored;
  std::vector<bool> busted;
  bool online = true;
  int EmptyHolds() const { return holds - cargo[0] - cargo[1] - cargo[2] - colonists; }
};

// Fighters and mines a player left in a sector. Every trader runs a
// corporation of its own, so fighters may be left as its corporation's.
struct Deployment {
  int owner = 0;
  int fighters = 0;
  int armids = 0;
  int limpets = 0;
  bool corporate = false;  // the fighters belong to the owner's corporation
  char mode = 'D';         // D defensive, O offensive, T toll
  long tolls = 0;          // collected from passers-by
};

// What a warp costs the practice game's ship (its ship screen says so), and
// what the game says when the turns left do not pay for a warp or a trade.
constexpr int kTurnsPerWarp = 3;
inline const char* const kNoTurnsLeft = "You don't have enough turns left.";

// How the game ends a sector number typed at its questions: always at Enter;
// by itself as soon as another digit would pass the universe size; or by
// itself once it has as many digits as the largest sector.
enum class NumberEnding { Enter, Auto, Digits };

// What every connection shares: the universe and the players in it.
struct World {
  static constexpr size_t kMaxPlayers = 1000;
  Universe universe;
  uint64_t seed = 1;
  std::vector<bool> knownAtStart;  // the sectors a new trader has explored
  NumberEnding numbers = NumberEnding::Digits;
  int turnsPerDay = 20000;  // each trader's turns for the day
  // For tests of the routines' endings: ports that hear this many refused
  // offers before they refuse (-1: each deal draws its own), and that keep
  // at most this share of their stock.
  int patience = -1;
  int stockPercent = 100;
  std::vector<std::unique_ptr<Player>> players;
  std::map<int, std::vector<Deployment>> deployments;  // by sector
  std::vector<std::string> pendingMessages;            // unused slot kept for symmetry
  Rng rng{1};
  Player& NewPlayer();
  Deployment& DeploymentOf(int sector, int owner);
  void Notify(int playerId, const std::string& text);  // queued for that player's session
  std::map<int, std::string> inbox;                    // by player id
};

class Session {
 public:
  Session(World& world, Player& player);
  // One byte of the player's input (telnet already decoded).
  void Input(uint8_t byte);
  // The text waiting to go to the player; the caller takes and clears it.
  std::string& Output() { return out_; }
  bool Closing() const { return closing_; }
  // The player asked for the line to be dropped (Ctrl-D): the connection is
  // to be closed at once, without a farewell, as a broken line would be.
  bool Dropped() const { return dropped_; }
  bool Started() const { return started_; }
  // Called by the server now and then: delivers messages from other players.
  void Deliver();
  // The player has sent nothing for a while: the server's warning with the
  // seconds left (60, 30 or 10), then the end of the session.
  void InactivityWarning(int secondsLeft);
  void EndForInactivity();
  // A message the game has for the player now and then, at a command prompt,
  // is held back a moment: the server sends it after a short pause (keys
  // that arrive meanwhile wait until it is out), so that it comes in a read
  // of its own as on a real line, and always at the same place in the text.
  bool HasHeld() const { return !held_.empty(); }
  void ReleaseHeld();

  using KeyHandler = std::function<void(char)>;
  using LineHandler = std::function<void(const std::string&)>;

 private:
  // Input modes: one key at a time, or a line ended by Enter.
  void AskKey(const std::string& prompt, KeyHandler handler);
  void AskLine(const std::string& prompt, LineHandler handler, size_t maxLen = 40);
  // A sector number: digits only, ended by Enter or, as World::numbers
  // says, by itself.
  void AskSector(const std::string& prompt, LineHandler handler);
  // The sector number typed so far is one the game ends by itself.
  bool SectorNumberComplete() const;
  // The course plotter's destination; asked again after an empty answer.
  void AskDestination(int origin);
  // Writes `body` (whole lines) over the prompt line and shows the prompt
  // again, as the game does with messages nobody asked for.
  void Interrupt(const std::string& body);
  bool CanInterrupt() const;
  // Called when a command prompt stands: counts down to the next message.
  void AtOpenPrompt();
  std::string RandomMessage();
  void Send(const std::string& text) { out_ += text; }
  void Line(const std::string& text = "");  // text, then the game's line end

  // Menus.
  void MainPrompt();
  void MainKey(char key);
  void ComputerPrompt();
  void ComputerKey(char key);
  void InterrogationPrompt();
  void InterrogationKey(char key);
  void StopInPrompt(std::vector<int> path, size_t at, bool express);

  // Movement and displays.
  void StartMove(int target);
  // The turns left pay for one more warp; otherwise says so.
  bool CanWarp();
  void MoveAlong(std::vector<int> path, size_t at, bool express);
  // Moves the ship in and shows the sector; `then` runs once any question
  // the sector asks has been answered.
  void EnterSector(int sector, std::function<void()> then);
  // The bar the game draws while the ship is in warp.
  void WarpAnimation();
  int ForeignMines(int sector) const;
  void SectorDisplay(int sector, bool probe = false, bool unexplored = false);
  void ProbeTo(int target);
  // "The shortest path (...) is:" and the route, as the computer prints it.
  void ShowCourse(const std::vector<int>& path);

  // Ports, StarDock, planets and reports (trading.cpp, planets.cpp, screens.cpp).
  void PortMenu(std::function<void()> done);
  void Trade(std::function<void()> done);
  // A port's commerce report, as at docking and as the computer's port report shows it.
  void CommerceReport(const Port& port);
  // The computer's port report: the sector asked for, the ship's by default.
  void PortReport();
  void TradeProduct(int product, bool selling, std::function<void()> next);
  // One deal at a port: what is traded, and how the port haggles over it.
  struct Deal {
    int product = 0;
    int quantity = 0;
    PortDeal port;
  };
  void Haggle(Deal deal, std::function<void()> next);
  void RobMenu(std::function<void()> done);
  void Bust(std::function<void()> done);
  void StarDockPrompt();
  void HardwarePrompt();
  void TavernPrompt();
  void GrimyTraderDeal();
  std::string UndergroundPassword() const;
  void Underground();
  void UndergroundPrompt();
  void LandOnPlanet();
  void PlanetPrompt(Planet& planet);
  void PlanetDisplay(const Planet& planet);
  void CitadelPrompt(Planet& planet);
  void TakeOrLeave(Planet& planet, bool products);
  void CorporatePrompt();
  void GameStats();
  void ShipInfo();
  void FighterScan();
  void MineScan();
  void PlanetScan(bool corporate);
  void ActiveShipScan();
  void DeployFighters();
  void DeployMines();
  void Photon();
  void Disruptor();
  void LaunchIntoAdjacent(int& count, const std::string& noneLeft, const std::string& question,
                          const std::string& sectorPrompt, std::function<void(int)> launch);

  std::string Prompt(const std::string& label, char tail);

  World& world_;
  Universe& u_;
  Player& me_;
  std::string out_;
  std::string prompt_;  // the prompt now waiting, shown again after a message
  bool started_ = false;
  bool closing_ = false;
  bool dropped_ = false;
  bool lastWasCr_ = false;
  bool interrupted_ = false;  // the last thing shown was a message over the prompt
  // Key or line mode.
  bool lineMode_ = false;
  KeyHandler keyHandler_;
  LineHandler lineHandler_;
  std::string line_;
  size_t lineMax_ = 40;
  bool sectorEntry_ = false;  // the line is a sector number
  size_t accessMatched_ = 0;
  bool interrogating_ = false;  // no messages break into the bare reports
  bool openPrompt_ = false;     // a command prompt, where messages may come
  int promptsToMessage_ = 0;
  std::string held_;
  Rng rng_;
  Rng events_;  // when messages come and what they say
};

}  // namespace practice
