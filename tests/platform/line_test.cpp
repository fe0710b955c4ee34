// The serial link's contract over the in-memory line, and the telnet and
// serial transports against real peers on loopback and a pty pair.
#include "platform/line.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/memory_line.h"

namespace {

struct MemoryLink {
  SerialLink link;
  std::shared_ptr<MemoryPeer> peer;
  explicit MemoryLink(int handshaking, int port = 1) {
    MemoryLine line = MakeMemoryLine();
    peer = line.peer;
    link.SetTransport(std::move(line.transport));
    link.Open(port, 0, 0, 0, 9600, handshaking, false);
  }
  std::string ReadAll() {
    std::string out;
    while (link.BytesWaiting()) out.push_back(static_cast<char>(link.ReadByte()));
    return out;
  }
};

std::string Pattern(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>('a' + i % 26));
  return s;
}

TEST(SerialLink, PortZeroAndMissingModem) {
  {
    SCOPED_TRACE("never opened");
    SerialLink link;
    EXPECT_EQ(link.CarrierLost(), 0);
    EXPECT_EQ(link.BytesWaiting(), 0);
    EXPECT_EQ(link.ReadByte(), 0);
  }
  {
    SCOPED_TRACE("port 0 opens nothing even with a transport");
    MemoryLink m(0, 0);
    m.peer->Push("hello");
    m.link.SendText("M");
    EXPECT_EQ(m.link.CarrierLost(), 0);
    EXPECT_EQ(m.link.BytesWaiting(), 0);
    EXPECT_EQ(m.link.ReadByte(), 0);
    EXPECT_EQ(m.peer->Sent(), "");
    EXPECT_EQ(m.peer->Pending(), 5u);
  }
  {
    SCOPED_TRACE("no line setting: a COM port without a modem");
    SerialLink link;
    link.Open(1, 0, 0, 0, 2400, 0, false);
    EXPECT_EQ(link.CarrierLost(), 1);
    EXPECT_EQ(link.BytesWaiting(), 0);
    EXPECT_EQ(link.ReadByte(), 0);
    link.SendText("anything");
    EXPECT_EQ(link.WaitFd(), -1);
  }
}

TEST(SerialLink, RingHoldsAtMostItsSizeAndKeepsOrder) {
  MemoryLink m(0);
  std::string tapped;
  m.link.SetReceiveTap(
      [&](const uint8_t* b, size_t n) { tapped.append(reinterpret_cast<const char*>(b), n); });
  std::string text = Pattern(5000) + std::string("\x00\x11\x13\xff", 4);
  m.peer->Push(text);
  EXPECT_EQ(m.link.BytesWaiting(), 2048);
  // A full ring leaves the rest with the sender.
  EXPECT_EQ(m.peer->Pending(), text.size() - 2048);
  EXPECT_EQ(m.link.WaitFd(), -1);
  EXPECT_EQ(m.ReadAll(), text);
  EXPECT_EQ(tapped, text);
  EXPECT_EQ(m.link.ReadByte(), 0);
  EXPECT_EQ(m.link.BytesWaiting(), 0);
}

TEST(SerialLink, ReadingInBlocksTakesWhatReadingByteByByteWould) {
  // Blocks of odd sizes wrap round the ring's end and keep the order.
  MemoryLink m(1);
  const std::string text = Pattern(5000) + std::string("\x00\xff", 2);
  m.peer->Push(text);
  std::string got;
  uint8_t block[700];
  while (m.link.BytesWaiting()) {
    const size_t n = m.link.ReadBytes(block, sizeof block);
    ASSERT_GT(n, 0u);
    got.append(reinterpret_cast<const char*>(block), n);
  }
  EXPECT_EQ(got, text);
  EXPECT_EQ(m.link.ReadBytes(block, sizeof block), 0u);
  // The XON goes when a block leaves the ring below its low mark.
  m.peer->TakeSent();
  m.peer->Push(Pattern(1600));
  EXPECT_EQ(m.link.BytesWaiting(), 1600);
  EXPECT_EQ(m.peer->TakeSent(), "\x13");
  EXPECT_EQ(m.link.ReadBytes(block, sizeof block), 700u);
  EXPECT_EQ(m.link.ReadBytes(block, 388), 388u);
  EXPECT_EQ(m.peer->Sent(), "") << "512 left is not fewer than 512";
  EXPECT_EQ(m.link.ReadBytes(block, 1), 1u);
  EXPECT_EQ(m.peer->Sent(), "\x11");
}

