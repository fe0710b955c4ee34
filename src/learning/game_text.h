// Reading what the game shows about the universe out of its completed lines:
// sector displays (after a move, a re-display, an ether probe's flight, a
// holo scan), course plots, a port's commerce report while docked, and the
// interrogation-mode sector and port reports the player asks for by hand.
//
// Only the game's own screens count. A screen is taken when its lines come
// in the game's order, each at the start of a line, and nothing else comes
// between them; a chat or message line that merely holds "Sector  :" or
// "Warps to" teaches nothing. The reader knows no tables: it hands back what
// it saw, and the learning decides what to keep.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

// A sector the game listed whole or in part.
struct SectorSeen {
  int sector = 0;
  // The game gave the sector's whole warp list ("Warps to Sector(s) :" of a
  // display, a line of the interrogation-mode sector report). A warp in
  // parentheses (a sector not yet explored) is a warp like any other.
  bool warpsShown = false;
  std::vector<int> warps;
  // What the display said of a port: nothing to go by (a report line, a
  // probe's display cut short), no port at all (a whole display without a
  // "Ports   :" line), or the port of its "Ports   :" line.
  enum class Port { kUnknown, kNone, kShown } port = Port::kUnknown;
  int portClass = -1;     // 0..9 when shown
  std::string portName;   // as the game names it
  std::string portsLine;  // the "Ports   :" line as it came
  std::string warpsText;  // the warp list as the display wrote it, after its ":"
  bool probe = false;     // an ether probe's look, not the ship's
};

// A plotted course (the computer's, the autopilot's, the interrogation
// mode's "FM > / TO >", a probe's flight): each sector warps to the next.
struct RouteSeen {
  std::vector<int> sectors;
};

// A port's commerce report: of the port the ship docked at, in the sector
// the command prompt last named, or the computer's port report of the
// sector the player asked about.
struct CommerceSeen {
  int sector = 0;
  std::string portName;
  struct Product {
    bool buys = false;  // "Buying"
    long amount = 0;    // "Trading"
    int percent = 0;    // "% of max"
  };
  std::array<Product, 3> products;  // fuel ore, organics, equipment
};

// A line of the interrogation-mode port report.
struct PortLineSeen {
  int sector = 0;
  std::string line;
};

struct GameTextSeen {
  std::vector<SectorSeen> sectors;
  std::vector<RouteSeen> routes;
  std::vector<CommerceSeen> commerce;
  std::vector<PortLineSeen> portLines;
  bool Empty() const { return sectors.empty() && routes.empty() && commerce.empty() && portLines.empty(); }
};

class GameTextReader {
 public:
  // One completed line, as the terminal's LineBuffer holds it (no CR, no LF,
  // no escape sequences). `width` is the game's sector width (4, or 5 above
  // 9,999 sectors): the interrogation-mode reports are laid out in it.
  void Line(std::string_view line, int width, GameTextSeen& seen);
  // The sector the last command prompt named ("Command [TL=...]:[705] ..."), 0 before one.
  int ShipSector() const { return shipSector_; }

 private:
  bool DisplayLine(std::string_view line, GameTextSeen& seen);
  bool RouteLine(std::string_view line, GameTextSeen& seen);
  bool CommerceLine(std::string_view line, GameTextSeen& seen);
  bool PortQuestionLine(std::string_view line);
  bool ReportLine(std::string_view line, int width, GameTextSeen& seen);
  bool FlightLine(std::string_view line, GameTextSeen& seen);

  int shipSector_ = 0;

  // The sector display being read.
  bool displayOpen_ = false;
  int displayLines_ = 0;
  SectorSeen display_;
  // "Probe entering sector : N" and how many lines ago it came.
  int probeSector_ = 0;
  int probeAge_ = 99;
  // The probe's flight: the sector it was in last; 0 while it flies from a
  // sector no prompt named, -1 when none is flying.
  int flightAt_ = -1;

  // The course being read: its ends and hops as the header or the prompts
  // gave them (0 / -1 where not given) and the route text so far.
  bool routeOpen_ = false;
  bool routeStarted_ = false;
  int routeFrom_ = 0, routeTo_ = 0, routeHops_ = -1;
  std::string routeText_;
  int plotFrom_ = 0;  // "FM > N" of the interrogation mode, waiting for its "TO >"

  // The commerce report being read: 0 nothing, 1 before its table, 2 after
  // the table's heading, 3 after its dashes and then one per product line.
  int commerceStep_ = 0;
  int commerceLines_ = 0;
  CommerceSeen commerce_;
  // The computer's port report was asked for this sector ("What sector is
  // the port in? [5] 7"): its commerce report is that sector's, not the
  // ship's. 0 when the answer named no sector, -1 while none is asked.
  int portAsked_ = -1;

  // Interrogation mode: the lone ":" prompt came, and what its report is.
  enum class Report { kNone, kAfterPrompt, kSectors, kPorts } report_ = Report::kNone;
};
