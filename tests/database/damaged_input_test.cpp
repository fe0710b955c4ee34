// Every reader of the database files against damaged files: it must finish,
// keep its indexes inside the universe and leave readable files behind.
#include <random>

#include "database/asset_listing.h"
#include "database/busted_ports.h"
#include "database/log_scanner.h"
#include "database/merge.h"
#include "database/traders.h"
#include "database/universe.h"
#include "db_fixture.h"

namespace {

using DamagedInputTest = DbTest;

// The fixed seed gives the same bytes on every run, so a failure can be repeated.
std::string Garbage(size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(random() & 0xff);
  return s;
}

// Each case runs the readers first, then the merges, scans and listings on the same damaged files,
// and last a save that must read back. The program state is shared by all cases and carries over
// from one to the next.
TEST_F(DamagedInputTest, EveryReaderSurvives) {
  std::string dashes(78, '-');
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"binary garbage", Garbage(200000, 1)},
      {"no CR LF at all", std::string(300000, '7')},
      {"very long lines", Crlf({std::string(70000, ' ') + "5", "Sector  : " + std::string(70000, '9'),
                                "   9 " + std::string(70000, '-'), "Commerce" + std::string(70000, 'M')})},
      {"truncated sections", Crlf({"** You Found These Planets And Ports:", " ", "  12 : x, Class 0"}) +
                                 "** You Have Been Busted At These Ports:"},
      {"sections without ends", Crlf({"** You Have These Deployed Armid Mines:", "", "  40          12",
                                      "** You Have These Planets:", "  77", "** Fleet Location:", "",
                                      "     9999", "** Deployed Fighters:", "", " 300         5"})},
      {"non-numeric and out-of-range sectors", Crlf({"abcd efgh",
                                                     "9999 1000 2000",
                                                     "-123    4",
                                                     "   0    1",
                                                     "32767 1",
                                                     " 1e3   2",
                                                     "** You Have Been Busted At These Ports:",
                                                     "",
                                                     "  -1 65535 abc 1001 0 00012",
                                                     "Sector  : -5 in x",
                                                     "The port Guards",
                                                     "Sector  : 99999",
                                                     "The port Guards",
                                                     "Received from Deployed",
                                                     "Sector report - 70000: A's",
                                                     "Commerce:",
                                                     "a",
                                                     "b",
                                                     "c",
                                                     "Z docked"})},
      {"screens cut off", Crlf({"<Info>"}) + "x" + "\r\n" + "<Active Ship Scan>\r\n" + std::string(9, ' ') +
                              "  Fighters  " + "\r\n" + "Commerce report:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // All six files get the same bytes, so each reader also meets text laid out for another kind
    // of file. The M files are what the merges below take in.
    for (const char* name : {"G.SCT", "G.PRT", "G.DAT", "G.LOG", "M.WRP", "M.PRT"}) Write(name, c.bytes);
    int percent = 0;
    ReadStartupStatistics(*qv, "G");
    LoadUniverseDatabase(*qv, "G", percent);
    // The load may have asked for the program to end. The status goes back to -1, meaning no end
    // was asked for, since the check after the last load and the next case both depend on it.
    if (exitStatus == 1) {
      // A sector beyond the universe ends the program: the one allowed end.
      exitStatus = -1;
      // An empty sector file holds no number to refuse, so the second load can finish while G.PRT
      // and G.DAT are still damaged.
      Write("G.SCT", "");
      // Takes the display out of text mode, so that the run can go on after the refused load.
      qv->platform.display.SetTextMode(false);
      LoadUniverseDatabase(*qv, "G", percent);
    }
    EXPECT_LE(percent, 100 * 300000);
    MergeDatabase(*qv, "M.WRP", "G");
    MergeDatabase(*qv, "M.PRT", "G");
    ScanCaptureLog(*qv, "G");
    WriteAssetListing(*qv, "G");
    // This scan takes a full file name, unlike the calls around it, which take the game's name.
    ScanTraderReports(*qv, "G.LOG");
    // Replaces whatever flags the damaged text produced with a known set for sectors 0 to 1000, so
    // that sector 7 is the only flag the save starts from.
    qv->db.BustedFlags.assign(1001, 0);
    qv->db.BustedFlags[7] = 1;
    SaveBustedPorts(*qv, "G");
    // What the program wrote reads back.
    ReadStartupStatistics(*qv, "G");
    // The flag can only survive if the save wrote a section that can be found again in a file that
    // was garbage or cut short before.
    EXPECT_EQ(qv->db.BustedFlags[7], 1);
    LoadUniverseDatabase(*qv, "G", percent);
    // This load gets no second try: after the merges and the save, the game's files must load
    // without asking for an end.
    EXPECT_EQ(exitStatus, -1);
    EXPECT_EQ(qv->db.DatabaseLoaded, 1);
    // Deleting has to cope with the damaged file too; the next case then writes all six files
    // anew.
    DeleteBustedPorts(*qv, "G");
  }
}

}  // namespace