TEST(SerialLink, XoffAboveHighWaterXonBelowLowWater) {
  MemoryLink m(1);
  m.peer->Push(Pattern(1536));
  EXPECT_EQ(m.link.BytesWaiting(), 1536);
  EXPECT_EQ(m.peer->Sent(), "");
  m.peer->Push("x");
  EXPECT_EQ(m.link.BytesWaiting(), 1537);
  EXPECT_EQ(m.peer->Sent(), "\x13");
  m.peer->Push(Pattern(400));  // still above: no second XOFF
  EXPECT_EQ(m.link.BytesWaiting(), 1937);
  EXPECT_EQ(m.peer->Sent(), "\x13");
  while (m.link.BytesWaiting() > 512) m.link.ReadByte();
  EXPECT_EQ(m.peer->Sent(), "\x13") << "512 left is not fewer than 512";
  m.link.ReadByte();
  EXPECT_EQ(m.peer->TakeSent(), "\x13\x11");
  m.ReadAll();
  EXPECT_EQ(m.peer->Sent(), "") << "XON only once per XOFF";
}

TEST(SerialLink, RtsDroppedAboveHighWaterRaisedBelowLowWater) {
  MemoryLink m(2);
  EXPECT_TRUE(m.peer->Rts());
  m.peer->Push(Pattern(1537));
  m.link.BytesWaiting();
  EXPECT_FALSE(m.peer->Rts());
  EXPECT_EQ(m.peer->Sent(), "") << "RTS/CTS alone sends no XOFF";
  while (m.link.BytesWaiting() >= 512) m.link.ReadByte();
  EXPECT_TRUE(m.peer->Rts());
}

TEST(SerialLink, ReceivedXonXoffPauseSendingOnlyWithXonXoffHandshaking) {
  for (int handshaking : {0, 1, 2, 3}) {
    SCOPED_TRACE(handshaking);
    bool xonXoff = handshaking & 1;
    MemoryLink m(handshaking);
    m.link.SetSendWaitLimit(5000);
    m.peer->Push(
        "A\x13"
        "B");
    EXPECT_EQ(m.ReadAll(), xonXoff ? "AB"
                                   : "A\x13"
                                     "B");
    if (!xonXoff) {
      m.link.SendText("go");
      EXPECT_EQ(m.peer->Sent(), "go");
      continue;
    }
    std::string sentWhilePaused = "unset";
    std::thread far([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
      sentWhilePaused = m.peer->Sent();
      m.peer->Push(
          "\x11"
          "C");
    });
    m.link.SendText("go");
    far.join();
    EXPECT_EQ(sentWhilePaused, "");
    EXPECT_EQ(m.peer->Sent(), "go");
    EXPECT_EQ(m.ReadAll(), "C");
  }
}

TEST(SerialLink, SendingGivesUpWaitingAfterTheLimit) {
  {
    SCOPED_TRACE("XOFF never released");
    MemoryLink m(1);
    m.link.SetSendWaitLimit(30);
    m.peer->Push("\x13");
    m.link.BytesWaiting();
    m.link.SendText("ab");
    EXPECT_EQ(m.peer->Sent(), "ab");
  }
  {
    SCOPED_TRACE("CTS down");
    MemoryLink m(2);
    m.link.SetSendWaitLimit(30);
    m.peer->SetCts(false);
    auto start = std::chrono::steady_clock::now();
    m.link.SendText("ab");
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));
    EXPECT_EQ(m.peer->Sent(), "ab");
  }
}

