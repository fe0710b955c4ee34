#include "database/asset_listing.h"

#include "core/text.h"
#include "database/log_scanner.h"
#include "db_fixture.h"

namespace {

using AssetTest = DbTest;

std::string Right(int64_t n, size_t width) { return PadLeft(std::to_string(n), static_cast<int>(width)); }

// The game's screens as a capture log holds them, in the columns the game
// prints: the scans end with total lines whose counts (1,500 fighters, 7
// mines, 2 planets) stand where no sector is. The planet and ship lines print
// the sector in the game's sector width, the deployments in six columns.
std::string GameScreens(size_t width, int planet, int fighters, int ship) {
  const std::string personal = "Personal  ";
  return Crlf({PadLeft("Personal Planet Scan", 47),
               "",
               " Sector  Planet Name           Ore   Org   Equ  Fighters  Citadel",
               "  " + Right(planet, width) + "  Terra II",
               "  " + Right(planet, width) + "  Terra III",
               PadLeft("2 planet(s)", 50) + " Total",
               "",
               " Deployed  Fighters  Scan",
               "",
               " Sector    Fighters    Personal/Corp    Mode      Tolls",
               std::string(57, '='),
               Right(fighters, 6) + PadLeft("1,000", 12) + std::string(7, ' ') + personal + "Defensive",
               Right(300, 6) + Right(500, 12) + std::string(7, ' ') + personal + "Offensive",
               PadLeft("1,500", 18) + " Total" + PadLeft("0", 31) + " Total",
               "",
               "  Deployed Armid Mine  Scan",
               "",
               " Sector     Mines      Personal/Corp",
               std::string(37, '='),
               Right(fighters, 6) + Right(6, 12) + std::string(7, ' ') + "Personal",
               Right(300, 6) + Right(1, 12) + std::string(7, ' ') + "Personal",
               PadLeft("7", 18) + " Total",
               "",
               "     Deployed   Limpet  Scan",
               "",
               "No mines deployed",
               "<Active Ship Scan>",
               "",
               " Ship  Sect Name",
               std::string(64, '-'),
               PadRight("   1 " + Right(ship, width) + " Speedy", 36) + "Merchant Cruiser",
               ""});
}

// The listing names the sectors of the game's lines and nothing else: the
// total lines add no fighters, mines or planets to a sector of their count,
// at either sector width.
TEST_F(AssetTest, TotalLinesAreNoSectorsAtEitherWidth) {
  struct Case {
    int size;
    size_t width;
    int planet, fighters, ship;
    std::vector<std::string> lines;
  } cases[] = {
      {1000,
       4,
       345,
       77,
       88,
       {"  77 :   :    :          : 1,000 :   6 :     :", "  88 :   :    : Merchant :       :     :     :",
        " 300 :   :    :          :   500 :     :     :", " 345 :   : 02 :          :       :     :     :"}},
      {20000,
       5,
       12345,
       13576,
       19999,
       {"  300 :   :    :          :   500 :     :     :", "12345 :   : 02 :          :       :     :     :",
        "13576 :   :    :          : 1,000 :   6 :     :",
        "19999 :   :    : Merchant :       :     :     :"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    qv->cfg.UniverseSize = c.size;
    qv->db.BustedFlags.assign(static_cast<size_t>(c.size) + 1, 0);
    std::filesystem::remove("G.DAT");
    Write("G.LOG", GameScreens(c.width, c.planet, c.fighters, c.ship));
    ASSERT_TRUE(ScanCaptureLog(*qv, "G"));
    const std::string ast = Read("G.AST");
    std::vector<std::string> lines;
    for (std::string_view rest = ast; !rest.empty();) {
      const size_t end = rest.find("\r\n");
      lines.emplace_back(rest.substr(0, end));
      rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 2);
    }
    ASSERT_EQ(lines.size(), c.lines.size() + 4) << ast;
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end() - 2), c.lines) << ast;
  }
}

TEST_F(AssetTest, MineSectionsAndSectorsOutsideTheUniverse) {
  std::string dashes(78, '-');
  Write("G.DAT", Crlf({"** You Found These Planets And Ports:",
                       " ",
                       "9999 : Far, Class 0 (Special)        : 1",
                       "",
                       dashes,
                       "** You Have These Deployed Armid Mines:",
                       "",
                       "  40          12       Personal",
                       "                 Total",
                       "",
                       "** You Have These Deployed Limpet Mines:",
                       "",
                       "  40           7       Personal",
                       "  41           1       Personal",
                       "  42         250       Corp",
                       "",
                       dashes,
                       "** You Have These Deployed Fighters:",
                       "",
                       "  42        1000       Corp"}));
  WriteAssetListing(*qv, "G");
  std::string text = Read("G.AST");
  EXPECT_NE(text.find("\r\n  40 :   :    :          :       :  12 :   7 :\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\n  42 :   :    :          :  1000 :     : 250 :\r\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("  41 :"), std::string::npos);  // a single limpet is not listed
  EXPECT_EQ(text.find("9999"), std::string::npos);    // not a sector of this universe

  WriteAssetListing(*qv, "NONE");
  EXPECT_FALSE(Exists("NONE.AST"));
}

}  // namespace
