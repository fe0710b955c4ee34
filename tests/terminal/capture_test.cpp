#include "terminal/capture.h"

#include "platform/memory_line.h"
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
  // What the main loop does with received bytes.
  static void Receive(Qelvar& q) {
    while (q.platform.line.BytesWaiting()) {
      const char b = static_cast<char>(q.platform.line.ReadByte());
      if (q.term.RecordState == 2) RecordByte(q, static_cast<uint8_t>(b));
      TerminalFeed(q, std::string_view(&b, 1));
    }
  }
  ScratchDirectory dir;
};

TEST_F(RecordTest, RecordingHoldsEachReceivedLineFollowedByItsLf) {
  auto peer = Connect(*platform);
  RecordToggle(qv);
  ASSERT_EQ(qv.term.RecordState, 2);
  peer->Push("Hello\r\n\nWorld\r\nnot finished");
  Receive(qv);
  RecordToggle(qv);
  EXPECT_EQ(qv.term.RecordState, 0);
  EXPECT_EQ(ScratchDirectory::Read("qvrecord.qvt"), "Hello\r\r\n\n\r\n\n\r\nWorld\r\r\n\n\r\n");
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
  peer->Push(kSession);
  Receive(qv);
  RecordToggle(qv);
  ASSERT_EQ(qv.term.historyCount, 9);
  ASSERT_EQ(Entry(18), "  39");

  // Offline, in a new run, with the file named as DOS would have left it.
  std::filesystem::rename("qvrecord.qvt", "QVRECORD.QVT");
  auto other = MakeTestPlatform();
  Qelvar replay(*other);
  auto gone = Connect(*other);
  gone->HangUp();
  RecordToggle(replay);
  ASSERT_EQ(replay.term.RecordState, 1);
  int passes = 0;
  while (replay.term.RecordState == 1 && passes < 1000) {
    PlaybackStep(replay);
    ++passes;
  }
  EXPECT_EQ(replay.term.RecordState, 0);
  EXPECT_EQ(passes, 3 * 9);  // each line, its CR line end, its LF
  ASSERT_EQ(replay.term.historyCount, qv.term.historyCount);
  for (int i = 1; i <= qv.term.historyCount; ++i) EXPECT_EQ(HistoryLine(replay, i), HistoryLine(qv, i));
  EXPECT_EQ(replay.term.PromptContext, 1);
  EXPECT_EQ(replay.term.PromptTable[18], "  39");
  EXPECT_EQ(replay.term.PromptTable[15], " 286 >   39");
  EXPECT_EQ(replay.term.PromptTable[19], "Class 7");
}

}  // namespace