TEST(SerialLink, CarrierLostOnlyAfterTheLastByteIsRead) {
  MemoryLink m(0);
  EXPECT_EQ(m.link.CarrierLost(), 0);
  m.peer->Push(Pattern(3000));
  m.peer->HangUp();
  EXPECT_EQ(m.link.CarrierLost(), 0);
  EXPECT_EQ(m.ReadAll(), Pattern(3000));
  EXPECT_EQ(m.link.CarrierLost(), 1);
  EXPECT_EQ(m.link.BytesWaiting(), 0);
  m.link.SendText("x");
  EXPECT_EQ(m.peer->Sent(), "");
  m.link.Close();
  EXPECT_EQ(m.link.CarrierLost(), 0) << "a closed port is not offline";
}

}  // namespace

// ---- telnet ----

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include "platform/serial.h"
#include "platform/telnet.h"
#include "support/telnet_peer.h"

namespace {

constexpr char IAC = '\xff', SB = '\xfa', SE = '\xf0', WILL = '\xfb', WONT = '\xfc', DO = '\xfd',
               DONT = '\xfe';
const std::string kTtypeIsAnsi = std::string{IAC, SB, 24, 0} + "ANSI" + std::string{IAC, SE};
const std::string kNaws80x24 = std::string{IAC, SB, 31, 0, 80, 0, 24, IAC, SE};

// Reads the link until `done` says so, the carrier goes, or the time is up.
template <typename Done>
std::string ReadLink(SerialLink& link, int timeoutMs, Done done) {
  std::string got;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline && !done(got)) {
    if (link.CarrierLost() == 1) break;
    if (link.BytesWaiting() == 0) {
      pollfd p{link.WaitFd(), POLLIN, 0};
      poll(&p, p.fd >= 0 ? 1 : 0, 10);
      link.Pump();
      continue;
    }
    while (link.BytesWaiting()) got.push_back(static_cast<char>(link.ReadByte()));
  }
  return got;
}

std::string ReadUntilCarrierLost(SerialLink& link, int timeoutMs) {
  return ReadLink(link, timeoutMs, [](const std::string&) { return false; });
}

struct TelnetRun {
  SerialLink link;
  TelnetTransport* telnet = nullptr;
  std::string error;
  bool Connect(int port) {
    auto t = MakeTransport("telnet:127.0.0.1:" + std::to_string(port), 0, 3, &error);
    if (!t) return false;
    telnet = dynamic_cast<TelnetTransport*>(t.get());
    link.SetTransport(std::move(t));
    link.Open(1, 0, 0, 0, 0, 3, false);  // handshaking asked for, but it does not apply to telnet
    return telnet != nullptr;
  }
};

TEST(TelnetDaemon, NegotiatesTerminalTypeWindowSizeAndOptions) {
  TelnetPeer peer;
  if (!peer.Start({QV_TEST_DATA_DIR "/support/print_terminal.sh"})) GTEST_SKIP() << peer.Error();
  TelnetRun run;
  ASSERT_TRUE(run.Connect(peer.Port())) << run.error;
  EXPECT_EQ(run.link.CarrierLost(), 0);
  // What the daemon's program says about our side: the terminal type, then the size.
  std::string got = ReadLink(run.link, 15000, [](const std::string& text) {
    return text.find("TERM=ansi\r\n") != std::string::npos && text.find("24 80\r\n") != std::string::npos;
  });
  EXPECT_NE(got.find("TERM=ansi\r\n"), std::string::npos) << got;
  EXPECT_NE(got.find("24 80\r\n"), std::string::npos) << got;
  EXPECT_GE(run.telnet->State().terminalTypeSent, 1);
  EXPECT_GE(run.telnet->State().windowSizeSent, 1);
  // Our answer lets the program end: the carrier goes only after its last words.
  run.link.SendText("\r");
  ReadUntilCarrierLost(run.link, 15000);
  EXPECT_EQ(run.link.CarrierLost(), 1);
  EXPECT_EQ(run.link.BytesWaiting(), 0);
}

