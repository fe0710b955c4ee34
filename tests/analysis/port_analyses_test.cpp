// Nearest ports, paired ports and ports to rob.
#include "analysis/analysis_common.h"
#include "analysis/nearest_ports.h"
#include "analysis/paired_ports.h"
#include "analysis/path_finder.h"
#include "analysis/ports_to_rob.h"
#include "analysis_fixture.h"
#include "core/text.h"

namespace {

using PortAnalysisTest = AnalysisTest;

// A 41-character port-file line: for each product its sign ('-' buys), the
// amount and the stock percentage.
std::string PortLine(int sector, const std::string& signs, int ore, int org, int equ) {
  std::string line = Pad(sector) + " ";
  int pct[3] = {ore, org, equ};
  for (int k = 0; k < 3; ++k) {
    std::string amount = std::to_string(1000 + 10 * k);
    std::string p = std::to_string(pct[k]);
    line += std::string(1, signs[k]) + std::string(5 - amount.size(), ' ') + amount + " " +
            std::string(3 - p.size(), ' ') + p + "% ";
  }
  return line;
}

// Signs of a port of class 1..8 ('-' where the class buys).
std::string SignsOf(int cls) {
  static const char* const kBuys[9] = {"", "-- ", "- -", " --", "  -", " - ", "-  ", "   ", "---"};
  return kBuys[cls];
}

// --- Nearest ports -------------------------------------------------------

TEST_F(PortAnalysisTest, NearestPortsByDistanceThenDiscoveryOrder) {
  // 1 warps to 5, 3, 2 (in that slot order); 5 leads on to 2's port again
  // (met first at distance 1) and to 9; 3 to 4.
  Universe({{1, {5, 3, 2}}, {5, {2, 9}}, {3, {4}}, {2, {1}}, {4, {}}, {9, {}}});
  SetClass(1, '8');  // the start is never listed
  SetClass(5, '1');
  SetClass(2, '0');  // a class 0 port
  SetClass(4, '7');
  SetClass(9, '3');
  EXPECT_EQ(NearestPortEntries(*qv, 1, 1), (std::vector<std::string>{"   5 : BBS (1)", "   2 : 0 (1)"}));
  EXPECT_EQ(NearestPortEntries(*qv, 1, 2),
            (std::vector<std::string>{"   5 : BBS (1)", "   2 : 0 (1)", "   9 : SBB (2)", "   4 : SSS (2)"}));
}

TEST_F(PortAnalysisTest, NearestPortsMeetAtMost699Sectors) {
  // A tree of six warps a sector, numbered in the order the search meets them.
  std::map<int, std::vector<int>> warps;
  int next = 2;
  for (int s = 1; s <= 259; ++s)
    for (int k = 0; k < 6; ++k) warps[s].push_back(next++);
  Universe(warps, 2000);
  for (int s = 2; s < next; ++s) SetClass(s, '4');
  std::vector<std::string> ports = NearestPortEntries(*qv, 1, 5);
  ASSERT_EQ(ports.size(), 699u);
  EXPECT_EQ(ports.back(), " 700 : SSB (4)");
}

TEST_F(PortAnalysisTest, NearestPortsPageAfterNineteen) {
  // Twenty ports within two warps: 2..7 next to 1, 8..21 beyond.
  std::map<int, std::vector<int>> warps{
      {1, {2, 3, 4, 5, 6, 7}}, {2, {8, 9, 10, 11, 12, 13}}, {3, {14, 15, 16, 17, 18, 19}}, {4, {20, 21}}};
  Universe(warps);
  for (int s = 2; s <= 21; ++s) SetClass(s, '2');
  // A bad start and a bad distance are asked again; a space ends the page,
  // and the last key is typed ahead and thrown away.
  Keys("0<Enter>1<Enter>6<Enter>2<Enter> x");
  NearestPorts(*qv);
  EXPECT_EQ(ShownCount("Enter a starting sector:"), 2);
  EXPECT_EQ(ShownCount("Enter distance (max 5) :"), 2);
  EXPECT_EQ(PrintedAt(20, 3), (std::vector<std::string>{"   2 : BSB (1)", "  21 : BSB (2)"}));
  EXPECT_EQ(LastPrintedAt(24, 43), "  20 : BSB (2)");  // the 19th
  EXPECT_EQ(LastPrintedAt(24, 67), "<MORE>");
  EXPECT_TRUE(Shown("All Done!"));
  EXPECT_TRUE(TestKeys(*platform_).Empty());

  // Exactly nineteen: the page still waits for its key before "All Done!".
  SetClass(21, ' ');
  drawn.clear();
  Keys("1<Enter>2<Enter> x");
  NearestPorts(*qv);
  std::vector<std::string> order;
  for (const auto& d : drawn)
    if (d.text == "<MORE>" || d.text == "All Done!") order.push_back(d.text);
  EXPECT_EQ(order, (std::vector<std::string>{"<MORE>", "All Done!"}));
  EXPECT_TRUE(TestKeys(*platform_).Empty());
}

// --- Paired ports --------------------------------------------------------

TEST_F(PortAnalysisTest, PairsAreFoundFromTheWarpsOfTheOtherPort) {
  // Type 1: A class 1, B class 2, C class 4, D class 5.
  Universe({{10, {20}},        // A -> B: listed
            {11, {}},          // A, joined only from B's side: not listed
            {20, {11, 30}},    // B
            {30, {20, 40}},    // D -> B: listed
            {40, {}},          // C
            {12, {40, 120}}},  // A -> C: listed
           1000);
  SetClass(10, '1');
  SetClass(11, '1');
  SetClass(12, '1');
  SetClass(20, '2');
  SetClass(30, '5');
  SetClass(40, '4');
  // B's key over lists A and D, then C's key over A and D.
  EXPECT_EQ(FindPairedPorts(*qv, 1),
            (std::vector<std::string>{"  20 <>   10 ", "  20 <>   30 ", "  40 <>   12 ", "  40 <>   30 "}));
  // Type 2: A class 1, B class 3, C class 4, D class 6.
  EXPECT_EQ(FindPairedPorts(*qv, 2), (std::vector<std::string>{"  40 <>   12 "}));
  // Type 4 also looks for B's key in list C: C (class 3) -> B (class 2).
  SetClass(30, '3');
  SetClass(10, '8');
  EXPECT_EQ(FindPairedPorts(*qv, 4), (std::vector<std::string>{"  20 <>   10 ", "  20 <>   30 "}));
}

TEST_F(PortAnalysisTest, PairListHoldsATwentiethOfTheUniverse) {
  std::map<int, std::vector<int>> warps;
  for (int s = 1; s <= 120; ++s) warps[s] = {500};  // 120 A ports next to one B port
  warps[500] = {};
  Universe(warps, 1000);
  for (int s = 1; s <= 120; ++s) SetClass(s, '1');
  SetClass(500, '2');
  // The class lists hold 100 sectors, the pair list 50.
  std::vector<std::string> pairs = FindPairedPorts(*qv, 1);
  ASSERT_EQ(pairs.size(), 50u);
  EXPECT_EQ(pairs.back(), " 500 <>   50 ");
}

TEST_F(PortAnalysisTest, PairedPortsMarksAndReport) {
  // Five pairs of type 1 (odd: the last line holds one pair) and two of type 4.
  std::map<int, std::vector<int>> warps;
  for (int k = 0; k < 5; ++k) warps[100 + k] = {200 + k};
  for (int k = 0; k < 5; ++k) warps[200 + k] = {};
  Universe(warps, 1000);
  for (int k = 0; k < 5; ++k) {
    SetClass(100 + k, '1');
    SetClass(200 + k, '2');
  }
  // Organics and equipment of both ports: 93 and 100 pass, 92 does not.
  Write("G.PRT", Crlf({PortLine(100, SignsOf(1), 50, 93, 100), PortLine(101, SignsOf(1), 50, 92, 100),
                       PortLine(102, SignsOf(1), 50, 100, 99), PortLine(200, SignsOf(2), 50, 100, 93),
                       PortLine(201, SignsOf(2), 50, 93, 93), PortLine(202, SignsOf(2), 50, 93, 92),
                       PortLine(203, SignsOf(2), 50, 93, 93), "not a port line"}));
  std::string table0 = qv->db.SectorTable[100];
  ASSERT_TRUE(SavePairedPorts(*qv, "G", 1));
  EXPECT_EQ(Undated(Read("G.BST")), Golden("paired-type1.BST", Undated(Read("G.BST"))));
  EXPECT_TRUE(Shown("5 pairs written to G.BST"));
  // The table keeps its warps and classes.
  EXPECT_EQ(qv->db.SectorTable[100], table0);
  EXPECT_EQ(StandardRoute(*qv, 100, 200).count, 1);

  // Type 4: equipment above 98.
  for (int k = 0; k < 2; ++k) SetClass(100 + k, '8');
  ASSERT_TRUE(SavePairedPorts(*qv, "G", 4));
  EXPECT_EQ(Undated(Read("G.BST")), Golden("paired-type4.BST", Undated(Read("G.BST"))));
}

TEST_F(PortAnalysisTest, StockThresholdsOfEachPairType) {
  // Each type's two products (equipment alone for type 4) at the threshold
  // and one above it: the first port of each pair holds the stock tested.
  struct Case {
    int type;
    int ore, org, equ;
    bool marked;
  } cases[] = {
      {1, 0, 93, 93, true},   {1, 0, 92, 100, false},   {1, 0, 100, 92, false}, {2, 93, 0, 93, true},
      {2, 92, 0, 100, false}, {3, 93, 93, 0, true},     {3, 100, 92, 0, false}, {4, 0, 0, 99, true},
      {4, 0, 0, 98, false},   {4, 100, 100, 98, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.ore) + " " + std::to_string(c.org) + " " +
                 std::to_string(c.equ));
    Write("G.PRT", Crlf({PortLine(7, "   ", c.ore, c.org, c.equ)}));
    std::vector<std::string> pairs = {"   7 <>    8 "};
    ASSERT_TRUE(MarkBestPairs(*qv, "G", c.type, pairs));
    EXPECT_EQ(pairs[0], c.marked ? "*    7 <>    8 " : "   7 <>    8 ");
  }
}

