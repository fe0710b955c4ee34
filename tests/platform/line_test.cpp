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