TEST(TelnetDaemon, EightBitBytesRoundTripThroughCat) {
  TelnetPeer peer;
  if (!peer.Start()) GTEST_SKIP() << peer.Error();
  TelnetRun run;
  ASSERT_TRUE(run.Connect(peer.Port())) << run.error;
  std::string line = "8bit:";
  for (int b = 0x80; b <= 0xFF; ++b) line.push_back(static_cast<char>(b));
  line += ":end";
  // The daemon offers to echo once it has set up the terminal cat runs on.
  ReadLink(run.link, 5000, [&](const std::string&) { return run.telnet->State().serverEchoes; });
  TelnetState state = run.telnet->State();
  EXPECT_TRUE(state.serverEchoes);
  EXPECT_TRUE(state.serverSga);
  EXPECT_TRUE(state.binaryOut);
  run.link.SendText(line + "\r");
  // Usually twice (the daemon's terminal echoes, then cat prints it); once is
  // enough to show the bytes went there and back unchanged.
  std::string got = ReadLink(run.link, 1500, [&](const std::string& g) {
    size_t first = g.find(line + "\r\n");
    return first != std::string::npos && g.find(line + "\r\n", first + 1) != std::string::npos;
  });
  EXPECT_NE(got.find(line + "\r\n"), std::string::npos) << got;
  EXPECT_EQ(run.link.CarrierLost(), 0);
}

// A scripted telnet server on loopback: the test writes what the server sends
// and reads what QELVAR answered.
struct ScriptedServer {
  LoopbackServer server;
  int fd = -1;
  SerialLink link;
  TelnetTransport* telnet = nullptr;
  std::string received;  // from QELVAR

  // Handshaking 3 is asked for throughout: over telnet it must change nothing.
  explicit ScriptedServer(TelnetOptions options = {}) {
    std::string error;
    std::unique_ptr<TelnetTransport> t = ConnectTelnet("127.0.0.1", server.Port(), options, &error);
    EXPECT_TRUE(t) << error;
    fd = server.Accept();
    EXPECT_GE(fd, 0);
    telnet = t.get();
    link.SetTransport(std::move(t));
    link.Open(1, 0, 0, 0, 0, 3, false);
  }
  ~ScriptedServer() {
    if (fd >= 0) close(fd);
  }
  // Sends the script in pieces of `chunk` bytes, each one read by the link
  // before the next goes, so telnet commands arrive split across reads.
  std::string Play(const std::string& script, size_t chunk) {
    std::string got;
    for (size_t at = 0; at < script.size(); at += chunk) {
      WriteAll(fd, script.substr(at, chunk));
      pollfd p{telnet->WaitFd(), POLLIN, 0};  // the socket has the piece
      poll(&p, 1, 1000);
      link.Pump();
      while (link.BytesWaiting()) got.push_back(static_cast<char>(link.ReadByte()));
    }
    got += ReadLink(link, 100, [](const std::string&) { return false; });
    return got;
  }
  std::string Answers(int ms = 100) {
    received += ReadFor(fd, ms);
    return received;
  }
};

bool Contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

