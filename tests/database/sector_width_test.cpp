// The database files of universes on both sides of 9,999 sectors: sector
// numbers 4 characters wide up to 9,999, 5 above. Each layout loads and is
// rewritten as itself; a file of the other layout is refused whole.
#include <functional>

#include "analysis/avoided_sectors.h"
#include "core/sectors.h"
#include "core/text.h"
#include "database/busted_ports.h"
#include "database/log_scanner.h"
#include "database/merge.h"
#include "database/port_lines.h"
#include "database/universe.h"
#include "database/warp_lists.h"
#include "database/width_change.h"
#include "db_fixture.h"
#include "mapper/routes.h"

namespace {

class SectorWidthTest : public DbTest {
 protected:
  void SetSize(int size) {
    qv->cfg.UniverseSize = size;
    qv->db.BustedFlags.assign(static_cast<size_t>(size) + 1, 0);
    qv->platform.display.textLog = [this](int, int y, int, int, std::string_view text) {
      if (y == 337) shown.emplace_back(text);
    };
  }
  bool Shown(const std::string& text) const {
    return std::find(shown.begin(), shown.end(), text) != shown.end();
  }
  // A record of the game's width: the warps in their slots, then the class.
  std::string Record(const std::vector<int>& warps, const std::string& cls = "  ") {
    const SectorLayout layout = Sectors(*qv);
    std::string r;
    for (int w : warps) r += layout.Key(w);
    r.resize(static_cast<size_t>(layout.WarpFieldWidth()), ' ');
    return r + cls;
  }
  std::vector<std::string> shown;
};

TEST_F(SectorWidthTest, TheWidthFollowsTheUniverseSize) {
  struct Case {
    int size, width, sector;
    const char* text;
    const char* key;
  } cases[] = {{1000, 4, 12, "  12", "  12 "},
               {9999, 4, 9999, "9999", "9999 "},
               {10000, 5, 12, "   12", "   12 "},
               {20000, 5, 20000, "20000", "20000 "}};
  for (const Case& c : cases) {
    SetSize(c.size);
    const SectorLayout layout = Sectors(*qv);
    EXPECT_EQ(layout.width, c.width) << c.size;
    EXPECT_EQ(SectorText(*qv, c.sector), c.text);
    EXPECT_EQ(SectorKey(*qv, c.sector), c.key);
    EXPECT_EQ(layout.RecordWidth(), 6 * (c.width + 1) + 2);
    EXPECT_EQ(layout.UnknownRecord().substr(0, static_cast<size_t>(c.width) + 1), layout.Key(0));
    // A port line: the fuel ore sign after the sector and its blank.
    EXPECT_EQ(layout.ProductColumn(0), c.width + 2);
    EXPECT_EQ(layout.PercentColumn(2), c.width + 33);
  }
}

// Each side of 9,999: the files load, and a merge that adds nothing
// rewrites the sector file byte for byte; one that adds a warp puts it in
// the layout's own slot.
TEST_F(SectorWidthTest, FilesOfBothWidthsLoadAndAreRewrittenAsThemselves) {
  for (int size : {9999, 10000, 20000}) {
    SCOPED_TRACE(size);
    SetSize(size);
    const size_t w = static_cast<size_t>(SectorWidth(*qv));
    const int far = size;
    const std::string sct =
        Crlf({SectorLine(3, {4, far}, w), SectorLine(4, {3}, w), SectorLine(far, {3, 4}, w)});
    Write("G.SCT", sct);
    Write("G.PRT", Crlf({PortLine(4, '-', ' ', '-', w), PortLine(far, ' ', '-', '-', w)}));
    int percent = 0;
    shown.clear();  // the merges of the size before say what they merged
    LoadUniverseDatabase(*qv, "G", percent);
    ASSERT_EQ(qv->db.DatabaseLoaded, 1);
    for (const std::string& text : shown) EXPECT_EQ(text.find("G."), std::string::npos) << text;
    EXPECT_EQ(qv->db.SectorTable[3], Record({4, far}));
    EXPECT_EQ(qv->db.SectorTable[4], Record({3}, "P2"));
    EXPECT_EQ(qv->db.SectorTable[far], Record({3, 4}, "P3"));

    // The merge writes the classes the table holds; without a port file it
    // holds none.
    std::filesystem::remove("G.PRT");
    LoadUniverseDatabase(*qv, "G", percent);
    Write("M.WRP", Crlf({SectorLine(3, {4}, w)}));
    MergeDatabase(*qv, "M.WRP", "G");
    EXPECT_EQ(Read("G.SCT"), sct);
    Write("M.WRP", Crlf({SectorLine(4, {far}, w)}));
    MergeDatabase(*qv, "M.WRP", "G");
    EXPECT_EQ(Read("G.SCT"),
              Crlf({SectorLine(3, {4, far}, w), SectorLine(4, {3, far}, w), SectorLine(far, {3, 4}, w)}));
  }
}

// A file of the other width is never read as something else: it is refused
// with one message that says what it holds, and left byte for byte as it
// was, a merge included.
TEST_F(SectorWidthTest, AFileOfTheOtherWidthIsRefusedAndLeftAsItWas) {
  struct Case {
    int size;
    size_t fileWidth;
    const char* message;
  } cases[] = {{5000, 5, "G.SCT holds 5-digit sectors; set the universe size to the game's"},
               {20000, 4, "G.SCT holds 4-digit sectors; set the universe size to the game's"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    SetSize(c.size);
    shown.clear();
    const std::string sct = Crlf({SectorLine(1, {2, 3}, c.fileWidth), SectorLine(2, {1}, c.fileWidth),
                                  SectorLine(3, {1104}, c.fileWidth)});
    Write("G.SCT", sct);
    int percent = 7;
    LoadUniverseDatabase(*qv, "G", percent);
    EXPECT_EQ(qv->db.DatabaseLoaded, 0);
    EXPECT_EQ(percent, 0);
    EXPECT_TRUE(Shown(c.message));
    Write("M.SCT", Crlf({SectorLine(2, {3}, static_cast<size_t>(SectorWidth(*qv)))}));
    MergeDatabase(*qv, "M.SCT", "G");
    EXPECT_EQ(Read("G.SCT"), sct);
  }
  // A merge file of the other width is refused before anything is merged.
  SetSize(5000);
  Write("G.SCT", Crlf({SectorLine(1, {2})}));
  Write("W.WRP", Crlf({SectorLine(1, {3}, 5), SectorLine(3, {1}, 5)}));
  MergeDatabase(*qv, "W.WRP", "G");
  EXPECT_TRUE(Shown("W.WRP holds 5-digit sectors; set the universe size to the game's"));
  EXPECT_EQ(Read("G.SCT"), Crlf({SectorLine(1, {2})}));
  // The port file is refused the same way: the classes stay unknown.
  SetSize(20000);
  Write("G.SCT", Crlf({SectorLine(1, {2}, 5), SectorLine(2, {1}, 5)}));
  Write("G.PRT", Crlf({PortLine(2, '-', '-', '-')}));
  int percent = 0;
  LoadUniverseDatabase(*qv, "G", percent);
  EXPECT_EQ(qv->db.DatabaseLoaded, 1);
  EXPECT_TRUE(Shown("G.PRT holds 4-digit sectors; set the universe size to the game's"));
  EXPECT_EQ(qv->db.SectorTable[2], Record({1}));
}

// Nothing of the game's width is written into a file of the other: every
// writer of a file that holds sectors refuses it with the one message and
// leaves it byte for byte as it was, on both sides of 9,999 sectors.
TEST_F(SectorWidthTest, EveryWriterRefusesAFileOfTheOtherWidth) {
  struct Case {
    int size;
    size_t other;  // the files' width, not the game's
  } sizes[] = {{5000, 5}, {20000, 4}};
  for (const Case& c : sizes) {
    SCOPED_TRACE(c.size);
    SetSize(c.size);
    qv->core.GameName = "G";
    const std::string digits =
        std::to_string(c.other) + "-digit sectors; set the universe size to the game's";
    const size_t w = static_cast<size_t>(SectorWidth(*qv));
    const std::string sct = Crlf({SectorLine(1, {2}, c.other), SectorLine(2, {1}, c.other)});
    const std::string prt = Crlf({PortLine(2, '-', ' ', ' ', c.other)});
    const std::string dat = Crlf(
        {"** You Found These Planets And Ports:", " ",
         PadRight(Pad(9, c.other) + " : Far, Class 0 (Special)", static_cast<int>(c.other) + 67), "",
         std::string(78, '-'), "** You Have Been Busted At These Ports:", "", "      " + Pad(2, c.other)});
    const std::string wrp = Crlf({SectorLine(1, {3}, c.other), SectorLine(3, {1}, c.other)});
    const std::string avd = Crlf({Pad(7, c.other)});
    struct Writer {
      const char* file;
      std::function<void()> write;
    } writers[] = {
        {"G.PRT",
         [&] {
           EXPECT_FALSE(StorePortLines(*qv, "G", {{3, Pad(3, w) + " -" + std::string(11, ' ')}}));
         }},
        {"G.DAT",
         [&] {
           EXPECT_FALSE(StoreFoundEntries(*qv, "G", {Pad(4, w) + " : Sol, Class 0 (Special)        : 5"}));
         }},
        {"G.DAT",
         [&] {
           qv->db.BustedFlags[3] = 1;
           SaveBustedPorts(*qv, "G");
         }},
        {"G.DAT",
         [&] {
           Write("G.LOG", Crlf({"Sector  : 3 in space", "The port Guards arrest you!"}));
           EXPECT_FALSE(ScanCaptureLog(*qv, "G"));
         }},
        {"G.WRP",
         [&] {
           EXPECT_FALSE(AddWarpsToWarpFile(*qv, "G", {{1, 2}}, "Level 3", nullptr));
         }},
        {"G.AVD", [&] { EXPECT_FALSE(SetSectorAvoided(*qv, 3, true)); }},
    };
    for (const Writer& writer : writers) {
      SCOPED_TRACE(writer.file);
      Write("G.SCT", sct);
      Write("G.PRT", prt);
      Write("G.DAT", dat);
      Write("G.WRP", wrp);
      Write("G.AVD", avd);
      shown.clear();
      qv->db.toldRefusals.clear();  // each writer as the first to meet the file
      writer.write();
      EXPECT_TRUE(Shown(std::string(writer.file) + " holds " + digits)) << writer.file;
      EXPECT_EQ(Read("G.SCT"), sct);
      EXPECT_EQ(Read("G.PRT"), prt);
      EXPECT_EQ(Read("G.DAT"), dat);
      EXPECT_EQ(Read("G.WRP"), wrp);
      EXPECT_EQ(Read("G.AVD"), avd);
    }
    // The sector file of the game's width with a side file of the other:
    // the learned warp lists do not rewrite either.
    std::filesystem::remove("G.PRT");
    const std::string own = Crlf({SectorLine(1, {2}, w), SectorLine(2, {1}, w)});
    const std::string scx = Crlf(
        {"Sectors whose warp lists came from course plots and may lack warps:", SectorLine(2, {1}, c.other)});
    Write("G.SCT", own);
    Write("G.SCX", scx);
    shown.clear();
    qv->db.DatabaseLoaded = 0;
    EXPECT_FALSE(MergeWarpLists(*qv, "G", {{2, true, {1, 3}}}));
    EXPECT_TRUE(Shown("G.SCX holds " + digits));
    EXPECT_EQ(Read("G.SCT"), own);
    EXPECT_EQ(Read("G.SCX"), scx);
    std::filesystem::remove("G.SCX");
  }
}

// A wide file edited elsewhere: LF line ends, a last line without its line
// end, a tab before the sector number.
TEST_F(SectorWidthTest, AWideFileEditedElsewhereLoadsWhole) {
  SetSize(20000);
  Write("G.SCT", SectorLine(7, {12345}, 5) + "\n" + "\t  12 19999\n" + SectorLine(12345, {7}, 5));
  int percent = 0;
  LoadUniverseDatabase(*qv, "G", percent);
  ASSERT_EQ(qv->db.DatabaseLoaded, 1);
  EXPECT_EQ(qv->db.SectorTable[7], Record({12345}));
  EXPECT_EQ(qv->db.SectorTable[12], Record({19999}));
  EXPECT_EQ(qv->db.SectorTable[12345], Record({7}));
  EXPECT_EQ(qv->db.SectorLinesAccepted, 3);
}

}  // namespace

namespace {

// Each file of the game in both widths: converting one gives the other, and
// back again the file it was, trailing blanks and all; lines that hold no
// sector (and the game's own lines in the statistics file) stay as they are.
TEST(SectorWidthChange, EachFileOfTheGameConvertsBothWays) {
  const std::string dashes(78, '-');
  struct Case {
    const char* kind;
    std::vector<std::string> narrow, wide;
  } cases[] = {
      {"SCT",
       {"   7    1    8   12" + std::string(16, ' ') + "P5", "  12", "text line", "",
        "9999 9998    1    2    3    4    5", "  40   41  "},
       {"    7     1     8    12" + std::string(19, ' ') + "P5", "   12", "text line", "",
        " 9999  9998     1     2     3     4     5", "   40    41  "}},
      {"WRP", {"   1    2    3                     "}, {"    1     2     3                     "}},
      {"SCX",
       {"Sectors whose warp lists came from course plots and may lack warps:", "  20   21"},
       {"Sectors whose warp lists came from course plots and may lack warps:", "   20    21"}},
      {"AVD", {"  12", "9999"}, {"   12", " 9999"}},
      {"PRT",
       {"  23 - 1520  50%   2000  70% - 3000  93% ", "none here"},
       {"   23 - 1520  50%   2000  70% - 3000  93% ", "none here"}},
      // The statistics file: the found entries, the deployed fighters and
      // mines (their totals are no sectors) and the busted ports move; the
      // game's own planet and fleet lines stay as the game wrote them.
      {"DAT",
       {"        header",
        "** You Found These Planets And Ports:",
        " ",
        PadRight(" 512 : Stardock, Class 9           :  No warps found", 71),
        "   None Found",
        dashes,
        "** You Have These Planets:",
        " ",
        "   77   #1 Home",
        "",
        dashes,
        "** Fleet Location:",
        "",
        "   1   77  Speedy",
        "",
        dashes,
        "** You Have These Deployed Fighters:",
        "",
        " 300        1,000       Personal  Defensive",
        "9999          40         Corp    Toll",
        "           1,500 Total",
        "",
        dashes,
        "** You Have These Deployed Armid Mines:",
        "",
        "  77          25       Personal",
        "              26 Total",
        "",
        "** You Have These Deployed Limpet Mines:",
        "",
        "  40           7       Personal",
        "",
        dashes,
        "** You Have Been Busted At These Ports:",
        "",
        "        12        45       789",
        "      9999"},
       {"        header",
        "** You Found These Planets And Ports:",
        " ",
        PadRight("  512 : Stardock, Class 9           :  No warps found", 72),
        "   None Found",
        dashes,
        "** You Have These Planets:",
        " ",
        "   77   #1 Home",
        "",
        dashes,
        "** Fleet Location:",
        "",
        "   1   77  Speedy",
        "",
        dashes,
        "** You Have These Deployed Fighters:",
        "",
        "  300        1,000       Personal  Defensive",
        " 9999          40         Corp    Toll",
        "           1,500 Total",
        "",
        dashes,
        "** You Have These Deployed Armid Mines:",
        "",
        "   77          25       Personal",
        "              26 Total",
        "",
        "** You Have These Deployed Limpet Mines:",
        "",
        "   40           7       Personal",
        "",
        dashes,
        "** You Have Been Busted At These Ports:",
        "",
        "         12         45        789",
        "       9999"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    std::string out;
    bool converted = false;
    ASSERT_TRUE(ConvertFileText(c.kind, Crlf(c.narrow), 4, 5, out, converted));
    EXPECT_TRUE(converted);
    EXPECT_EQ(out, Crlf(c.wide));
    ASSERT_TRUE(ConvertFileText(c.kind, Crlf(c.wide), 5, 4, out, converted));
    EXPECT_TRUE(converted);
    EXPECT_EQ(out, Crlf(c.narrow));
    // A file already in the new layout is left as it is.
    ASSERT_TRUE(ConvertFileText(c.kind, Crlf(c.wide), 4, 5, out, converted));
    EXPECT_FALSE(std::string(c.kind) != "DAT" && converted);
  }
  // A sector above 9,999 does not fit four columns.
  std::string out;
  bool converted = false;
  EXPECT_FALSE(ConvertFileText("SCT", Crlf({"12345     1"}), 5, 4, out, converted));
  EXPECT_FALSE(ConvertFileText("SCT", Crlf({"    1 12345"}), 5, 4, out, converted));
  EXPECT_FALSE(ConvertFileText("DAT", Crlf({"** You Have Been Busted At These Ports:", "", "      12345"}), 5,
                               4, out, converted));
  EXPECT_FALSE(ConvertFileText("DAT", Crlf({"** You Have These Deployed Fighters:", "", "12345         100"}),
                               5, 4, out, converted));
}

}  // namespace
