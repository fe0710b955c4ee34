// Level 4's progress file as our writer leaves it and as editors leave it.
#include "mapper/level4_progress.h"

#include <filesystem>
#include <tuple>

#include "core/qelvar.h"
#include "support/core_fixture.h"

namespace {

class Level4Progress : public CoreFixture {};

bool Same(const PlotPlanner::Progress& a, const PlotPlanner::Progress& b) {
  auto tallies = [](const PlotPlanner::Progress& p) {
    std::vector<std::tuple<int, long, long>> t;
    for (const auto& c : p.classes) t.push_back({c.cls, c.tries, c.hits});
    return t;
  };
  return a.plots == b.plots && a.revealed == b.revealed && a.limit == b.limit && a.tried == b.tried &&
         a.notWarp == b.notWarp && tallies(a) == tallies(b);
}

TEST_F(Level4Progress, ReadsAsWrittenAndAsEditorsLeaveIt) {
  PlotPlanner::Progress p;
  p.plots = 1460;
  p.revealed = 726;
  p.limit = 1500;
  p.classes = {{103, 40, 17}, {208, 12, 0}};
  p.tried = {{12, 45}, {45, 12}};
  p.notWarp = {{12, 47}};
  ASSERT_TRUE(WriteLevel4Progress(qv(), "GAME", p));
  EXPECT_EQ(
      Read("GAME.LV4"),
      "Level 4 progress\r\nplots 1460\r\nwarps 726\r\nlimit 1500\r\nclass 103 40 17\r\nclass 208 12 0\r\n"
      "tried 12 45\r\ntried 45 12\r\nno 12 47\r\n");
  PlotPlanner::Progress back;
  std::string error;
  ASSERT_TRUE(ReadLevel4Progress(qv(), "GAME", back, &error));
  EXPECT_TRUE(Same(back, p));

  // LF alone, a tab, a byte-order mark, a last line without its end, and
  // lines that are no item (a word unknown, a field that is no number, a
  // number too many) passed over.
  Write("GAME.LV4",
        "\xEF\xBB\xBFLevel 4 progress\nplots\t1460\nwarps 726\nlimit 1500\nclass 103 40 17\nclass 208 12 0\n"
        "colour 12\ntried 12 x\ntried 1 2 3\ntried 12 45\ntried 45 12\nno 12 47");
  ASSERT_TRUE(ReadLevel4Progress(qv(), "GAME", back, &error));
  EXPECT_TRUE(Same(back, p));

  // No file is no progress; one that cannot be read says why.
  std::filesystem::remove(dir() / "GAME.LV4");
  ASSERT_TRUE(ReadLevel4Progress(qv(), "GAME", back, &error));
  EXPECT_TRUE(Same(back, PlotPlanner::Progress()));
  std::filesystem::create_symlink("/proc/self/mem", dir() / "GAME.LV4");
  EXPECT_FALSE(ReadLevel4Progress(qv(), "GAME", back, &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
