// Complete and partial warp lists: the side file GAME.SCX beside the sector
// file, and the merge's rules for each kind of list.
#include "database/warp_lists.h"

#include <sys/stat.h>

#include "database/merge.h"
#include "database/universe.h"
#include "database/width_change.h"
#include "db_fixture.h"
#include "support/ordinary_user.h"

namespace {

class WarpListsTest : public DbTest {
 protected:
  void Load() { LoadUniverseDatabase(*qv, "G", qv->db.KnownPercent); }
};

TEST_F(WarpListsTest, ASectorFileWithoutASideFileIsComplete) {
  Write("G.SCT", Crlf({SectorLine(3, {4}), SectorLine(4, {3, 5})}));
  Load();
  EXPECT_TRUE(WarpListComplete(*qv, 3));
  EXPECT_TRUE(WarpListComplete(*qv, 4));
  EXPECT_FALSE(WarpListComplete(*qv, 5));  // not known at all
}

TEST_F(WarpListsTest, TheSideFileAsOtherProgramsMayHaveWrittenIt) {
  // Sector 3's mark, and 4's; 6's was written for warps the sector file no
  // longer lists (a scan wrote the file again since): it says nothing.
  const std::string sct = Crlf({SectorLine(3, {4}), SectorLine(4, {3, 5}), SectorLine(6, {7, 8})});
  const std::vector<std::string> cases = {
      Crlf({"heading", SectorLine(3, {4}), SectorLine(4, {3, 5}), SectorLine(6, {7})}),
      SectorLine(3, {4}) + "\n" + SectorLine(4, {3, 5}) + "\n" + SectorLine(6, {7}),
      "\xEF\xBB\xBF" + SectorLine(3, {4}) + "\r\n" + SectorLine(4, {3, 5}) + "\r" + SectorLine(6, {7}) +
          "\r\n",
      "   3\t   4\r\n   4    3    5\r\n   6    7\r\n",
  };
  for (const std::string& scx : cases) {
    Write("G.SCT", sct);
    Write("G.SCX", scx);
    Load();
    EXPECT_FALSE(WarpListComplete(*qv, 3)) << scx;
    EXPECT_FALSE(WarpListComplete(*qv, 4)) << scx;
    EXPECT_TRUE(WarpListComplete(*qv, 6)) << scx;
    EXPECT_EQ(qv->db.KnownPercent, 0);  // one of 1000 is complete
    EXPECT_EQ(CountKnownSectors(*qv).complete, 1);
  }
}

TEST_F(WarpListsTest, MergedWarpFilesArePartialAndSectorFilesComplete) {
  Write("G.SCT", Crlf({SectorLine(10, {11, 15}), SectorLine(20, {21})}));
  // The mapper's warp file: course plots.
  Write("M.WRP", Crlf({SectorLine(10, {12}), SectorLine(30, {31}), SectorLine(20, {22})}));
  MergeDatabase(*qv, "M.WRP", "G");
  EXPECT_EQ(Read("G.SCT"), Crlf({"  10   11   15   12", "  20   21   22", "  30   31"}));
  EXPECT_EQ(Read("G.SCX"),
            Crlf({"Sectors whose warp lists came from course plots and may lack warps:", "  30   31"}));
  // Another game's sector file: the game's own lists replace what is known,
  // except where its own side file says they are partial.
  Write("OTHER.SCT", Crlf({SectorLine(10, {11, 16}), SectorLine(30, {31, 32}), SectorLine(40, {41})}));
  Write("OTHER.SCX", Crlf({SectorLine(40, {41})}));
  MergeDatabase(*qv, "OTHER.SCT", "G");
  EXPECT_EQ(Read("G.SCT"), Crlf({"  10   11   16", "  20   21   22", "  30   31   32", "  40   41"}));
  EXPECT_EQ(Read("G.SCX"),
            Crlf({"Sectors whose warp lists came from course plots and may lack warps:", "  40   41"}));
  Load();
  EXPECT_TRUE(WarpListComplete(*qv, 30));
  EXPECT_FALSE(WarpListComplete(*qv, 40));
}

// A course plot may show a warp a complete list lacks: the warp is added,
// and the list stays complete, in memory and in the files.
TEST_F(WarpListsTest, APlotAddingANewWarpLeavesACompleteListComplete) {
  Write("G.SCT", Crlf({SectorLine(10, {11, 15})}));
  Load();
  EXPECT_TRUE(ApplyWarpList(*qv, {10, false, {12}}));
  EXPECT_TRUE(WarpListComplete(*qv, 10));
  ASSERT_TRUE(MergeWarpLists(*qv, "G", {{10, false, {13}}, {20, false, {10}}}));
  EXPECT_EQ(Read("G.SCT"), Crlf({"  10   11   15   12   13", "  20   10"}));
  EXPECT_EQ(Read("G.SCX"),
            Crlf({"Sectors whose warp lists came from course plots and may lack warps:", "  20   10"}));
  Load();
  EXPECT_TRUE(WarpListComplete(*qv, 10));
  EXPECT_FALSE(WarpListComplete(*qv, 20));
}

TEST_F(WarpListsTest, TheMarksGoAlongWhenTheUniverseGrowsPast9999) {
  Write("G.SCT", Crlf({SectorLine(3, {4}), SectorLine(4, {3, 5})}));
  Write("G.SCX", Crlf({"heading", SectorLine(4, {3, 5})}));
  ASSERT_TRUE(ChangeSectorWidth(*qv, "G", 4, 5));
  qv->cfg.UniverseSize = 20000;
  Load();
  EXPECT_TRUE(WarpListComplete(*qv, 3));
  EXPECT_FALSE(WarpListComplete(*qv, 4));
  EXPECT_EQ(Read("G.SCX"), Crlf({"heading", "    4     3     5"}));
}

TEST_F(WarpListsTest, ASideFileThatCannotBeReadKeepsTheSectorFileAsItIs) {
  const std::string sct = Crlf({SectorLine(3, {4})});
  Write("G.SCT", sct);
  Write("G.SCX", Crlf({SectorLine(3, {4})}));
  chmod("G.SCX", 0);
  std::vector<std::string> shown;
  qv->screen.messageShown = [&](std::string_view t) { shown.emplace_back(t); };
  {
    AsOrdinaryUser player(dir_);
    Load();
    ASSERT_EQ(qv->db.DatabaseLoaded, 1);
    EXPECT_FALSE(MergeWarpLists(*qv, "G", {{5, true, {3}}}));
  }
  chmod("G.SCX", 0644);
  EXPECT_EQ(Read("G.SCT"), sct);
  EXPECT_EQ(Read("G.SCX"), Crlf({SectorLine(3, {4})}));
  EXPECT_FALSE(shown.empty());
}

}  // namespace
