#include "terminal/capture.h"

#include <fcntl.h>

#include "platform/memory_line.h"
#include "terminal/line_pump.h"
#include "terminal_fixture.h"

namespace {

// A sector display and the prompt after it, as the game sends them.
const std::string kSession =
    "\x1b[0m\r\n\x1b[1;32mSector  \x1b[33m: \x1b[36m286 \x1b[0;32min \x1b[34muncharted space.\r\x1b[0m\n"
    "\x1b[35mPorts   \x1b[1;33m: \x1b[36mGrav\x1b[33m, \x1b[0;35mClass \x1b[1;36m7 \x1b[0;35m(SSS)\r\x1b[0m\n"
    "\x1b[1;32mWarps to Sector(s) \x1b[33m:  \x1b[36m39 \x1b[0;32m- \x1b[36m844\r\x1b[0m\n\r\n"
    "\x1b[35mCommand [\x1b[1;33mTL\x1b[0;33m=\x1b[1m00:00:00\x1b[0;35m]\x1b[1;37m:\x1b[0;35m[\x1b[1;36m286"
    "\x1b[0;35m] (\x1b[1;33m?=Help\x1b[0;35m)? : M\r\n"
    "\x1b[1;32mSector  \x1b[33m: \x1b[36m39 \x1b[0;32min \x1b[34muncharted space.\r\x1b[0m\n"
    "\x1b[1;32mWarps to Sector(s) \x1b[33m:  \x1b[36m286\r\x1b[0m\n\r\n"
    "\x1b[35mCommand [TL=00:00:00]:[39] (?=Help)? : ";

class RecordTest : public TerminalTest {
 protected:
  // Puts the platform on a line whose far end the test holds.
  std::shared_ptr<MemoryPeer> Connect(Platform& p) {
    MemoryLine line = MakeMemoryLine();
    p.line.SetTransport(std::move(line.transport));
    p.line.Open(1, 4, 0, 0, 9600, 0, false);
    return line.peer;
  }
  // What the main loop does with received bytes, and with a line that dropped.
  static void Receive(Qelvar& q) {
    while (PumpLine(q) > 0) {
    }
    if (q.platform.line.CarrierLost() == 1) NoteLineDropped(q);
  }
  ScratchDirectory dir;
};

TEST_F(RecordTest, RecordingHoldsEachReceivedLineFollowedByItsLf) {
  auto peer = Connect(*platform);
  RecordToggle(qv);
  ASSERT_EQ(qv.term.RecordState, 2);
  ASSERT_TRUE(qv.term.recordFile);
  EXPECT_NE(fcntl(fileno(qv.term.recordFile.get()), F_GETFD) & FD_CLOEXEC, 0);
  peer->Push("Hello\r\n\nWorld\r\nnot finished");
  Receive(qv);
  RecordToggle(qv);
  EXPECT_EQ(qv.term.RecordState, 0);
  // The unfinished last line is kept too: the recording stopped at it.
  EXPECT_EQ(ScratchDirectory::Read("qvrecord.qvt"),
            "Hello\r\r\n\n\r\n\n\r\nWorld\r\r\n\n\r\nnot finished\r\n");
  // A new recording replaces the old one.
  RecordToggle(qv);
  peer->Push("Again\n");
  Receive(qv);
  RecordToggle(qv);
  EXPECT_EQ(ScratchDirectory::Read("qvrecord.qvt"), "Again\r\n\n\r\n");
}

TEST_F(RecordTest, PlaybackWithoutARecordingStaysOff) {
  auto peer = Connect(*platform);
  peer->HangUp();
  ASSERT_EQ(platform->line.CarrierLost(), 1);
  RecordToggle(qv);
  EXPECT_EQ(qv.term.RecordState, 0);
  EXPECT_FALSE(qv.term.recordActive);
  { std::ofstream empty("qvrecord.qvt"); }
  RecordToggle(qv);
  EXPECT_EQ(qv.term.RecordState, 0);
  EXPECT_FALSE(qv.term.recordActive);
}

TEST_F(RecordTest, RecordedSessionPlaysBackTheSameLines) {
  auto peer = Connect(*platform);
  peer->SetChunk(7);  // the game's text arrives in pieces
  RecordToggle(qv);
  Type("live");
  CaptureToggle(qv);
  peer->Push(kSession);
  Receive(qv);
  RecordToggle(qv);
  CaptureToggle(qv);
  ASSERT_EQ(qv.term.historyCount, 9);
  ASSERT_EQ(Entry(18), "  39");

  // Offline, in a new run, with the file named as DOS would have left it.
  std::filesystem::rename("qvrecord.qvt", "QVRECORD.QVT");
  auto other = MakeTestPlatform();
  Qelvar replay(*other);
  auto gone = Connect(*other);
  gone->HangUp();
  auto keys = std::make_unique<TypedKeys>();
  keys->keys = {"r", "e", "p", "l", "a", "y", "\r"};
  other->keyboard = std::move(keys);
  CaptureToggle(replay);
  RecordToggle(replay);
  ASSERT_EQ(replay.term.RecordState, 1);
  int passes = 0;
  while (replay.term.RecordState == 1 && passes < 1000) {
    PlaybackStep(replay);
    ++passes;
  }
  EXPECT_EQ(replay.term.RecordState, 0);
  EXPECT_EQ(passes, 2 * 9 + 1);  // each line with its CR, its LF; the prompt the recording stopped at
  ASSERT_EQ(replay.term.historyCount, qv.term.historyCount);
  for (int i = 1; i <= qv.term.historyCount; ++i) EXPECT_EQ(HistoryLine(replay, i), HistoryLine(qv, i));
  EXPECT_EQ(replay.term.PromptContext, 1);
  EXPECT_EQ(replay.term.PromptTable[18], "  39");
  EXPECT_EQ(replay.term.PromptTable[15], " 286 >   39");
  EXPECT_EQ(replay.term.PromptTable[19], "Class 7");
  CaptureToggle(replay);
  const std::string live = ScratchDirectory::Read("live.LOG");
  EXPECT_NE(live.find("Sector  : 39 in uncharted space.\r\n"), std::string::npos);
  EXPECT_EQ(ScratchDirectory::Read("replay.LOG"), live);
  // The terminal window shows the same, the prompt the recording ended at included.
  EXPECT_EQ(replay.term.LineBuffer, qv.term.LineBuffer);
  const uint8_t* shown = platform->display.Pixels(0);
  EXPECT_TRUE(std::equal(shown, shown + 200 * 640, other->display.Pixels(0)));
}

// A recorded line ends only at the CR LF the recorder wrote: the game's own
// CRs (a message written over the prompt) are played back as they came.
TEST_F(RecordTest, PlaybackHandsOverTheGamesOwnCarriageReturns) {
  {
    std::ofstream rec("qvrecord.qvt", std::ios::binary);
    rec << "Command ? : \r\x1b[KYou recover 9 of your turns.\r\r\n\n\r\nab\rc";
  }
  auto peer = Connect(*platform);
  peer->HangUp();
  RecordToggle(qv);
  for (int passes = 0; qv.term.RecordState == 1 && passes < 100; ++passes) PlaybackStep(qv);
  EXPECT_EQ(HistoryLine(qv, 1), "Command ? : You recover 9 of your turns.");
  EXPECT_EQ(qv.term.LineBuffer, "abc");
  EXPECT_EQ(Row(), 2);
  EXPECT_EQ(Col(), 2);  // the c went over the a
}

// The line drops in the middle of the game's prompt: the prompt is in the log
// and in the recording. When the line comes back and the game goes on, the log
// gets the rest of that line only, and a played-back recording shows it once.
TEST_F(RecordTest, LineDroppedMidLineLosesNothing) {
  auto peer = Connect(*platform);
  RecordToggle(qv);
  Type("drop");
  CaptureToggle(qv);
  peer->Push("Sector  : 39\r\nCommand [TL=00:00:00]:[39] (?=Help)? : ");
  Receive(qv);
  peer->HangUp();
  Receive(qv);
  const std::string header = platform->clock.Date() + "      " + std::string(29, '*') + "\r\n";
  EXPECT_EQ(ScratchDirectory::Read("drop.LOG"),
            header + "Sector  : 39\r\nCommand [TL=00:00:00]:[39] (?=Help)? : \r\n");
  EXPECT_EQ(ScratchDirectory::Read("qvrecord.qvt"),
            "Sector  : 39\r\r\n\n\r\nCommand [TL=00:00:00]:[39] (?=Help)? : \r\n");
  Receive(qv);  // still down: kept once only
  EXPECT_EQ(ScratchDirectory::Read("drop.LOG"),
            header + "Sector  : 39\r\nCommand [TL=00:00:00]:[39] (?=Help)? : \r\n");

  peer = Connect(*platform);
  peer->Push("Q\r\nGood bye\r\nSee");
  Receive(qv);
  // The program ends with a line unfinished: it is kept as well.
  CloseCaptureAndRecording(qv);
  EXPECT_EQ(ScratchDirectory::Read("drop.LOG"), header +
                                                    "Sector  : 39\r\nCommand [TL=00:00:00]:[39] (?=Help)? : "
                                                    "\r\nQ\r\nGood bye\r\nSee\r\n");
  EXPECT_EQ(HistoryLine(qv, 2), "Command [TL=00:00:00]:[39] (?=Help)? : Q");

  auto other = MakeTestPlatform();
  Qelvar replay(*other);
  auto gone = Connect(*other);
  gone->HangUp();
  RecordToggle(replay);
  for (int passes = 0; replay.term.RecordState == 1 && passes < 100; ++passes) PlaybackStep(replay);
  ASSERT_EQ(replay.term.historyCount, qv.term.historyCount);
  for (int i = 1; i <= qv.term.historyCount; ++i) EXPECT_EQ(HistoryLine(replay, i), HistoryLine(qv, i));
  EXPECT_EQ(replay.term.LineBuffer, "See");
}

// Connecting again after a drop is a new stream: the old connection's
// unfinished prompt is a line of its own in History, as it is in the log, and
// the new connection's greeting starts a line.
TEST_F(RecordTest, ANewConnectionStartsANewLine) {
  auto peer = Connect(*platform);
  Type("again");
  CaptureToggle(qv);
  peer->Push("Command [TL=00:00:00]:[39] (?=Help)? : ");
  Receive(qv);
  peer->HangUp();
  Receive(qv);
  peer = Connect(*platform);
  EndDroppedLine(qv);
  peer->Push("Welcome back\r\n");
  Receive(qv);
  ASSERT_GE(qv.term.historyCount, 2);
  EXPECT_EQ(HistoryLine(qv, qv.term.historyCount - 1), "Command [TL=00:00:00]:[39] (?=Help)? : ");
  EXPECT_EQ(HistoryLine(qv, qv.term.historyCount), "Welcome back");
  const std::string header = platform->clock.Date() + "      " + std::string(29, '*') + "\r\n";
  EXPECT_EQ(ScratchDirectory::Read("again.LOG"),
            header + "Command [TL=00:00:00]:[39] (?=Help)? : \r\nWelcome back\r\n");
}

TEST_F(RecordTest, DamagedRecordingWithoutLineEndsPlaysToItsEnd) {
  {
    std::ofstream rec("qvrecord.qvt", std::ios::binary);
    rec << std::string(100000, 'x') << "\n";
  }
  auto peer = Connect(*platform);
  peer->HangUp();
  RecordToggle(qv);
  int passes = 0;
  while (qv.term.RecordState == 1 && passes < 100) {
    PlaybackStep(qv);
    ++passes;
  }
  EXPECT_EQ(qv.term.RecordState, 0);
  EXPECT_EQ(passes, 4);
  ASSERT_EQ(qv.term.historyCount, 1);
  EXPECT_EQ(HistoryLine(qv, 1), std::string(32767, 'x'));  // the longest line kept
}

// Button 3 (F3) is at (114, 302), button 14 (Ctrl-B) at (59, 268); a pressed
// button has a dark (8) border, a released one a white (15) border.
constexpr int kF3X = 114, kF3Y = 302, kCtrlBX = 59, kCtrlBY = 268;

class CaptureTest : public RecordTest {
 protected:
  CaptureTest() {
    platform->display.textLog = [this](int x, int y, int, int, std::string_view text) {
      if (y >= 330) bar.push_back(std::to_string(x) + " " + std::string(text));
    };
  }
  std::vector<std::string> bar;  // what the message bar showed
};

TEST_F(CaptureTest, LogNameRules) {
  const std::pair<std::string, std::string> cases[] = {
      {"Trip", "Trip.LOG"},          // the case typed is kept
      {"  mylog.txt", "mylog.LOG"},  // leading blanks and the extension go
      {"abcdefghij", "abcdefgh.LOG"},
      {"a.b.c", "a.LOG"},
  };
  for (const auto& [typed, file] : cases) {
    Type(typed);
    CaptureToggle(qv);
    ASSERT_EQ(qv.term.CaptureState, "ON") << typed;
    CaptureToggle(qv);
    EXPECT_EQ(qv.term.CaptureState, "OFF");
    EXPECT_TRUE(std::filesystem::exists(file)) << typed << " -> " << file;
    std::filesystem::remove(file);
    EXPECT_TRUE(std::filesystem::is_empty(".")) << typed;
  }
}

TEST_F(CaptureTest, LogHoldsHeaderAndCompletedLines) {
  {
    std::ofstream old("TRIP.LOG");
    old << "an old log that must go\r\n";
  }
  Feed("before the log\r\n");
  Type("trip");
  CaptureToggle(qv);
  EXPECT_EQ(bar.front(), "14 Enter the filename (an ext of .LOG will be added) for your Starlog: ");
  EXPECT_EQ(Pixel(kF3X, kF3Y), 8);
  Feed("\x1b[1;32mSector  \x1b[33m: 286\r\x1b[0m\n\r\nCommand [TL=00:00:00]:[286] (?=Help)? : ");
  // The open log is not handed on to the programs the shell and the utility
  // menu start.
  ASSERT_TRUE(qv.term.captureFile);
  EXPECT_NE(fcntl(fileno(qv.term.captureFile.get()), F_GETFD) & FD_CLOEXEC, 0);
  CaptureToggle(qv);
  EXPECT_EQ(Pixel(kF3X, kF3Y), 15);
  Feed("Q\r\nafter the log\r\n");
  const std::string header = platform->clock.Date() + "      " + std::string(29, '*');
  // The existing file is found whatever its case and replaced.
  EXPECT_EQ(ScratchDirectory::Read("TRIP.LOG"), header + "\r\nSector  : 286\r\n\r\n");
  EXPECT_FALSE(std::filesystem::exists("trip.LOG"));
}

TEST_F(CaptureTest, EmptyNameLeavesCaptureOff) {
  Type("");
  CaptureToggle(qv);
  EXPECT_EQ(qv.term.CaptureState, "OFF");
  EXPECT_EQ(Pixel(kF3X, kF3Y), 15);
  EXPECT_TRUE(std::filesystem::is_empty("."));
  // A name that would leave the directory is refused with a message.
  Type("../x");
  CaptureToggle(qv);
  EXPECT_EQ(qv.term.CaptureState, "OFF");
  EXPECT_TRUE(std::filesystem::is_empty("."));
  Type("a/b");
  CaptureToggle(qv);
  EXPECT_EQ(qv.term.CaptureState, "OFF");
  EXPECT_TRUE(std::filesystem::is_empty("."));
}

TEST_F(CaptureTest, RecordButtonAndMissingRecording) {
  auto peer = Connect(*platform);
  RecordToggle(qv);
  EXPECT_EQ(Pixel(kCtrlBX, kCtrlBY), 8);
  RecordToggle(qv);
  EXPECT_EQ(Pixel(kCtrlBX, kCtrlBY), 15);
  std::filesystem::remove("qvrecord.qvt");
  peer->HangUp();
  bar.clear();
  RecordToggle(qv);
  EXPECT_EQ(qv.term.RecordState, 0);
  EXPECT_EQ(Pixel(kCtrlBX, kCtrlBY), 15);
  ASSERT_FALSE(bar.empty());
  EXPECT_NE(bar.front().find("QVRECORD.QVT Not Found!"), std::string::npos);
  // Stopping a playback the mapper was watching gives the line back to the terminal.
  {
    std::ofstream rec("qvrecord.qvt", std::ios::binary);
    rec << "x\r\n\n\r\n";
  }
  RecordToggle(qv);
  ASSERT_EQ(qv.term.RecordState, 1);
  qv.term.WatchMode = 6;
  RecordToggle(qv);
  EXPECT_EQ(qv.term.WatchMode, 0);
  EXPECT_EQ(qv.term.RecordState, 0);
}

TEST_F(CaptureTest, ARecordingThatCannotBePlayedSaysWhy) {
  auto peer = Connect(*platform);
  peer->HangUp();
  auto said = [&] {
    bar.clear();
    RecordToggle(qv);
    EXPECT_EQ(qv.term.RecordState, 0);
    EXPECT_EQ(Pixel(kCtrlBX, kCtrlBY), 15);
    return bar.empty() ? std::string() : bar.front();
  };
  std::filesystem::create_directory("QVRECORD.qvt");
  EXPECT_NE(said().find("QVRECORD.QVT is a folder, not a recording"), std::string::npos);
  std::filesystem::remove("QVRECORD.qvt");
  {
    std::ofstream rec("qvrecord.qvt", std::ios::binary);
    rec << "x\r\n\n\r\n";
  }
  std::filesystem::permissions("qvrecord.qvt", std::filesystem::perms::none);
  // (A user who may read every file, root, cannot see this one.)
  std::string probe;
  if (!platform->host.ReadFile("qvrecord.qvt", &probe)) {
    EXPECT_NE(said().find("Unable to read QVRECORD.QVT (Permission denied)"), std::string::npos);
  }
}

}  // namespace
