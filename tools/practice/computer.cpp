// The ship's computer: the course plotter, the scans it offers, and the
// interrogation mode that answers programs with bare reports.
#include <algorithm>

#include "session.h"
#include "text.h"

namespace practice {

namespace {
// The byte sequence that switches the computer into interrogation mode.
const uint8_t kAccess[] = {237, 249, 226, 238, 247, 235};
}  // namespace

void Session::ComputerPrompt() {
  interrogating_ = false;
  out_ += "\r\n";
  accessMatched_ = 0;
  AskKey(Prompt("Computer command", '?'), [this](char key) { ComputerKey(key); });
  AtOpenPrompt();
}

void Session::ComputerKey(char key) {
  uint8_t byte = static_cast<uint8_t>(key);
  if (byte == kAccess[accessMatched_]) {
    if (++accessMatched_ == sizeof kAccess) {
      accessMatched_ = 0;
      InterrogationPrompt();
    }
    return;
  }
  accessMatched_ = byte == kAccess[0] ? 1 : 0;
  if (byte >= 128) return;
  char k = static_cast<char>(std::toupper(byte));
  switch (k) {
    case 'Q':
      Line("Q");
      Line();
      Line("\x1b[1;44m<Computer deactivated>");
      MainPrompt();
      return;
    case 'F':
      Line("F");
      Line();
      Line("\x1b[1;44m<Find Route>");
      AskSector("\x1b[35mWhat is the starting sector? \x1b[1;33m", [this](const std::string& from) {
        int origin = from.empty() ? me_.sector : std::atoi(from.c_str());
        Line();
        AskDestination(origin);
      });
      return;
    case 'R':
      Line("R");
      PortReport();
      return;
    case 'Y':
      Line("Y");
      PlanetScan(false);
      ComputerPrompt();
      return;
    case 'Z':
      Line("Z");
      ActiveShipScan();
      ComputerPrompt();
      return;
    case 'W':
      Line("W");
      Disruptor();
      return;
    case 'P':
      Line("P");
      Photon();
      return;
    case '\r':
      Line();
      ComputerPrompt();
      return;
    case '?':
      Line("?");
      Line();
      Line("\x1b[1;33m<F> Plot Course  <R> Port Report  <Y> Personal Planets  <Z> Active Ship Scan");
      Line("\x1b[1;33m<W> Use Disruptor  <P> Fire Photon  <Q> Exit");
      ComputerPrompt();
      return;
    default:
      return;
  }
}

// Interrogation mode answers one-letter commands with bare reports and a
// lone ":" prompt, so that programs can read the universe line by line.
void Session::InterrogationPrompt() {
  interrogating_ = true;
  out_ += "\r\n: ";
  AskKey("", [this](char key) { InterrogationKey(key); });
}

void Session::InterrogationKey(char key) {
  char k = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
  switch (k) {
    // The reports know only what this trader has explored.
    case 'I':
      out_ += "\r\n";
      for (int s = 1; s <= u_.size; ++s)
        if (me_.explored[s]) out_ += SectorReportLine(u_, s) + "\r\n";
      InterrogationPrompt();
      return;
    case 'R': {
      out_ += "\r\n";
      std::vector<const Port*> sorted;
      for (const auto& p : u_.ports)
        if (InPortReport(p) && me_.explored[p.sector]) sorted.push_back(&p);
      std::sort(sorted.begin(), sorted.end(),
                [](const Port* a, const Port* b) { return a->sector < b->sector; });
      for (const Port* p : sorted) out_ += PortReportLine(u_, *p) + "\r\n";
      InterrogationPrompt();
      return;
    }
    case 'F':
      AskLine(
          "\r\nFM > ",
          [this](const std::string& from) {
            int origin = std::atoi(from.c_str());
            AskLine(
                "\r\n  TO > ",
                [this, origin](const std::string& to) {
                  int target = std::atoi(to.c_str());
                  std::vector<int> path = PlotCourse(u_, origin, target);
                  out_ += "\r\n";
                  if (path.empty()) {
                    out_ += "*** Error - No route within 45 warps from sector " + std::to_string(origin) +
                            " to sector " + std::to_string(target) + "\r\n";
                  } else {
                    for (const auto& row : RouteLines(path, me_.explored, false)) out_ += row + "\r\n";
                  }
                  InterrogationPrompt();
                },
                5);
          },
          5);
      return;
    case 'Q':
      out_ += "\r\nENDINTERROG\r\n";
      ComputerPrompt();
      return;
    case '\r':
      InterrogationPrompt();
      return;
    default:
      return;
  }
}

void Session::PortReport() {
  Line();
  const std::string here = std::to_string(me_.sector);
  AskSector("\x1b[35mWhat sector is the port in? \x1b[1;33m[" + here + "] ",
            [this](const std::string& typed) {
              const int sector = typed.empty() ? me_.sector : std::atoi(typed.c_str());
              Line();
              // The computer knows the ports of the sectors this trader has explored.
              const Port* port = sector >= 1 && sector <= u_.size ? u_.PortAt(sector) : nullptr;
              if (port && InPortReport(*port) && me_.explored[static_cast<size_t>(sector)]) {
                Line();
                CommerceReport(*port);
              } else {
                Line("\x1b[1;31mI have no information about a port in that sector.");
              }
              ComputerPrompt();
            });
}

void Session::AskDestination(int origin) {
  AskSector("\x1b[35mWhat is the destination sector? \x1b[1;33m", [this, origin](const std::string& to) {
    Line();
    // Enter with nothing typed asks again: there is no sector 0 to plot to.
    if (to.empty()) {
      AskDestination(origin);
      return;
    }
    int target = std::atoi(to.c_str());
    std::vector<int> path = PlotCourse(u_, origin, target);
    if (path.empty()) {
      Line("\x1b[1;31m*** Error - No route within 45 warps from sector " + std::to_string(origin) +
           " to sector " + std::to_string(target));
    } else {
      Line();
      ShowCourse(path);
    }
    ComputerPrompt();
  });
}

}  // namespace practice
