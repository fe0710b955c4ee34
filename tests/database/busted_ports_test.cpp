/*
 * Covers the round trip of busted ports between the per-sector flags in memory and their section
 * in the game's .DAT file. Saving rebuilds the section from the flags and from numbers kept
 * because they lie beyond the universe, while the rest of the file stays. Loading goes the other
 * way, and deleting clears both sides.
 */
#include "database/busted_ports.h"

#include <sys/stat.h>

#include "database/universe.h"
#include "db_fixture.h"
#include "support/ordinary_user.h"

namespace {

using BustedTest = DbTest;

const std::string kHeader = "** You Have Been Busted At These Ports:";

TEST_F(BustedTest, SectionLayoutAndSavingTwice) {
  qv->cfg.UniverseSize = 5000;
  // The flags are indexed by sector number, so sectors up to 5000 need 5001 entries.
  qv->db.BustedFlags.assign(5001, 0);
  for (int s : {5, 77, 300, 4999}) qv->db.BustedFlags[s] = 1;
  Write("G.DAT", Crlf({"        stats", std::string(78, '-'), kHeader, "", "       111"}));
  SaveBustedPorts(*qv, "G");
  std::string once = Read("G.DAT");
  // Each number is right-aligned in 10 columns, three to a line, so the fourth sector starts a new
  // line. The old entry 111 is gone because its flag is not set.
  EXPECT_EQ(once, Crlf({"        stats", std::string(78, '-'), kHeader, "", "         5        77       300",
                        "      4999"}));
  // A second save must replace the section, not add another one or move it.
  SaveBustedPorts(*qv, "G");
  EXPECT_EQ(Read("G.DAT"), once);
}

TEST_F(BustedTest, SaveCreatesOrAppendsTheSection) {
  qv->db.BustedFlags[12] = 1;
  SaveBustedPorts(*qv, "NEW");
  EXPECT_EQ(Read("NEW.DAT"), Crlf({kHeader, "", "        12"}));

  // The last line has no CR LF; the save has to end it first, or the header would be joined to it.
  Write("OLD.DAT", Crlf({"line one"}) + "no CR LF");
  SaveBustedPorts(*qv, "OLD");
  EXPECT_EQ(Read("OLD.DAT"), Crlf({"line one", "no CR LF", kHeader, "", "        12"}));
}

TEST_F(BustedTest, NothingSetLeavesTheFileAlone) {
  std::string old = Crlf({kHeader, "", "        45"});
  Write("G.DAT", old);
  SaveBustedPorts(*qv, "G");
  EXPECT_EQ(Read("G.DAT"), old);
  SaveBustedPorts(*qv, "NONE");
  EXPECT_FALSE(Exists("NONE.DAT"));
}

// Sectors beyond the universe (a size set lower than the game's, or a number
// damaged past any size) are never taken for others and never dropped.
TEST_F(BustedTest, NumbersBeyondTheUniverseAreKeptNotWrapped) {
  Write("G.DAT", Crlf({"        stats", kHeader, "", "        12      1500     65537", "      4000"}));
  Write("G.SCT", Crlf({SectorLine(12, {13})}));
  int percent = 0;
  // 1500, 4000 and 65537 are too large for the universe at this point, so only sector 12 gets a
  // flag.
  LoadUniverseDatabase(*qv, "G", percent);
  EXPECT_EQ(qv->db.BustedFlags[1], 0);  // 65537 is not sector 1
  EXPECT_EQ(qv->db.BustedFlags[12], 1);
  EXPECT_EQ(std::count(qv->db.BustedFlags.begin(), qv->db.BustedFlags.end(), 1), 1);
  qv->db.BustedFlags[5] = 1;
  SaveBustedPorts(*qv, "G");
  // Flags and kept numbers are written as one ascending list: 5, 12, 1500, then 4000 and 65537 on
  // the next line.
  EXPECT_EQ(Read("G.DAT"),
            Crlf({"        stats", kHeader, "", "         5        12      1500", "      4000      65537"}));
  // The start-up read keeps them too, and a larger universe finds its own.
  qv->cfg.UniverseSize = 5000;
  ReadStartupStatistics(*qv, "G");
  EXPECT_EQ(qv->db.BustedFlags[1500], 1);
  EXPECT_EQ(qv->db.BustedFlags[4000], 1);
  EXPECT_EQ(qv->db.KeptBusts, (std::set<int64_t>{65537}));
}

// A failed open is not an empty file: the statistics stay as they are.
TEST_F(BustedTest, AStatisticsFileThatCannotBeReadIsLeftAlone) {
  std::string stats =
      Crlf({"        stats", std::string(78, '-'), "** You Found These Planets And Ports:", " ",
            "   1 : Sol, Class 0 (Special)          :  No warps found"});
  Write("G.DAT", stats);
  chmod("G.DAT", 0);
  std::vector<std::string> shown;
  qv->platform.display.textLog = [&](int, int y, int, int, std::string_view t) {
    if (y == 337) shown.emplace_back(t);
  };
  {
    // File modes do not stop root, so the calls run as an ordinary user for the refusal to happen
    // under any account.
    AsOrdinaryUser player(dir_);
    // A flag must be set here: with none, the save leaves the file alone anyway and the failed
    // read would go untested.
    qv->db.BustedFlags[12] = 1;
    SaveBustedPorts(*qv, "G");
    DeleteBustedPorts(*qv, "G");
  }
  // The mode is put back first, or the test could not read the file itself.
  chmod("G.DAT", 0644);
  EXPECT_EQ(Read("G.DAT"), stats);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[0], "Unable to read G.DAT (Permission denied) - file left as it is");
}

TEST_F(BustedTest, DeleteRemovesTheSectionAndTheFlags) {
  Write("G.DAT", Crlf({"        stats", "---", kHeader, "", "        45        46"}));
  Write("G.SCT", Crlf({SectorLine(45, {46})}));
  qv->db.BustedFlags[45] = 1;
  DeleteBustedPorts(*qv, "G");
  EXPECT_EQ(Read("G.DAT"), Crlf({"        stats", "---"}));
  EXPECT_EQ(std::count(qv->db.BustedFlags.begin(), qv->db.BustedFlags.end(), 1), 0);
  // Loading again shows that the file no longer brings the flags back.
  int percent = 0;
  LoadUniverseDatabase(*qv, "G", percent);
  EXPECT_EQ(std::count(qv->db.BustedFlags.begin(), qv->db.BustedFlags.end(), 1), 0);

  // Without a file only the flags in memory go.
  qv->db.BustedFlags[9] = 1;
  DeleteBustedPorts(*qv, "NONE");
  EXPECT_EQ(qv->db.BustedFlags[9], 0);
  EXPECT_FALSE(Exists("NONE.DAT"));
}

}  // namespace
