/*
 * Checks the date arithmetic behind the trader log, then the log file G.TRD itself: filled from a
 * captured G.LOG, extended with typed reminders and trimmed by age. The scan tests write G.LOG,
 * run ScanTraderReports and look at what lands in G.TRD. The reminder and trim calls take their
 * answer from the key script, so it has to be pushed before each of those calls. Within a test
 * G.TRD carries over from one step to the next, and since a scan appends, the order of steps
 * decides what is expected.
 */
#include "database/traders.h"

#include <sys/stat.h>

#include "db_fixture.h"
#include "support/ordinary_user.h"

namespace {

using TraderTest = DbTest;

TEST(TraderDates, GivenDates) {
  // Five days back from January 5 is December 31, five more is December 26, so the year has to
  // step back too. The next case lands on a leap day.
  EXPECT_EQ(DaysBefore("01-05-2005", 10), "12-26-2004");
  EXPECT_EQ(DaysBefore("03-01-2004", 1), "02-29-2004");
  EXPECT_EQ(DayNumber("01-20-2005"), 2453404.0f);
  EXPECT_EQ(DateFromDayNumber(2453404.0f), "01-20-2005");
}

TEST(TraderDates, InversesOverTheCenturies) {
  // Day numbers in this range are about 2.4 million, well below 2^24, so a float holds each one
  // exactly and ++day in the loop below moves by exactly one day.
  float first = DayNumber("01-01-1901");
  float last = DayNumber("12-31-2099");
  // 1901 to 2099 is 199 years, and each fourth year from 1904 to 2096 is a leap year, 2000
  // included: (2096 - 1904) / 4 + 1 = 49.
  EXPECT_EQ(last - first + 1, 199 * 365 + 49);  // 49 leap days in the range
  std::string previous = DateFromDayNumber(first - 1);
  for (float day = first; day <= last; ++day) {
    std::string date = DateFromDayNumber(day);
    ASSERT_EQ(DayNumber(date), day) << date;
    // Dates are MM-DD-YYYY, which does not sort as text. With the year moved to the front,
    // "190112-31" comes before "190201-01", so text order is date order. Starting previous at the
    // day before the range lets the first pass compare as well.
    ASSERT_GT(date.substr(6) + date.substr(0, 5), previous.substr(6) + previous.substr(0, 5));
    previous = date;
  }
}

TEST(TraderDates, DockingTime) {
  struct Case {
    const char* reportTime;
    const char* line;
    const char* expected;
  } cases[] = {
      {"03:10:00 PM", "Joe docked 1 hours 5 minutes ago.", "02:05:00 PM"},
      {"00:20:00 AM", "Bob docked 30 minutes ago.", "11:50:00 PM"},  // back over midnight
      {"09:45:12 AM", "Amy docked 7 minutes ago.", "09:38:12 AM"},   // minutes only: no hours
      {"11:00:00 PM", "Cy docked 10 hours 15 minutes ago.", "12:45:00 PM"},
      {"12:30:15 PM", "Di docked 1 hours ago.", "11:30:15 AM"},  // noon is hour 12 of the afternoon
      {"12:10:00 AM", "Ed docked 5 minutes ago.", "00:05:00 AM"},
  };
  // The seconds of the report pass through unchanged. Hour 00 and hour 12 both work as midnight on
  // input, but the result is written with 00: 12:10 AM less 5 minutes gives 00:05 AM.
  for (const auto& c : cases) EXPECT_EQ(DockingTime(c.reportTime, c.line), c.expected) << c.line;
}

// A line with `text` placed at 1-based column `column`.
std::string At(std::string base, int column, const std::string& text) {
  // Resizing pads a short base and cuts a long one. "Received from Deployed Fighters" has 31
  // characters, so four blanks follow before a time at column 36. A base already past the column
  // would lose its end.
  base.resize(column - 1, ' ');
  return base + text;
}

TEST_F(TraderTest, AFighterReportWrittenOverThePromptIsReadFromItsOwnText) {
  // The log keeps the prompt the report was written over.
  std::string received = "Command [TL=00:00:00]:[7] (?=Help)? : " +
                         At(At("Received from Deployed Fighters", 36, "10:15:30 AM"), 52, "01/20/17");
  // The time and date columns count from the word "Received", not from the start of the line,
  // which the prompt has pushed to the right. Sector and trader name come from the line after it,
  // the name ending before "'s".
  Write("G.LOG", Crlf({received, "Your fighters in 456: Zed's Merchant Cruiser entered the sector."}));
  ScanTraderReports(*qv, "G.LOG");
  EXPECT_EQ(Read("G.TRD"), Crlf({"Trader Log for past 24 hours. Ending Stardate:01/20/17  10:15:30 AM",
                                 " 456 Zed              10:15:30 AM"}));
}

TEST_F(TraderTest, ScanAppendsOneBlockPerScan) {
  std::string received = At(At("Received from Deployed Fighters", 36, "10:15:30 AM"), 52, "01/20/17");
  // The fighter report names its own sector, 456, while the docked traders take 123 from the
  // "Sector  :" line before them. In this older layout the trader stands on the fourth line after
  // the "Commerce report" line, which is why the later reports carry three filler lines.
  std::vector<std::string> log = {
      received,
      "Sector report - 456: Zed's ship hit your fighters.",
      "Sector  : 123 in uncharted space",
      "Commerce report for Port X: 01/20/17  03:10:00 PM",
      "",
      " Items",
      " -----",
      "Joe Trader docked 1 hours 5 minutes ago.",
      "Commerce report for Port X: 01/21/17  03:10:00 PM",
      "a",
      "b",
      "c",
      "Ann docked 30 minutes ago.",
      "Commerce report for Port X: 01/21/17  03:10:00 PM",
      "a",
      "b",
      "c",
      "Old Timer docked 1 day(s) ago.",
      "Commerce report for Port X: 01/21/17  03:10:00 PM",
      "a",
      "b",
      "c",
      "No current traders.",
  };
  Write("G.LOG", Crlf(log));
  ScanTraderReports(*qv, "G.LOG");
  // One-day sightings come first and keep their text, then morning entries, then afternoon ones
  // from the latest down. Ann's 02:40 is 03:10 less 30 minutes, Joe's 02:05 is 03:10 less 1:05.
  // The report with "No current traders." adds no entry.
  std::vector<std::string> block = {
      "Trader Log for past 24 hours. Ending Stardate: 01/20/17  03:10:00 PM",
      " 123 Old Timer docked 1 day(s) ago.",
      " 456 Zed              10:15:30 AM",
      " 123 Ann              02:40:00 PM",
      " 123 Joe Trader       02:05:00 PM",
  };
  EXPECT_EQ(Read("G.TRD"), Crlf(block));
  // The same log scanned again yields the same block a second time: entries already in the file
  // are not looked for.
  ScanTraderReports(*qv, "G.LOG");
  std::vector<std::string> twice = block;
  twice.insert(twice.end(), block.begin(), block.end());
  EXPECT_EQ(Read("G.TRD"), Crlf(twice));
}

TEST_F(TraderTest, ABlankLineWhereATraderWouldStandIsNoTrader) {
  // The first report has an empty fourth line, so only Bo is listed. The header still shows the
  // time of the last report, 03:20.
  Write("G.LOG", Crlf({"Sector  : 77 in space", "Commerce report for Port X: 01/20/17  03:10:00 PM", "a", "b",
                       "c", "", "Commerce report for Port Y: 01/20/17  03:20:00 PM", "a", "b", "c",
                       "Bo docked 10 minutes ago."}));
  ScanTraderReports(*qv, "G.LOG");
  EXPECT_EQ(Read("G.TRD"), Crlf({"Trader Log for past 24 hours. Ending Stardate: 01/20/17  03:20:00 PM",
                                 "  77 Bo               03:10:00 PM"}));
}

TEST_F(TraderTest, ManyReportsAreCappedAndOrderedByTime) {
  // 130 docked traders at scattered times and 25 one-day sightings: the block
  // keeps the first 100 and the first 20, morning times first, each half from
  // the latest time down.
  std::vector<std::string> log = {"Sector  : 9 in space"};
  for (int i = 0; i < 155; ++i) {
    // 397 shares no factor with 720, so the 155 values are all different and jump about the half
    // day. Log order therefore cannot pass for time order.
    int minutes = (i * 397) % 720;
    // Adding 100 and dropping the first digit gives two digits with a leading zero; the extra 1
    // makes the hours run from 01 to 12.
    std::string hh = std::to_string(100 + minutes / 60 + 1).substr(1);
    std::string mm = std::to_string(100 + minutes % 60).substr(1);
    log.push_back("Commerce report: 01/20/17  " + hh + ":" + mm + ":00 " + (i % 3 ? "AM" : "PM"));
    log.insert(log.end(), {"a", "b", "c"});
    // Docked 0 minutes ago makes the entry's time the report's own. The 25 one-day lines come last
    // in the log, after more docked traders than the block can hold, so the two limits must be
    // counted separately.
    log.push_back(i < 130 ? "T" + std::to_string(i) + " docked 0 minutes ago." : "Old docked 1 day(s) ago.");
  }
  Write("G.LOG", Crlf(log));
  ScanTraderReports(*qv, "G.LOG");
  std::string text = Read("G.TRD");
  std::vector<std::string> lines;
  for (size_t at = 0, cr; (cr = text.find("\r\n", at)) != std::string::npos; at = cr + 2)
    lines.push_back(text.substr(at, cr - at));
  ASSERT_EQ(lines.size(), 1u + 20 + 100);
  for (int i = 1; i <= 20; ++i) EXPECT_EQ(lines[i], "   9 Old docked 1 day(s) ago.");
  std::string previous;
  bool pm = false;
  for (size_t i = 21; i < lines.size(); ++i) {
    // The last 11 characters are the time, as in "03:10:00 PM", with the half of the day at offset
    // 9.
    std::string time = lines[i].substr(lines[i].size() - 11);
    bool isPm = time.substr(9) == "PM";
    ASSERT_FALSE(pm && !isPm) << "a morning entry after the afternoon: " << lines[i];
    // The afternoon starts again from its own highest time, so the last morning entry must not be
    // compared with it. Within a half the times are compared as text, which the fixed width
    // allows.
    if (isPm != pm) previous.clear();
    pm = isPm;
    if (!previous.empty()) {
      EXPECT_LE(time, previous) << lines[i];
    }
    previous = time;
  }
}

TEST_F(TraderTest, NoReportsNoFile) {
  std::vector<std::string> shown;
  qv->platform.display.textLog = [&](int, int, int, int, std::string_view t) { shown.emplace_back(t); };
  Write("G.LOG", Crlf({"Sector  : 5 in space", "nothing"}));
  ScanTraderReports(*qv, "G.LOG");
  EXPECT_FALSE(Exists("G.TRD"));
  EXPECT_NE(std::find(shown.begin(), shown.end(), "No Data Found"), shown.end());
}

TEST_F(TraderTest, ReminderAndTrim) {
  TestKeys(*platform_).PushScript("Buy fuel at 77<Enter>");
  AddTraderReminder(*qv, "G");
  EXPECT_EQ(Read("G.TRD"), Crlf({"Buy fuel at 77"}));
  // A bare Enter adds no line, not even an empty one.
  TestKeys(*platform_).PushScript("<Enter>");
  AddTraderReminder(*qv, "G");
  EXPECT_EQ(Read("G.TRD"), Crlf({"Buy fuel at 77"}));

  // Report blocks as the scan writes them, five days apart in the game's own
  // calendar (not the system's), with a reminder between them.
  auto scan = [&](const std::string& date) {
    Write("G.LOG", Crlf({"Sector  : 77 in space", "Commerce report for Port X: " + date + "  03:10:00 PM",
                         "a", "b", "c", "Bo docked 10 minutes ago."}));
    ScanTraderReports(*qv, "G.LOG");
  };
  // Emptying the file drops the reminder from above, so that the first block stands at its start.
  Write("G.TRD", "");
  scan("01/20/36");
  TestKeys(*platform_).PushScript("Sell ore<Enter>");
  AddTraderReminder(*qv, "G");
  scan("01/25/36");
  std::string newest = Crlf({"Trader Log for past 24 hours. Ending Stardate: 01/25/36  03:10:00 PM",
                             "  77 Bo               03:00:00 PM"});
  std::string both = Crlf({"Trader Log for past 24 hours. Ending Stardate: 01/20/36  03:10:00 PM",
                           "  77 Bo               03:00:00 PM", "Sell ore"}) +
                     newest;
  ASSERT_EQ(Read("G.TRD"), both);
  TestKeys(*platform_).PushScript("<Enter>");  // no answer: nothing changes
  TrimTraderFile(*qv, "G");
  EXPECT_EQ(Read("G.TRD"), both);
  TestKeys(*platform_).PushScript("9<Enter>");  // nine days back from the newest report keeps both
  TrimTraderFile(*qv, "G");
  EXPECT_EQ(Read("G.TRD"), both);
  TestKeys(*platform_).PushScript("-5<Enter>");  // a negative answer keeps everything
  TrimTraderFile(*qv, "G");
  EXPECT_EQ(Read("G.TRD"), both);
  // Three days back from 01/25 is 01/22, so the 01/20 block goes, and the reminder written after
  // it goes with it. Nine days back was 01/16, which kept both.
  TestKeys(*platform_).PushScript("3<Enter>");
  TrimTraderFile(*qv, "G");
  EXPECT_EQ(Read("G.TRD"), newest);
  TestKeys(*platform_).PushScript("0<Enter>");  // keep nothing
  TrimTraderFile(*qv, "G");
  EXPECT_FALSE(Exists("G.TRD"));

  // Today's servers date their reports in the 2050s; a file without any
  // report has nothing to count back from and stays.
  Write("G.TRD",
        Crlf({"Trader Log for past 24 hours. Ending Stardate: 07/18/2054  10:54:42 PM", " 123 old",
              "Trader Log for past 24 hours. Ending Stardate: 07/21/2054  07:08:00 AM", " 456 new"}));
  // Two days back from 07/21 is 07/19, so the block of 07/18 is dropped.
  TestKeys(*platform_).PushScript("2<Enter>");
  TrimTraderFile(*qv, "G");
  EXPECT_EQ(Read("G.TRD"),
            Crlf({"Trader Log for past 24 hours. Ending Stardate: 07/21/2054  07:08:00 AM", " 456 new"}));
  Write("G.TRD", Crlf({"reminder only"}));
  TestKeys(*platform_).PushScript("2<Enter>");
  TrimTraderFile(*qv, "G");
  EXPECT_EQ(Read("G.TRD"), Crlf({"reminder only"}));
  std::filesystem::remove("G.TRD");

  std::vector<std::string> shown;
  qv->platform.display.textLog = [&](int, int, int, int, std::string_view t) { shown.emplace_back(t); };
  TrimTraderFile(*qv, "G");
  EXPECT_NE(std::find(shown.begin(), shown.end(), "G.TRD - Not found in current directory."), shown.end());
}

TEST_F(TraderTest, AnUnreadableTraderFileIsNotTrimmedAway) {
  std::string reports =
      Crlf({"Trader Log for past 24 hours. Ending Stardate: 01/20/36  03:10:00 PM", " 123 x"});
  Write("G.TRD", reports);
  chmod("G.TRD", 0);
  {
    // Root can read a file whatever its mode, so the trim has to run as an ordinary user for mode
    // 0 to matter. The braces end that before the mode is put back for the check below.
    AsOrdinaryUser player(dir_);
    TestKeys(*platform_).PushScript("3<Enter>");
    TrimTraderFile(*qv, "G");
  }
  chmod("G.TRD", 0644);
  EXPECT_EQ(Read("G.TRD"), reports);
}

// Today's servers: "Commerce report for NAME: 10:54:42 PM Sat Jul 18, 2054",
// the docking log's line third after it.
TEST_F(TraderTest, TodaysCommerceReports) {
  // Here the trader is on the third line after the report, not the fourth, and the date is spelled
  // out after the time. The expected header joins the first report's date, 08/17, with the second
  // one's time, padded to 09:51:11. Joe's entry is 10:02:07 PM less 1:05.
  Write("G.LOG", Crlf({"Sector  : 77 in space", "Commerce report for Grav: 10:02:07 PM Sun Aug 17, 2053", "",
                       "-=-=-        Docking Log        -=-=-", "Joe docked 1 hours 5 minutes ago.",
                       "For finding this unused port you receive 1 experience point(s).",
                       "Commerce report for Ranger Annex: 9:51:11 AM Mon Aug 18, 2053", "",
                       "-=-=-        Docking Log        -=-=-", "Old Timer docked 1 day(s) ago."}));
  ScanTraderReports(*qv, "G.LOG");
  EXPECT_EQ(Read("G.TRD"),
            Crlf({"Trader Log for past 24 hours. Ending Stardate: 08/17/2053  09:51:11 AM",
                  "  77 Old Timer docked 1 day(s) ago.", "  77 Joe              08:57:07 PM"}));
}

// The real screens: a docking log without a trader is no trader, and the
// block carries the game's own date.
TEST_F(TraderTest, RealCommerceReports) {
  struct Capture {
    const char* file;
    const char* header;
  } captures[] = {
      {"Nebuspace-tw2002-aiclient_tests-fixtures_port_trade_screen.txt",
       "Trader Log for past 24 hours. Ending Stardate: 07/18/2054  10:54:42 PM"},
      {"Nebuspace-tw2002-aiclient_tests-fixtures_port_commerce_report_gorram_primus.txt",
       "Trader Log for past 24 hours. Ending Stardate: 07/21/2054  07:08:00 AM"},
  };
  for (const auto& c : captures) {
    std::string dump = Read(std::string(QV_GAMETEXT_DIR "/") + c.file);
    if (dump.empty()) GTEST_SKIP() << "no game text";
    // The capture as it stands: LF line ends, lines padded with blanks.
    Write("G.LOG", dump);
    // A scan appends, so the block of the previous capture has to go first.
    std::filesystem::remove("G.TRD");
    ScanTraderReports(*qv, "G.LOG");
    // A commerce report without a trader still writes its header, unlike a log with no report at
    // all, which leaves no file.
    EXPECT_EQ(Read("G.TRD"), Crlf({c.header})) << c.file;
    EXPECT_TRUE(ReportDate(c.header).has_value());
  }
}

}  // namespace
