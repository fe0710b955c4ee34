#include "database/busted_ports.h"

#include "database/universe.h"
#include "db_fixture.h"

namespace {

using BustedTest = DbTest;

const std::string kHeader = "** You Have Been Busted At These Ports:";

TEST_F(BustedTest, SectionLayoutAndSavingTwice) {
  qv->cfg.UniverseSize = 5000;
  qv->db.BustedFlags.assign(5001, 0);
  for (int s : {5, 77, 300, 4999}) qv->db.BustedFlags[s] = 1;
  Write("G.DAT", Crlf({"        stats", std::string(78, '-'), kHeader, "", "       111"}));
  SaveBustedPorts(*qv, "G");
  std::string once = Read("G.DAT");
  EXPECT_EQ(once, Crlf({"        stats", std::string(78, '-'), kHeader, "", "         5        77       300",
                        "      4999"}));
  SaveBustedPorts(*qv, "G");
  EXPECT_EQ(Read("G.DAT"), once);
}

TEST_F(BustedTest, SaveCreatesOrAppendsTheSection) {
  qv->db.BustedFlags[12] = 1;
  SaveBustedPorts(*qv, "NEW");
  EXPECT_EQ(Read("NEW.DAT"), Crlf({kHeader, "", "        12"}));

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

TEST_F(BustedTest, DeleteRemovesTheSectionAndTheFlags) {
  Write("G.DAT", Crlf({"        stats", "---", kHeader, "", "        45        46"}));
  Write("G.SCT", Crlf({SectorLine(45, {46})}));
  qv->db.BustedFlags[45] = 1;
  DeleteBustedPorts(*qv, "G");
  EXPECT_EQ(Read("G.DAT"), Crlf({"        stats", "---"}));
  EXPECT_EQ(std::count(qv->db.BustedFlags.begin(), qv->db.BustedFlags.end(), 1), 0);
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