TEST(TelnetScripted, CommandsSplitAcrossReadsAndDoubledFF) {
  const std::string script = std::string("A") + IAC + WILL + '\x01' + "B" + IAC + IAC + "C" + IAC + SB +
                             '\x18' + '\x01' + IAC + SE + "D" + IAC + DO + '\x1f' + IAC + WILL + '\x00' +
                             IAC + DO + '\x63' + IAC + WILL + '\x62' + "E\x80\xfe\x11\x13" + IAC + IAC;
  for (size_t chunk : {script.size(), size_t{1}, size_t{2}, size_t{3}}) {
    SCOPED_TRACE(chunk);
    ScriptedServer s;
    // XON and XOFF are text here: flow control is TCP's.
    EXPECT_EQ(s.Play(script, chunk),
              "AB\xff"
              "CDE\x80\xfe\x11\x13\xff");
    std::string answers = s.Answers();
    EXPECT_TRUE(Contains(answers, std::string{IAC, DO, 1})) << "ECHO accepted";
    EXPECT_TRUE(Contains(answers, kTtypeIsAnsi));
    EXPECT_TRUE(Contains(answers, kNaws80x24));
    EXPECT_TRUE(Contains(answers, std::string{IAC, WONT, 0x63})) << "unknown option refused";
    EXPECT_TRUE(Contains(answers, std::string{IAC, DONT, 0x62})) << "unknown option refused";
    TelnetState st = s.telnet->State();
    EXPECT_TRUE(st.serverEchoes);
    EXPECT_TRUE(st.binaryIn);
    // 0xFF typed by the player goes out doubled.
    s.link.SendText("x\xffy");
    EXPECT_TRUE(Contains(s.Answers(), std::string("x") + IAC + IAC + "y"));
  }
}

TEST(TelnetScripted, OverlongSubnegotiationIsDroppedAndTheTextGoesOn) {
  const std::string open = std::string{IAC, SB, 24};
  const std::string overflowOnPair = std::string(512, 'x') + IAC + IAC + "HI";
  struct Case {
    std::string script;
    size_t chunk;
    std::string expected;
  } cases[] = {
      {open + std::string(2000, 'x') + "HELLO", 4096, std::string(2000 - 512, 'x') + "HELLO"},
      {open + std::string(2000, 'x') + "HELLO", 700, std::string(2000 - 512, 'x') + "HELLO"},
      {open + overflowOnPair, 4096, "\xffHI"},
      {open + overflowOnPair, 515, "\xffHI"},                        // the pair split across two reads
      {open + std::string(500, 'x') + IAC + SE + "ok", 4096, "ok"},  // a long one that ends is fine
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chunk);
    ScriptedServer s;
    EXPECT_EQ(s.Play(c.script + IAC + WILL + '\x01' + "after", c.chunk), c.expected + "after");
    EXPECT_TRUE(s.telnet->State().serverEchoes) << "commands still understood afterwards";
    EXPECT_EQ(s.telnet->State().terminalTypeSent, 0) << "the dropped request is not answered";
  }
}

TEST(TelnetScripted, UnaskedCompressionStartLosesNoText) {
  // A server that announces a compressed stream we never agreed to: what
  // follows is plain text and must reach the screen as it is.
  const std::string script =
      std::string("before") + IAC + SB + '\x56' + IAC + SE + "after" + IAC + WILL + '\x01' + "end";
  for (size_t chunk : {script.size(), size_t{1}, size_t{2}, size_t{7}}) {
    SCOPED_TRACE(chunk);
    ScriptedServer s;
    EXPECT_EQ(s.Play(script, chunk), "beforeafterend");
    EXPECT_TRUE(s.telnet->State().serverEchoes) << "commands still understood afterwards";
  }
}

TEST(TelnetScripted, WindowSizeWithFFIsDoubled) {
  TelnetOptions options;
  options.width = 255;
  ScriptedServer s(options);
  s.Play(std::string{IAC, DO, 31}, 3);
  EXPECT_TRUE(Contains(s.Answers(), std::string{IAC, SB, 31, 0, IAC, IAC, 0, 24, IAC, SE}));
}

TEST(TelnetScripted, PeerClosingRightAfterSendingLeavesItsLastWords) {
  ScriptedServer s;
  std::string words = Pattern(20000) + "Goodbye";
  WriteAll(s.fd, words);
  close(s.fd);
  s.fd = -1;
  std::string got = ReadUntilCarrierLost(s.link, 5000);
  EXPECT_EQ(got, words);
  EXPECT_EQ(s.link.CarrierLost(), 1);
  EXPECT_EQ(s.link.WaitFd(), -1) << "nothing left to wait for";
}

