// The files the analyses read, as our own writers wrote them and as other
// programs and editors leave them.
#include <sys/stat.h>

#include "analysis/paired_ports.h"
#include "analysis/path_finder.h"
#include "analysis/ports_to_rob.h"
#include "analysis_fixture.h"
#include "database/log_scanner.h"
#include "support/ordinary_user.h"

namespace {

using FileReadersTest = AnalysisTest;

TEST_F(FileReadersTest, FightersFromAStatisticsFileTheLogScanWrote) {
  std::string log =
      "Command [TL=00:00:00]:[1] (?=Help)? : G\r\n" + std::string(9, ' ') + "  Fighters  Deployed\r\n";
  for (int s : {12, 345, 6}) log += "  " + Pad(s) + "        1500       Personal Defensive\r\n";
  log += std::string(19, ' ') + "Total     4500\r\n";
  Write("G.LOG", log);
  ScanCaptureLog(*qv, "G");
  ASSERT_TRUE(Exists("G.DAT"));
  EXPECT_EQ(ReadDeployedFighters(*qv, "G"), (std::vector<int>{12, 345, 6}));
}

TEST_F(FileReadersTest, FightersFromAFileEditedElsewhere) {
  // LF line ends, a tab, a damaged line, the last line without its line end.
  Write("G.DAT",
        "** You Have These Deployed Fighters:\n\n  12\tPersonal\n\x01\x02garbage\n 345 Personal\n"
        "                 Total");
  EXPECT_EQ(ReadDeployedFighters(*qv, "G"), (std::vector<int>{12, 345}));
}

TEST_F(FileReadersTest, PortFileEditedElsewhere) {
  const std::string sells = "  12 -  100  50% -  100  50%    100  10% ";
  const std::string buys = "  13 -  100  50% -  100  50% -  100  10% ";
  // LF ends, a tab-damaged line and a line of garbage, the last line without
  // its end and without the blank after its last "%".
  Write("G.PRT", sells + "\n\t 14 x\n\xff\xfe\n" + buys + "\n  15    100 100%   100 100%    100  99%");
  PortsToRob(*qv, "G");
  std::string report = Read("G.BST");
  EXPECT_NE(report.find("  12*"), std::string::npos);
  EXPECT_EQ(report.find("  15"), std::string::npos);  // 99 per cent left
  EXPECT_EQ(report.find("  13"), std::string::npos);

  // The pair marks read the same lines: 15 stocked above 98 (type 4).
  Universe({{15, {16}}, {16, {}}});
  SetClass(15, '8');
  SetClass(16, '2');
  std::vector<std::string> pairs = FindPairedPorts(*qv, 4);
  ASSERT_EQ(pairs.size(), 1u);
  ASSERT_TRUE(MarkBestPairs(*qv, "G", 4, pairs));
  EXPECT_EQ(pairs[0], "  16 <>   15 *");
}

TEST_F(FileReadersTest, APortFileThatCannotBeReadLeavesTheReportAlone) {
  Write("G.PRT", "  12 -  100  50% -  100  50%    100  10% \r\n");
  Write("G.BST", "the last report\r\n");
  chmod("G.PRT", 0);
  Universe({{12, {13}}, {13, {}}});
  SetClass(12, '1');
  SetClass(13, '2');
  {
    AsOrdinaryUser player(dir_);
    PortsToRob(*qv, "G");
    EXPECT_FALSE(SavePairedPorts(*qv, "G", 1));
  }
  chmod("G.PRT", 0644);
  EXPECT_EQ(Read("G.BST"), "the last report\r\n");
  EXPECT_TRUE(Shown("Unable to read G.PRT (Permission denied) - file left as it is"));
}

}  // namespace
