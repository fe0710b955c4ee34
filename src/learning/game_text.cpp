#include "learning/game_text.h"

#include <optional>

#include "core/text.h"

namespace {

// The most lines a sector display runs to (a crowded sector: planets,
// traders, ships, fighters, mines); one that runs on is no display.
constexpr int kDisplayLines = 60;
// The most lines between a commerce report's first line and its table.
constexpr int kCommerceLines = 25;
constexpr const char* kProducts[3] = {"Fuel Ore", "Organics", "Equipment"};

bool Starts(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool Blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

bool Digit(char c) { return c >= '0' && c <= '9'; }

std::string_view TrimView(std::string_view s) {
  size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  size_t last = s.find_last_not_of(' ');
  return s.substr(first, last - first + 1);
}

// A whole number of digits alone (no sign, no blanks), small enough for a sector.
std::optional<int> Number(std::string_view s) {
  if (s.empty() || s.size() > 9) return std::nullopt;
  int n = 0;
  for (char c : s) {
    if (!Digit(c)) return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

// The digits at the start of s, as a number; nothing when s starts otherwise.
std::optional<int> LeadingNumber(std::string_view s, size_t* used = nullptr) {
  size_t end = 0;
  while (end < s.size() && Digit(s[end])) ++end;
  if (used) *used = end;
  return Number(s.substr(0, end));
}

// A sector as a course plot or a warp list writes it: "705", or "(903)" for
// one not yet explored.
std::optional<int> ListedSector(std::string_view s) {
  s = TrimView(s);
  if (s.size() >= 3 && s.front() == '(' && s.back() == ')') s = s.substr(1, s.size() - 2);
  std::optional<int> n = Number(s);
  if (n && *n > 0) return n;
  return std::nullopt;
}

// The elements of a list separated by `separator`, each a listed sector;
// false when any is something else.
bool SectorList(std::string_view text, char separator, std::vector<int>& out) {
  out.clear();
  for (;;) {
    size_t at = text.find(separator);
    std::optional<int> s = ListedSector(text.substr(0, at));
    if (!s) return false;
    out.push_back(*s);
    if (at == std::string_view::npos) return true;
    text.remove_prefix(at + 1);
  }
}

// A field of the interrogation-mode reports: a number right-justified in its
// columns, blanks in front of it and nothing else.
std::optional<int> RightJustified(std::string_view field) {
  size_t first = field.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  return Number(field.substr(first));
}

bool Letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// "Ports   :", "Fighters:", "Jem'Hada:": one word in the first 8 columns,
// blanks after it, and the colon in column 9.
bool Label(std::string_view line) {
  if (line.size() < 9 || line[8] != ':' || !Letter(line[0])) return false;
  size_t end = 1;
  while (end < 8 && (Letter(line[end]) || line[end] == '\'' || line[end] == '-')) ++end;
  return line.substr(end, 8 - end).find_first_not_of(' ') == std::string_view::npos;
}

// "Sector  : 705 in uncharted space." -> 705.
std::optional<int> DisplaySector(std::string_view line) {
  if (!Starts(line, "Sector  : ")) return std::nullopt;
  std::string_view rest = line.substr(10);
  size_t digits = 0;
  std::optional<int> n = LeadingNumber(rest, &digits);
  if (!n || *n <= 0 || !Starts(rest.substr(digits), " in ")) return std::nullopt;
  return n;
}

// "Fuel Ore   Buying    2780    100%      75"
bool ProductLine(std::string_view line, int product, CommerceSeen::Product& out) {
  std::string_view name = kProducts[product];
  if (!Starts(line, name) || line.size() <= name.size() || line[name.size()] != ' ') return false;
  std::string_view rest = line.substr(name.size());
  std::vector<std::string_view> words;
  while (!(rest = TrimView(rest)).empty()) {
    size_t end = rest.find(' ');
    words.push_back(rest.substr(0, end));
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end);
  }
  if (words.size() != 4 || (words[0] != "Buying" && words[0] != "Selling")) return false;
  std::string amount;
  for (char c : words[1])
    if (c != ',') amount += c;
  std::optional<int> trading = Number(amount);
  std::string_view percentText = words[2];
  if (percentText.empty() || percentText.back() != '%') return false;
  std::optional<int> percent = Number(percentText.substr(0, percentText.size() - 1));
  if (!trading || !percent || *percent > 100) return false;
  out.buys = words[0] == "Buying";
  out.amount = *trading;
  out.percent = *percent;
  return true;
}

// "The shortest path (7 hops, 21 turns) from sector 1 to sector 500 is:"
bool PlotHeader(std::string_view line, int& hops, int& from, int& to) {
  constexpr std::string_view kHead = "The shortest path (";
  if (!Starts(line, kHead)) return false;
  std::string_view rest = line.substr(kHead.size());
  size_t used = 0;
  std::optional<int> h = LeadingNumber(rest, &used);
  rest.remove_prefix(used);
  if (!h || !Starts(rest, " hop")) return false;
  size_t from_at = rest.find(") from sector ");
  if (from_at == std::string_view::npos) return false;
  rest.remove_prefix(from_at + 14);
  std::optional<int> a = LeadingNumber(rest, &used);
  rest.remove_prefix(used);
  if (!a || !Starts(rest, " to sector ")) return false;
  rest.remove_prefix(11);
  std::optional<int> b = LeadingNumber(rest, &used);
  rest.remove_prefix(used);
  if (!b || TrimView(rest) != "is:") return false;
  hops = *h;
  from = *a;
  to = *b;
  return true;
}

// "Command [TL=00:00:00]:[705] (?=Help)? : D" -> 705.
std::optional<int> PromptSector(std::string_view line) {
  if (!Starts(line, "Command [") && !Starts(line, "Computer command [")) return std::nullopt;
  size_t at = line.find("]:[");
  if (at == std::string_view::npos) return std::nullopt;
  size_t used = 0;
  std::optional<int> n = LeadingNumber(line.substr(at + 3), &used);
  if (!n || *n <= 0 || line.substr(at + 3 + used, 1) != "]") return std::nullopt;
  return n;
}

// "What sector is the port in? [5] 7" -> 7; with nothing typed, the
// sector in brackets (Enter takes it); 0 when the answer is no sector.
std::optional<int> PortQuestion(std::string_view line) {
  constexpr std::string_view kQuestion = "What sector is the port in? [";
  if (!Starts(line, kQuestion)) return std::nullopt;
  std::string_view rest = line.substr(kQuestion.size());
  size_t used = 0;
  std::optional<int> offered = LeadingNumber(rest, &used);
  if (!offered || !Starts(rest.substr(used), "]")) return 0;
  std::string_view typed = TrimView(rest.substr(used + 1));
  if (typed.empty()) return *offered > 0 ? *offered : 0;
  std::optional<int> n = Number(typed);
  return n && *n > 0 ? *n : 0;
}

// A line of the interrogation-mode sector report: the sector right-justified
// in `width` columns, then each warp in width + 1.
bool SectorReportLine(std::string_view line, int width, SectorSeen& out) {
  line = line.substr(0, line.find_last_not_of(' ') + 1);
  const size_t w = static_cast<size_t>(width);
  if (line.size() <= w || (line.size() - w) % (w + 1) != 0) return false;
  const size_t count = (line.size() - w) / (w + 1);
  if (count > 6) return false;
  std::optional<int> sector = RightJustified(line.substr(0, w));
  if (!sector || *sector <= 0) return false;
  out = SectorSeen{};
  out.sector = *sector;
  out.warpsShown = true;
  for (size_t k = 0; k < count; ++k) {
    std::string_view field = line.substr(w + k * (w + 1), w + 1);
    std::optional<int> warp = RightJustified(field);
    if (field[0] != ' ' || !warp || *warp <= 0) return false;
    out.warps.push_back(*warp);
  }
  return true;
}

// A line of the interrogation-mode port report: the sector, then three
// 12-character product fields, each a sign ("-" buys), the amount in 5
// columns, a blank, the percentage in 3 and "%".
bool PortReportLine(std::string_view line, int width, int& sector) {
  const size_t w = static_cast<size_t>(width);
  std::string_view trimmed = line.substr(0, line.find_last_not_of(' ') + 1);
  if (trimmed.size() != w + 36 || line.size() > w + 37 || line[w] != ' ') return false;
  std::optional<int> s = RightJustified(line.substr(0, w));
  if (!s || *s <= 0) return false;
  for (size_t p = 0; p < 3; ++p) {
    std::string_view field = line.substr(w + 1 + 12 * p, 11);
    if ((field[0] != '-' && field[0] != ' ') || field[6] != ' ' || field[10] != '%') return false;
    if (!RightJustified(field.substr(1, 5)) || !RightJustified(field.substr(7, 3))) return false;
  }
  sector = *s;
  return true;
}

}  // namespace

void GameTextReader::Line(std::string_view line, int width, GameTextSeen& seen) {
  if (probeAge_ < 99) ++probeAge_;
  if (std::optional<int> here = PromptSector(line)) {
    shipSector_ = *here;
    portAsked_ = -1;  // a question left unanswered ends at the next prompt
  }
  PortQuestionLine(line);
  const bool inDisplay = DisplayLine(line, seen);
  if (!FlightLine(line, seen) && !inDisplay && flightAt_ >= 0) {
    // Anything else ends the flight: only what came between its lines counts.
    if (!(Blank(line) || Starts(line, "Please enter a destination"))) flightAt_ = -1;
  }
  RouteLine(line, seen);
  CommerceLine(line, seen);
  ReportLine(line, width, seen);
}

bool GameTextReader::DisplayLine(std::string_view line, GameTextSeen& seen) {
  if (std::optional<int> sector = DisplaySector(line)) {
    // A display cut short by another one teaches nothing.
    display_ = SectorSeen{};
    display_.sector = *sector;
    display_.probe = probeSector_ == *sector && probeAge_ <= 2;
    displayOpen_ = true;
    displayLines_ = 0;
    return true;
  }
  if (!displayOpen_) return false;
  if (++displayLines_ > kDisplayLines) {
    displayOpen_ = false;
    return false;
  }
  if (Starts(line, "Warps to Sector(s) :")) {
    displayOpen_ = false;
    std::string_view list = line.substr(20);
    if (!SectorList(list, '-', display_.warps) || display_.warps.size() > 6) return false;
    display_.warpsShown = true;
    display_.warpsText = std::string(TrimView(list));
    if (display_.port == SectorSeen::Port::kUnknown && display_.portsLine.empty())
      display_.port = SectorSeen::Port::kNone;
    seen.sectors.push_back(std::move(display_));
    return true;
  }
  if (Blank(line)) {
    // The display ended without its warp list: an ether probe shows no warps
    // of a sector nobody has explored, and still names its port.
    displayOpen_ = false;
    if (display_.probe && display_.port == SectorSeen::Port::kShown)
      seen.sectors.push_back(std::move(display_));
    return true;
  }
  // The lines between: "Label   : ..." (a word, blanks to column 8, the
  // colon in column 9), or the indented lines that carry a label's list on.
  const bool label = Label(line);
  const bool carriedOn = !label && line[0] == ' ';
  if (!label && !carriedOn) {
    displayOpen_ = false;
    return false;
  }
  if (label && Starts(line, "Ports   :")) {
    if (!display_.portsLine.empty()) {  // a display names one port
      displayOpen_ = false;
      return false;
    }
    display_.portsLine = std::string(line);
    // "Ports   : Ranger Annex, Class 1 (BBS)"; a line we cannot read leaves
    // the port as it was known.
    size_t at = line.rfind(", Class ");
    if (at != std::string_view::npos && at > 10 && at + 8 < line.size() && Digit(line[at + 8]) &&
        (at + 9 == line.size() || line[at + 9] == ' ')) {
      display_.port = SectorSeen::Port::kShown;
      display_.portClass = line[at + 8] - '0';
      display_.portName = std::string(TrimView(line.substr(10, at - 10)));
    }
  }
  return true;
}

bool GameTextReader::FlightLine(std::string_view line, GameTextSeen& seen) {
  if (Starts(line, "SubSpace Ether Probe loaded")) {
    flightAt_ = shipSector_;
    return true;
  }
  constexpr std::string_view kEntering = "Probe entering sector : ";
  if (!Starts(line, kEntering)) return false;
  std::optional<int> s = Number(TrimView(line.substr(kEntering.size())));
  if (!s || *s <= 0) {
    flightAt_ = -1;
    return false;
  }
  // The probe goes warp by warp: where it was and where it enters are neighbours.
  if (flightAt_ > 0 && flightAt_ != *s) seen.routes.push_back(RouteSeen{{flightAt_, *s}});
  flightAt_ = *s;
  probeSector_ = *s;
  probeAge_ = 0;
  return true;
}

bool GameTextReader::RouteLine(std::string_view line, GameTextSeen& seen) {
  int hops = 0, from = 0, to = 0;
  if (PlotHeader(line, hops, from, to)) {
    routeOpen_ = true;
    routeStarted_ = false;
    routeFrom_ = from;
    routeTo_ = to;
    routeHops_ = hops;
    routeText_.clear();
    plotFrom_ = 0;
    return true;
  }
  // The interrogation mode's plotter: "FM > 1", "  TO > 500", then the route.
  if (Starts(line, "FM > ")) {
    std::optional<int> n = Number(TrimView(line.substr(5)));
    plotFrom_ = n ? *n : 0;
    routeOpen_ = false;
    return plotFrom_ > 0;
  }
  if (plotFrom_ > 0) {
    const int fm = plotFrom_;
    plotFrom_ = 0;
    if (Starts(line, "  TO > ")) {
      std::optional<int> n = Number(TrimView(line.substr(7)));
      if (!n || *n <= 0) return false;
      routeOpen_ = true;
      routeStarted_ = false;
      routeFrom_ = fm;
      routeTo_ = *n;
      routeHops_ = -1;
      routeText_.clear();
      return true;
    }
  }
  if (!routeOpen_) return false;
  std::string_view text = TrimView(line);
  // The route begins on the line after its header; a wrapped route ends its
  // rows with " >" and carries on on the next.
  if (text.empty() || (!routeStarted_ && !Digit(text[0]) && text[0] != '(')) {
    routeOpen_ = false;
    return false;
  }
  routeStarted_ = true;
  routeText_.append(" ").append(text);
  if (text.back() == '>') {
    if (routeText_.size() > 4096) routeOpen_ = false;
    return true;
  }
  routeOpen_ = false;
  RouteSeen route;
  // The route must run from the sector asked for to the one asked for, in
  // the number of hops the header gave.
  if (!SectorList(routeText_, '>', route.sectors) || route.sectors.size() < 2) return false;
  if (route.sectors.front() != routeFrom_ || route.sectors.back() != routeTo_) return false;
  if (routeHops_ >= 0 && static_cast<size_t>(routeHops_) + 1 != route.sectors.size()) return false;
  seen.routes.push_back(std::move(route));
  return true;
}

bool GameTextReader::CommerceLine(std::string_view line, GameTextSeen& seen) {
  if (Starts(line, "Commerce report for ")) {
    std::string_view rest = line.substr(20);
    size_t end = rest.find(": ");
    commerceStep_ = 0;
    // The computer's report is of the sector asked about; a report at the
    // dock is of the sector the ship is in.
    const int sector = portAsked_ >= 0 ? portAsked_ : shipSector_;
    portAsked_ = -1;
    if (end == std::string_view::npos || end == 0 || sector <= 0) return false;
    commerce_ = CommerceSeen{};
    commerce_.sector = sector;
    commerce_.portName = std::string(TrimView(rest.substr(0, end)));
    commerceStep_ = 1;
    commerceLines_ = 0;
    return true;
  }
  if (commerceStep_ == 0) return false;
  if (commerceStep_ == 1) {
    if (++commerceLines_ > kCommerceLines) commerceStep_ = 0;
    if (TrimView(line) == "Items     Status  Trading % of max OnBoard") commerceStep_ = 2;
    return commerceStep_ == 2;
  }
  if (commerceStep_ == 2) {
    commerceStep_ = Starts(TrimView(line), "-----") ? 3 : 0;
    return commerceStep_ == 3;
  }
  const int product = commerceStep_ - 3;
  if (!ProductLine(line, product, commerce_.products[static_cast<size_t>(product)])) {
    commerceStep_ = 0;
    return false;
  }
  if (product < 2) {
    ++commerceStep_;
    return true;
  }
  commerceStep_ = 0;
  seen.commerce.push_back(std::move(commerce_));
  return true;
}

bool GameTextReader::PortQuestionLine(std::string_view line) {
  std::optional<int> asked = PortQuestion(line);
  if (!asked) return false;
  portAsked_ = *asked;
  return true;
}

bool GameTextReader::ReportLine(std::string_view line, int width, GameTextSeen& seen) {
  if (TrimView(line) == ":") {
    report_ = Report::kAfterPrompt;
    return true;
  }
  if (report_ == Report::kNone) return false;
  SectorSeen sector;
  int portSector = 0;
  if ((report_ == Report::kAfterPrompt || report_ == Report::kSectors) &&
      SectorReportLine(line, width, sector)) {
    report_ = Report::kSectors;
    seen.sectors.push_back(std::move(sector));
    return true;
  }
  if ((report_ == Report::kAfterPrompt || report_ == Report::kPorts) &&
      PortReportLine(line, width, portSector)) {
    report_ = Report::kPorts;
    seen.portLines.push_back(PortLineSeen{portSector, std::string(line)});
    return true;
  }
  report_ = Report::kNone;
  return false;
}