TEST(TelnetScripted, TheSocketIsReadOnlyWhenItHasSomething) {
  // The main loop asks "bytes waiting?" before every byte and at every pass,
  // and idles between the game's screens. None of that may become a read of
  // an empty socket: each read brings a screen.
  ScriptedServer s;
  s.Answers(50);  // the opening negotiation is over
  const std::string screen = Pattern(620) + "\r\n";
  const TelnetState before = s.telnet->State();
  std::string got;
  for (int i = 0; i < 10; ++i) {
    // A quiet spell: waits that time out, and the loop looking at the line after each.
    for (int quiet = 0; quiet < 3; ++quiet) {
      pollfd idle{s.link.WaitFd(), POLLIN, 0};
      ASSERT_EQ(poll(&idle, 1, 3), 0);
      s.link.Quiet();
      EXPECT_EQ(s.link.BytesWaiting(), 0);
    }
    WriteAll(s.fd, screen);
    pollfd arrived{s.link.WaitFd(), POLLIN, 0};
    ASSERT_EQ(poll(&arrived, 1, 2000), 1);
    s.link.Readable();
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (got.size() < screen.size() * (i + 1) && std::chrono::steady_clock::now() < until) {
      while (s.link.BytesWaiting()) got.push_back(static_cast<char>(s.link.ReadByte()));
    }
  }
  EXPECT_EQ(got.size(), screen.size() * 10);
  const TelnetState after = s.telnet->State();
  const uint64_t reads = after.socketReads - before.socketReads;
  const uint64_t withData = after.socketReadsData - before.socketReadsData;
  EXPECT_GE(withData, 10u);
  EXPECT_EQ(reads, withData);
}

TEST(TelnetScripted, IdleWaitSleepsWhileUnreadBytesSitInTheRing) {
  ScriptedServer s;
  s.Answers(50);  // the opening negotiation is over
  WriteAll(s.fd, "Sector  : 1 in uncharted space.\r\n");
  pollfd arrived{s.link.WaitFd(), POLLIN, 0};
  ASSERT_EQ(poll(&arrived, 1, 2000), 1);
  // A screen that does not read the line keeps waiting: after the arrival
  // has woken it, it must sleep.
  int wakes = 0;
  for (int i = 0; i < 5; ++i) {
    pollfd again{s.link.WaitFd(), POLLIN, 0};
    ASSERT_GE(again.fd, 0);
    if (poll(&again, 1, 50) == 0) break;
    ++wakes;
  }
  EXPECT_LE(wakes, 2);
  EXPECT_EQ(s.link.BytesWaiting(), 33);
}

