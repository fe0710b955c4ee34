#include "database/asset_listing.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/qelvar.h"
#include "core/sectors.h"
#include "core/text.h"
#include "database/db_files.h"
#include "database/line_reader.h"
#include "ui/screen.h"

namespace {

struct Asset {
  std::string sector;  // the sector field as the statistics file wrote it
  std::string port = " ";
  int planets = 0;
  std::string ship = std::string(8, ' ');
  std::string fighters = std::string(5, ' ');
  std::string armid = std::string(3, ' ');
  std::string limpet = std::string(3, ' ');
};

std::string Field(std::string_view text, int width) { return PadRight(Left(text, width), width); }

std::string AssetLine(int width, const Asset& a) {
  // A count above 99 does not fit the two columns; "**" says there are more.
  std::string planets = a.planets == 0   ? "  "
                        : a.planets > 99 ? "**"
                                         : (a.planets < 10 ? "0" : "") + std::to_string(a.planets);
  return Field(a.sector, width) + " : " + a.port + " : " + planets + " : " + a.ship + " : " + a.fighters +
         " : " + a.armid + " : " + a.limpet + " :";
}

// The head and tail lines, the columns after the sector moved on as far as
// the sector is wider than 4 characters.
std::string HeadLine(int width) {
  return "Sec  " + std::string(static_cast<size_t>(width - 4), ' ') +
         "Port #Plnts  Ship    Fghtrs  AMine  LMine";
}

std::string RuleLine(int width, char arrow) {
  const int shift = width - 4;
  std::string rule(static_cast<size_t>(46 + shift), '=');
  for (int column : {2, 8, 13, 20, 30, 37, 43})
    rule[static_cast<size_t>(column - 1 + (column > 2 ? shift : 0))] = arrow;
  return rule;
}

// The sector number a line of the statistics file begins with at `column`,
// however wide the game printed it.
std::string LeadingNumber(std::string_view line, int column) {
  std::string rest = Mid(line, column);
  size_t first = 0;
  while (first < rest.size() && static_cast<unsigned char>(rest[first]) <= 32) ++first;
  size_t end = first;
  while (end < rest.size() && rest[end] >= '0' && rest[end] <= '9') ++end;
  return rest.substr(first, end - first);
}

class Listing {
 public:
  explicit Listing(const Qelvar& qv) : qv_(qv), assets_(std::max(qv.cfg.UniverseSize, 0) + 1) {}
  // The asset of the sector in `numberField`, or nullptr for a line that names
  // no sector of this universe (blank lines, totals, "No ... Found" lines).
  // The line shows the sector right-justified whatever the section's columns.
  Asset* At(std::string_view numberField) {
    int sector = SectorField(numberField);
    if (!InUniverse(qv_, sector)) return nullptr;
    Asset& a = assets_[sector];
    a.sector = SectorText(qv_, sector);
    return &a;
  }
  std::string Text() const {
    std::string out;
    const int width = SectorWidth(qv_);
    const std::string head = HeadLine(width);
    out.append(head).append(kCrLf).append(RuleLine(width, 25)).append(kCrLf);
    for (size_t s = 1; s < assets_.size(); ++s)
      if (!assets_[s].sector.empty()) out.append(AssetLine(width, assets_[s])).append(kCrLf);
    out.append(RuleLine(width, 24)).append(kCrLf).append(head).append(kCrLf);
    return out;
  }

 private:
  const Qelvar& qv_;
  std::vector<Asset> assets_;
};

}  // namespace

void WriteAssetListing(Qelvar& qv, std::string_view gameName) {
  std::string game(gameName);
  std::string datName = game + ".DAT";
  if (!qv.platform.host.FileExists(datName)) return;
  Listing listing(qv);
  // The deployment lines keep their sector in W columns: their counts stand
  // one column further on with five-digit sectors.
  const int shift = SectorWidth(qv) - 4;
  LineSource dat(qv, datName);
  std::string line;
  while (dat.Next(line)) {
    std::string ending = Right(line, 8);
    if (ending == "d Ports:") {
      if (!dat.Next(line)) break;
      while (dat.Next(line) && Left(line, 2) != "--") {
        int at = InStr(line, "Class ");
        if (at == 0) continue;
        if (Asset* a = listing.At(LeadingNumber(line, 1))) a->port = Field(Mid(line, at + 6, 1), 1);
      }
    } else if (ending == "d Mines:") {
      if (!dat.Next(line)) break;
      bool limpet = false;
      while (dat.Next(line)) {
        std::string start = LTrim(Left(line, 4));
        if (!limpet && start == "** Y") {
          limpet = true;
          continue;
        }
        if (limpet && start == "----") break;
        if (Mid(line, 14 + shift, 3) == "  1") continue;  // a single mine is not worth a line
        if (Asset* a = listing.At(LeadingNumber(line, 1)))
          (limpet ? a->limpet : a->armid) = Field(Mid(line, 14 + shift, 3), 3);
      }
    } else if (ending == "ighters:") {
      if (!dat.Next(line)) break;
      while (dat.Next(line) && LTrim(Left(line, 4)) != "----") {
        if (Mid(line, 11 + shift, 6) == "     1") continue;
        if (Asset* a = listing.At(LeadingNumber(line, 1))) a->fighters = Field(Mid(line, 12 + shift, 5), 5);
      }
    } else if (ending == "ocation:") {
      if (!dat.Next(line)) break;
      while (dat.Next(line) && LTrim(Mid(line, 6, 4)) != "----") {
        if (Asset* a = listing.At(LeadingNumber(line, 6))) a->ship = Field(Mid(line, 37, 8), 8);
      }
    } else if (ending == "Planets:") {
      while (dat.Next(line) && LTrim(Left(line, 5)) != "-----") {
        if (Asset* a = listing.At(LeadingNumber(line, 1))) ++a->planets;
      }
    }
  }
  // A statistics file read in part would give a listing that lacks assets.
  if (dat.Failed()) {
    ShowMessage(qv, UnreadableFileMessage(datName, dat.Error()), 1);
    return;
  }
  ReplaceWholeFile(qv, game + ".AST", listing.Text());
}
