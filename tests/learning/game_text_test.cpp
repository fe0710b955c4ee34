// Reading the universe out of the game's lines: the real game's screens as
// other players captured them, and the lines a chat or a message could bring
// that only look like them.
#include "learning/game_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "terminal/gametext.h"

namespace {

GameTextSeen Read(const std::vector<std::string>& lines, int width = 4) {
  GameTextReader reader;
  GameTextSeen seen;
  for (const std::string& line : lines) reader.Line(line, width, seen);
  return seen;
}

// The plain lines of a capture's stream, or nothing when the capture is not there.
std::vector<std::string> CaptureLines(const std::string& file) {
  std::string stream;
  for (const std::string& chunk : gametext::Chunks(file)) stream += chunk;
  return gametext::PlainLines(stream);
}

// The warp lists the game showed, by sector (the last one shown of each).
std::map<int, std::vector<int>> Warps(const GameTextSeen& seen) {
  std::map<int, std::vector<int>> warps;
  for (const SectorSeen& s : seen.sectors)
    if (s.warpsShown) warps[s.sector] = s.warps;
  return warps;
}

std::vector<std::vector<int>> Routes(const GameTextSeen& seen) {
  std::vector<std::vector<int>> routes;
  for (const RouteSeen& r : seen.routes) routes.push_back(r.sectors);
  return routes;
}

struct Capture {
  const char* file;
  std::map<int, std::vector<int>> warps;
  std::map<int, int> classes;  // sector -> port class, for the displays that named a port
};

class RealCaptures : public ::testing::TestWithParam<Capture> {};

TEST_P(RealCaptures, TeachExactlyTheWarpsTheyShow) {
  const Capture& c = GetParam();
  std::vector<std::string> lines = CaptureLines(c.file);
  if (lines.empty()) GTEST_SKIP() << c.file << " is not there";
  GameTextSeen seen = Read(lines);
  EXPECT_EQ(Warps(seen), c.warps);
  std::map<int, int> classes;
  for (const SectorSeen& s : seen.sectors) {
    if (s.port == SectorSeen::Port::kShown) classes[s.sector] = s.portClass;
    // A display without a Ports line says the sector has none.
    if (s.port == SectorSeen::Port::kNone) {
      EXPECT_FALSE(c.classes.contains(s.sector)) << s.sector;
    }
  }
  EXPECT_EQ(classes, c.classes);
  EXPECT_TRUE(seen.routes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Displays, RealCaptures,
    ::testing::Values(Capture{"mrdon-twist_integration-parsing_sector_move.script",
                              {{705, {279, 903, 927}}, {279, {578, 705, 810, 844, 877}}},
                              {}},
                      Capture{"mrdon-twist_integration-parsing_multiple_sectors_data@ff2ed7f.txt",
                              {{2142, {8247, 18964}}, {18964, {2142, 10424}}},
                              {{2142, 1}}},
                      Capture{"mrdon-twist_integration-parsing_new_sector_data@ff2ed7f.txt",
                              {{2142, {8247, 18964}}, {8247, {2142, 13975, 16563, 16589}}, {13975, {8247}}},
                              {{2142, 1}, {13975, 1}}},
                      Capture{"mrdon-twist_integration-parsing_info_test.script",
                              {{190, {39, 79, 199, 274, 776, 815}}},
                              {{190, 9}}}));

TEST(GameText, HoloScanDisplayOfACrowdedSector) {
  std::ifstream in(std::string(QV_GAMETEXT_DIR) +
                   "/TW2002-mombot_mombot5.0-source-modes-cashing-gpm.ts.holo-sector.txt");
  if (!in) GTEST_SKIP() << "the holo capture is not there";
  std::vector<std::string> lines;
  bool display = false;
  for (std::string line; std::getline(in, line);) {
    if (display) {
      lines.push_back(line);
    } else {
      display = line.starts_with("## WITH LEADING");
    }
  }
  GameTextSeen seen = Read(lines, 5);
  ASSERT_EQ(seen.sectors.size(), 1u);
  const SectorSeen& s = seen.sectors[0];
  EXPECT_EQ(s.sector, 13893);
  EXPECT_EQ(s.warps, (std::vector<int>{951, 1530, 1987, 3550, 8202, 9986}));
  EXPECT_EQ(s.port, SectorSeen::Port::kNone);
}

TEST(GameText, StarDockAndClassZeroAsTheGameNamesThem) {
  GameTextSeen seen =
      Read({"Sector  : 190 in The Federation.", "Beacon  : FedSpace, FedLaw Enforced",
            "Ports   : Stargate Alpha I, Class 9 (Special) (StarDock)", "Warps to Sector(s) :  39 - 79", "",
            "Sector  : 1 in The Federation.", "Ports   : Sol, Class 0 (Special)", "Planets : (M) Terra",
            "Warps to Sector(s) :  2 - 3 - 4"});
  ASSERT_EQ(seen.sectors.size(), 2u);
  EXPECT_EQ(seen.sectors[0].portClass, 9);
  EXPECT_EQ(seen.sectors[0].portName, "Stargate Alpha I");
  EXPECT_EQ(seen.sectors[0].warpsText, "39 - 79");
  EXPECT_EQ(seen.sectors[1].portClass, 0);
  EXPECT_EQ(seen.sectors[1].portName, "Sol");
}

TEST(GameText, AProbeShowsPortsOnItsFlightAndEachHopIsAWarp) {
  std::vector<std::string> lines = CaptureLines("mrdon-twist_integration-parsing_probe_test.script");
  if (lines.empty()) GTEST_SKIP() << "the probe capture is not there";
  GameTextSeen seen = Read(lines);
  // The probe's displays of unexplored sectors have no warp list; the ports
  // they name still count.
  EXPECT_TRUE(Warps(seen).empty());
  std::map<int, int> classes;
  for (const SectorSeen& s : seen.sectors) {
    EXPECT_TRUE(s.probe);
    classes[s.sector] = s.portClass;
  }
  EXPECT_EQ(classes, (std::map<int, int>{{274, 7}, {174, 6}, {177, 1}, {510, 2}}));
  // From the sector the prompt named, through every sector it entered.
  EXPECT_EQ(Routes(seen), (std::vector<std::vector<int>>{{190, 274},
                                                         {274, 174},
                                                         {174, 66},
                                                         {66, 177},
                                                         {177, 946},
                                                         {946, 403},
                                                         {403, 328},
                                                         {328, 510},
                                                         {510, 493}}));
}

TEST(GameText, CommerceReportOfThePortDockedAt) {
  for (const char* file : {"mrdon-twist_integration-parsing_sector_and_port_data@ff2ed7f.txt",
                           "mrdon-twist_integration-parsing_port-buy.script"}) {
    std::vector<std::string> lines = CaptureLines(file);
    if (lines.empty()) GTEST_SKIP() << file << " is not there";
    GameTextSeen seen = Read(lines);
    ASSERT_EQ(seen.commerce.size(), 1u) << file;
    const CommerceSeen& c = seen.commerce[0];
    if (c.sector == 2142) {
      EXPECT_EQ(c.portName, "Ranger Annex");
      EXPECT_TRUE(c.products[0].buys);
      EXPECT_EQ(c.products[1].amount, 790);
      EXPECT_FALSE(c.products[2].buys);
      EXPECT_EQ(c.products[2].amount, 1100);
      EXPECT_EQ(c.products[2].percent, 100);
    } else {
      EXPECT_EQ(c.sector, 286) << file;
      EXPECT_EQ(c.portName, "Grav");
      for (const auto& p : c.products) EXPECT_FALSE(p.buys);
      EXPECT_EQ(c.products[0].amount, 2500);
    }
  }
}

// The computer's port report is of the sector the player asked about (the
// one in brackets when Enter alone answered); a report at the dock is of the
// sector the ship is in.
TEST(GameText, CommerceReportsBelongToTheSectorAskedAboutOrTheShips) {
  const std::vector<std::string> report = {"",
                                           "Commerce report for Grav: 10:02:07 PM Sun Aug 17, 2053",
                                           "",
                                           " Items     Status  Trading % of max OnBoard",
                                           " -----     ------  ------- -------- -------",
                                           "Fuel Ore   Selling   2500    100%       0",
                                           "Organics   Selling   1180    100%       0",
                                           "Equipment  Buying    1180     50%       0"};
  const std::string computer = "Computer command [TL=00:00:00]:[5] (?=Help)? R";
  const std::string dock = "Command [TL=00:00:00]:[5] (?=Help)? : P";
  struct Case {
    std::vector<std::string> before;
    int sector;  // 0: no report taken
  } cases[] = {
      {{computer, "", "What sector is the port in? [5] 7"}, 7},
      {{computer, "", "What sector is the port in? [5] "}, 5},
      {{computer, "", "What sector is the port in? [5] 0"}, 0},
      {{computer, "", "What sector is the port in? [5] x7"}, 0},
      {{dock}, 5},
      // A question left at its prompt: the next dock is the ship's sector again.
      {{computer, "What sector is the port in? [5] 7", "I have no information about a port in that sector.",
        dock},
       5},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = c.before;
    lines.insert(lines.end(), report.begin(), report.end());
    GameTextSeen seen = Read(lines);
    SCOPED_TRACE(::testing::PrintToString(c.before));
    if (c.sector == 0) {
      EXPECT_TRUE(seen.commerce.empty());
      continue;
    }
    ASSERT_EQ(seen.commerce.size(), 1u);
    EXPECT_EQ(seen.commerce[0].sector, c.sector);
    EXPECT_EQ(seen.commerce[0].portName, "Grav");
    EXPECT_TRUE(seen.commerce[0].products[2].buys);
  }
}

TEST(GameText, CoursePlotsAreRoutes) {
  GameTextSeen seen = Read({
      "Computer command [TL=00:00:00]:[1] (?=Help)? F",
      "The shortest path (9 hops, 27 turns) from sector 1 to sector 500 is:",
      "1 > 2 > 3 > (4) > 5 > 6 > 7 >",
      " 8 > (9) > 500",
      "FM > 7",
      "  TO > 12",
      "7 > 12",
      "The shortest path (1 hop, 3 turns) from sector 12 to sector 13 is:",
      "12 > 13",
  });
  EXPECT_EQ(Routes(seen),
            (std::vector<std::vector<int>>{{1, 2, 3, 4, 5, 6, 7, 8, 9, 500}, {7, 12}, {12, 13}}));
}

TEST(GameText, InterrogationReportsAskedForByHand) {
  GameTextSeen seen =
      Read({":", "   1    2    3    4", "   2    1", "", ":", "   2 - 2780 100% - 1790 100%   1100  98% ",
            "  17   3180  91%   2500 100% - 1300  45% ", ""});
  EXPECT_EQ(Warps(seen), (std::map<int, std::vector<int>>{{1, {2, 3, 4}}, {2, {1}}}));
  ASSERT_EQ(seen.portLines.size(), 2u);
  EXPECT_EQ(seen.portLines[1].sector, 17);
  EXPECT_EQ(seen.portLines[1].line, "  17   3180  91%   2500 100% - 1300  45% ");

  std::vector<std::string> report =
      CaptureLines("mrdon-twist_integration-parsing_sector_report_data@cb38ebc.txt");
  if (report.empty()) GTEST_SKIP() << "the sector report capture is not there";
  std::map<int, std::vector<int>> wide = Warps(Read(report, 5));
  EXPECT_EQ(wide.at(1), (std::vector<int>{2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(wide.at(19987), (std::vector<int>{2173, 2278, 10866}));
  // The same lines in a game of 4-character sectors are no report of it.
  EXPECT_TRUE(Warps(Read(report, 4)).empty());
}

// Lines a chat, a message or a half-drawn screen can bring: each teaches nothing.
TEST(GameText, LinesThatOnlyLookLikeTheGamesScreens) {
  const std::vector<std::vector<std::string>> cases = {
      {"Bob: Sector  : 5 in uncharted space.", "Warps to Sector(s) :  1 - 2"},
      {"'Sector  : 5 in uncharted space.", "'Warps to Sector(s) :  1 - 2"},
      {"Warps to Sector(s) :  1 - 2"},
      {"Sector  : 5 in uncharted space.", "Incoming transmission from Bob:", "Warps to Sector(s) :  1 - 2"},
      {"Sector  : 5 in uncharted space.", "", "Warps to Sector(s) :  1 - 2"},
      {"Sector  : 5 in uncharted space.", "Bob says: come to 5", "Warps to Sector(s) :  1 - 2"},
      {"Sector  : 5 in uncharted space.", "Ports   : Fake, Class 9 (Special) (StarDock)", ""},
      {"Sector  : 5 in uncharted space.", "Warps to Sector(s) :  1 - 2 - and more"},
      {"Sector  : 5 in uncharted space.", "Warps to Sector(s) :  1 - 2 - 3 - 4 - 5 - 6 - 7"},
      {"Sector  : five in uncharted space.", "Warps to Sector(s) :  1 - 2"},
      {"1 > 2 > 3"},
      {"The shortest path (2 hops, 6 turns) from sector 1 to sector 3 is:", "1 > 2 > 4"},
      {"The shortest path (3 hops, 9 turns) from sector 1 to sector 3 is:", "1 > 2 > 3"},
      {"The shortest path (2 hops, 6 turns) from sector 1 to sector 3 is:", "", "1 > 2 > 3"},
      {"FM > 1", "Bob says hello", "1 > 2 > 3"},
      {"   1    2    3"},
      {":", "Bob: hi", "   1    2    3"},
      {":", "   1    2   x3"},
      {"Commerce report for Grav: 10:02:07 PM Sun Aug 17, 2053",
       " Items     Status  Trading % of max OnBoard", " -----     ------  ------- -------- -------",
       "Fuel Ore   Selling   2500    100%       0"},
  };
  for (const auto& lines : cases) {
    std::vector<std::string> withPrompt = {"Command [TL=00:00:00]:[286] (?=Help)? : "};
    withPrompt.insert(withPrompt.end(), lines.begin(), lines.end());
    GameTextSeen seen = Read(withPrompt);
    EXPECT_TRUE(seen.Empty()) << ::testing::PrintToString(lines);
  }
}

}  // namespace