TEST(TelnetScripted, FullRingHoldsTheSender) {
  ScriptedServer s;
  // Far more than the ring, the socket buffers and our read-ahead together.
  std::string flood = Pattern(8 << 20);
  int flags = fcntl(s.fd, F_GETFL, 0);
  fcntl(s.fd, F_SETFL, flags | O_NONBLOCK);
  size_t written = 0;
  for (int i = 0; i < 200; ++i) {
    ssize_t n = send(s.fd, flood.data() + written, flood.size() - written, MSG_NOSIGNAL);
    if (n > 0) written += static_cast<size_t>(n);
    s.link.BytesWaiting();  // the program looks at the line but reads nothing
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(s.link.BytesWaiting(), 2048);
  EXPECT_LT(written, flood.size()) << "the sender was never held";
  EXPECT_EQ(s.link.WaitFd(), -1);
  for (int i = 0; i < 2000; ++i) s.link.ReadByte();
  std::string answers = s.Answers(50);
  EXPECT_EQ(answers.find_first_of("\x11\x13"), std::string::npos) << "no XON/XOFF into the TCP stream";
}

TEST(TelnetScripted, SendingNeverWaitsForAPeerThatReadsNothing) {
  // Far more than the socket buffers hold, in pieces a macro might send.
  const std::string piece = Pattern(16 << 10);
  auto sendMuch = [&](ScriptedServer& s) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 512 && s.link.CarrierLost() != 1; ++i) s.link.SendText(piece);
    return std::chrono::steady_clock::now() - start;
  };
  {
    SCOPED_TRACE("the queue holds what the socket does not take, until the stall limit");
    TelnetOptions options;
    options.sendQueueLimit = 64 << 20;
    options.stallLimitMs = 400;
    ScriptedServer s(options);
    EXPECT_LT(sendMuch(s), std::chrono::seconds(2)) << "a send waited for the peer";
    EXPECT_EQ(s.link.CarrierLost(), 0) << "dropped before the stall limit";
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (s.link.CarrierLost() != 1 && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(s.link.CarrierLost(), 1) << "a peer that took nothing for the limit is a dropped line";
    EXPECT_TRUE(s.telnet->State().dropped);
  }
  {
    SCOPED_TRACE("a queue that overflows drops the line at once");
    ScriptedServer s;
    EXPECT_LT(sendMuch(s), std::chrono::seconds(2));
    EXPECT_EQ(s.link.CarrierLost(), 1);
  }
  {
    SCOPED_TRACE("a peer that reads slowly is kept");
    TelnetOptions options;
    options.sendQueueLimit = 64 << 20;
    options.stallLimitMs = 1000;
    ScriptedServer s(options);
    sendMuch(s);
    std::string taken;
    for (int i = 0; i < 30; ++i) {
      taken += ReadFor(s.fd, 20);  // a little at a time, while the program looks at the line
      EXPECT_EQ(s.link.CarrierLost(), 0);
    }
    EXPECT_FALSE(taken.empty());
    EXPECT_FALSE(s.telnet->State().dropped);
  }
}

TEST(TelnetScripted, CarriageReturnIsPaddedUntilBinaryIsAgreed) {
  ScriptedServer s;
  s.Answers(50);
  s.received.clear();
  s.link.SendText("M\r12\r\n");
  EXPECT_EQ(s.Answers(), std::string("M\r") + '\0' + "12\r\n");
  s.Play(std::string{IAC, DO, 0}, 3);
  s.received.clear();
  s.link.SendText("M\r");
  EXPECT_EQ(s.Answers(), "M\r");
  EXPECT_TRUE(s.telnet->State().binaryOut);
}

TEST(Telnet, BadSettingsAndRefusedConnections) {
  int port = FreeLoopbackPort();
  struct Case {
    std::string setting;
    std::string error;
  } cases[] = {
      {"telnet:127.0.0.1:" + std::to_string(port),
       "cannot connect to 127.0.0.1:" + std::to_string(port) + ": Connection refused"},
      {"telnet:127.0.0.1:99999", "bad port in line setting: telnet:127.0.0.1:99999"},
      {"telnet:", "no host in line setting: telnet:"},
      {"modem:COM1", "unknown line setting: modem:COM1"},
      {"serial:/nonexistent/tty", "cannot open /nonexistent/tty: No such file or directory"},
      {"serial:/dev/null", "cannot open /dev/null: not a serial device"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(MakeTransport(c.setting, 9600, 0, &error), nullptr) << c.setting;
    EXPECT_EQ(error, c.error);
  }
}

// ---- serial, on a pty pair ----

struct Pty {
  int master = -1;
  std::string slave;
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) slave = ptsname(master);
  }
  ~Pty() { Hang(); }
  void Hang() {
    if (master >= 0) close(master);
    master = -1;
  }
  std::string Read(int ms) { return ReadFor(master, ms); }
};

