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
std::string HeadLine(const SectorLayout& layout) {
  return "Sec  " + std::string(static_cast<size_t>(layout.Shift()), ' ') +
         "Port #Plnts  Ship    Fghtrs  AMine  LMine";
}

std::string RuleLine(const SectorLayout& layout, char arrow) {
  const int shift = layout.Shift();
  std::string rule(static_cast<size_t>(46 + shift), '=');
  for (int column : {2, 8, 13, 20, 30, 37, 43})
    rule[static_cast<size_t>(column - 1 + (column > 2 ? shift : 0))] = arrow;
  return rule;
}

class Listing {
 public:
  explicit Listing(const Qelvar& qv) : qv_(qv), assets_(std::max(qv.cfg.UniverseSize, 0) + 1) {}
  // The asset of the sector, or nullptr for a line that names no sector of
  // this universe (blank lines, totals, "No ... Found" lines). The line shows
  // the sector right-justified whatever the section's columns.
  Asset* At(int sector) {
    if (!InUniverse(qv_, sector)) return nullptr;
    Asset& a = assets_[sector];
    a.sector = SectorText(qv_, sector);
    return &a;
  }
  std::string Text() const {
    std::string out;
    const SectorLayout layout = Sectors(qv_);
    const std::string head = HeadLine(layout);
    out.append(head).append(kCrLf).append(RuleLine(layout, 25)).append(kCrLf);
    for (size_t s = 1; s < assets_.size(); ++s)
      if (!assets_[s].sector.empty()) out.append(AssetLine(layout.width, assets_[s])).append(kCrLf);
    out.append(RuleLine(layout, 24)).append(kCrLf).append(head).append(kCrLf);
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
  const SectorLayout layout = Sectors(qv);
  const int width = layout.width;
  // The found entries and the deployment lines keep their sector in columns
  // 1 to W, and the deployments' counts stand one column further on with
  // five-digit sectors; a planet line's number is in columns 1 to W + 1.
  // Whatever stands elsewhere on a line (a total, a count) is no sector.
  const int shift = layout.Shift();
  LineSource dat(qv, datName);
  std::string line;
  while (dat.Next(line)) {
    std::string ending = Right(line, 8);
    if (ending == "d Ports:") {
      if (!dat.Next(line)) break;
      while (dat.Next(line) && Left(line, 2) != "--") {
        int at = InStr(line, "Class ");
        if (at == 0) continue;
        if (Asset* a = listing.At(SectorInColumns(line, 1, width))) a->port = Field(Mid(line, at + 6, 1), 1);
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
        if (Asset* a = listing.At(SectorInColumns(line, 1, width)))
          (limpet ? a->limpet : a->armid) = Field(Mid(line, 14 + shift, 3), 3);
      }
    } else if (ending == "ighters:") {
      if (!dat.Next(line)) break;
      while (dat.Next(line) && LTrim(Left(line, 4)) != "----") {
        if (Mid(line, 11 + shift, 6) == "     1") continue;
        if (Asset* a = listing.At(SectorInColumns(line, 1, width)))
          a->fighters = Field(Mid(line, 12 + shift, 5), 5);
      }
    } else if (ending == "ocation:") {
      if (!dat.Next(line)) break;
      while (dat.Next(line) && LTrim(Mid(line, 6, 4)) != "----") {
        if (Asset* a = listing.At(ShipLineSector(line))) a->ship = Field(Mid(line, 37, 8), 8);
      }
    } else if (ending == "Planets:") {
      while (dat.Next(line) && LTrim(Left(line, 5)) != "-----") {
        if (Asset* a = listing.At(SectorInColumns(line, 1, width + 1))) ++a->planets;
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