TEST_F(PortAnalysisTest, TheSecondPortIsTheOneAfterTheArrows) {
  // A pair ends in its second key's blank: for a four-digit second port its
  // last four characters name another sector (" 300" for 4300), which must
  // not decide the mark.
  qv->cfg.UniverseSize = 5000;
  struct Case {
    int second, secondStock, decoyStock;
    std::string marked;
  } cases[] = {
      {4300, 100, 50, "   7 <> 4300 *"},
      {4300, 50, 100, "   7 <> 4300 "},
      {43, 100, 50, "   7 <>   43 *"},
      {5, 50, 100, "   7 <>    5 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marked);
    Write("G.PRT", Crlf({PortLine(7, "   ", 0, 50, 50), PortLine(300, "   ", 0, c.decoyStock, c.decoyStock),
                         PortLine(c.second, "   ", 0, c.secondStock, c.secondStock)}));
    std::vector<std::string> pairs = {"   7 <> " + PadLeft(std::to_string(c.second) + " ", 5)};
    ASSERT_TRUE(MarkBestPairs(*qv, "G", 1, pairs));
    EXPECT_EQ(pairs[0], c.marked);
  }
}

TEST_F(PortAnalysisTest, PairedPortsWritesNothingWithoutPairsOrPortFile) {
  Universe({{10, {20}}, {20, {}}});
  SetClass(10, '1');
  SetClass(20, '2');
  EXPECT_FALSE(SavePairedPorts(*qv, "G", 1));  // no port file
  EXPECT_FALSE(Exists("G.BST"));
  EXPECT_TRUE(Shown("You have reached 50% completion."));
  EXPECT_TRUE(Shown("1 pair found, but no G.PRT to mark them: nothing written"));
  Write("G.PRT", Crlf({PortLine(10, SignsOf(1), 1, 1, 1)}));
  drawn.clear();
  EXPECT_FALSE(SavePairedPorts(*qv, "G", 3));  // no pair of that type
  EXPECT_FALSE(Exists("G.BST"));
  // The progress text does not stay as if the search were still going on.
  EXPECT_EQ(drawn.back().text, "No pairs found");
}

TEST_F(PortAnalysisTest, PairedPortsDialogueAndTheNoticeForBigUniverses) {
  Universe({{10, {20}}, {20, {}}}, 3000);
  SetClass(10, '1');
  SetClass(20, '2');
  Write("G.PRT", Crlf({PortLine(10, SignsOf(1), 1, 1, 1)}));
  Keys("9x1");  // keys other than 1..4 are ignored
  PairedPorts(*qv, "G");
  EXPECT_TRUE(Shown("Please wait while data is processed!"));
  EXPECT_TRUE(Exists("G.BST"));
  Universe({{10, {20}}, {20, {}}}, 3001);
  SetClass(10, '1');
  SetClass(20, '2');
  Keys("1");
  PairedPorts(*qv, "G");
  EXPECT_TRUE(Shown("Due to size of universe, this could take some time. Please be patient!"));
}

// --- Ports to rob --------------------------------------------------------

TEST_F(PortAnalysisTest, PortsToRobThresholdsAndReport) {
  Write("G.PRT", Crlf({"header text", PortLine(5, "   ", 1, 1, 85), PortLine(6, "   ", 1, 1, 86),
                       PortLine(7, "-- ", 1, 1, 49), PortLine(8, "  -", 1, 1, 10),    // buys equipment
                       PortLine(9, " - ", 1, 1, 50), PortLine(9999, "   ", 1, 1, 1),  // no such sector
                       PortLine(1000, "   ", 1, 1, 0)}));
  PortsToRob(*qv, "G");
  EXPECT_EQ(Undated(Read("G.BST")), Golden("rob.BST", Undated(Read("G.BST"))));
  EXPECT_TRUE(Shown("4 ports to rob written to G.BST"));
}

TEST_F(PortAnalysisTest, PortsToRobWithoutPortsAndAtCapacity) {
  PortsToRob(*qv, "G");  // no port file
  EXPECT_EQ(Undated(Read("G.BST")),
            Crlf({"mm-dd-yyyy", "Best Ports For Robbing Credits    (* denotes a first choice)", " ",
                  "   No ports qualified."}));
  EXPECT_TRUE(Shown("No G.PRT to read: no ports qualified (written to G.BST)"));
  Write("G.PRT", Crlf({PortLine(5, "  -", 1, 1, 10)}));
  PortsToRob(*qv, "G");
  EXPECT_TRUE(Shown("No ports qualified (written to G.BST)"));
  std::vector<std::string> lines;
  for (int s = 1; s <= 600; ++s) lines.push_back(PortLine(s, "   ", 1, 1, 60));
  Write("G.PRT", Crlf(lines));
  PortsToRob(*qv, "G");
  std::string report = Read("G.BST");
  EXPECT_NE(report.find(" 500     \r\n"), std::string::npos);
  EXPECT_EQ(report.find(" 501"), std::string::npos);
  EXPECT_TRUE(Shown("500 ports to rob written to G.BST"));
}

}  // namespace