TEST(Serial, ConfiguresTheDeviceAsAsked) {
  struct Case {
    long baud;
    int handshaking;
    tcflag_t iflag;  // of IXON | IXOFF
    tcflag_t cflag;  // of CRTSCTS
  } cases[] = {
      {2400, 0, 0, 0},
      {9600, 1, IXON | IXOFF, 0},
      {14400, 2, 0, CRTSCTS},  // no termios constant for 14400
      {38400, 3, IXON | IXOFF, CRTSCTS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.baud);
    Pty pty;
    ASSERT_FALSE(pty.slave.empty());
    std::string error;
    auto t = MakeTransport("serial:" + pty.slave, c.baud, c.handshaking, &error);
    ASSERT_TRUE(t) << error;
    int probe = open(pty.slave.c_str(), O_RDWR | O_NOCTTY);
    termios tio{};
    ASSERT_EQ(tcgetattr(probe, &tio), 0);
    EXPECT_EQ(tio.c_cflag & CSIZE, tcflag_t{CS8});
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB), 0u);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF), c.iflag);
    EXPECT_EQ(tio.c_cflag & CRTSCTS, c.cflag);
    EXPECT_EQ(CurrentRate(probe), c.baud);
    close(probe);
    EXPECT_TRUE(t->HandlesFlowControl()) << "the kernel does the handshaking";
  }
}

TEST(Serial, BytesBothWaysAndCarrierUntilHangUp) {
  Pty pty;
  ASSERT_FALSE(pty.slave.empty());
  std::string error;
  SerialLink link;
  link.SetTransport(MakeTransport("serial:" + pty.slave, 9600, 0, &error));
  ASSERT_TRUE(link.HasTransport()) << error;
  link.Open(1, 0, 0, 0, 9600, 0, false);
  EXPECT_EQ(link.CarrierLost(), 0);
  std::string eightBit = "Command\r\n\x11\x13\x80\xfe\xff";
  ASSERT_EQ(write(pty.master, eightBit.data(), eightBit.size()), static_cast<ssize_t>(eightBit.size()));
  EXPECT_EQ(ReadLink(link, 2000, [&](const std::string& g) { return g.size() >= eightBit.size(); }),
            eightBit);
  link.SendText("M\r\xff");
  EXPECT_EQ(pty.Read(200), "M\r\xff");
  pty.Hang();
  EXPECT_EQ(ReadUntilCarrierLost(link, 2000), "");
  EXPECT_EQ(link.CarrierLost(), 1);
  EXPECT_EQ(link.WaitFd(), -1);
}

TEST(Serial, SendingNeverWaitsForAFarEndThatReadsNothing) {
  Pty pty;
  ASSERT_FALSE(pty.slave.empty());
  std::string error;
  SerialLink link;
  link.SetTransport(MakeTransport("serial:" + pty.slave, 9600, 0, &error));
  ASSERT_TRUE(link.HasTransport()) << error;
  link.Open(1, 0, 0, 0, 9600, 0, false);
  // The pty's buffer fills and then the queue; far more overflows it, and
  // the line is given up instead of the program waiting in every send.
  const std::string piece = Pattern(16 << 10);
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 64 && link.CarrierLost() != 1; ++i) link.SendText(piece);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(link.CarrierLost(), 1);
}

TEST(Serial, CarrierFollowsDcdUnlessLocal) {
  Pty pty;
  ASSERT_FALSE(pty.slave.empty());
  bool dcd = true;
  ModemStatus fake = [&](int) { return std::optional<bool>(dcd); };
  std::string error;
  auto modem = OpenSerial(pty.slave, false, 2400, 0, &error, fake);
  auto local = OpenSerial(pty.slave, true, 2400, 0, &error, fake);
  ASSERT_TRUE(modem && local) << error;
  EXPECT_TRUE(modem->Carrier());
  dcd = false;
  EXPECT_FALSE(modem->Carrier());
  EXPECT_TRUE(local->Carrier());
  EXPECT_EQ(DriverModemStatus(pty.master), std::nullopt) << "a pty has no modem lines";
}

}  // namespace
