// The serial link: the six operations the program uses, with the 2048-byte
// receive ring and its flow-control thresholds, over a transport that stands
// in for the COM port (telnet over TCP, a serial device, none, an in-memory pair).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

// What carries the bytes. The link pumps it; a transport knows nothing of the ring.
class Transport {
 public:
  virtual ~Transport() = default;
  // Reads whatever is available now, without blocking, into buf; returns the count (0 = nothing).
  virtual size_t Receive(uint8_t* buf, size_t max) = 0;
  // Sends the bytes, or queues what cannot go at once (never waiting long).
  virtual void Send(std::string_view bytes) = 0;
  // Moves queued output on, without waiting; the link calls it whenever the
  // program looks at the line.
  virtual void Flush() {}
  // True while the far end is there (DCD). Telnet: until the peer closed and
  // every byte it sent was received.
  virtual bool Carrier() const = 0;
  // A file descriptor to wait on for received bytes, or -1.
  virtual int WaitFd() const { return -1; }
  // The descriptor WaitFd gave was seen readable: bytes (or the end of the
  // connection) are there. A transport that reads its socket only when it
  // knows it readable reads it at the next Receive.
  virtual void Wake() {}
  // The idle wait watched the descriptor and it stayed quiet: a transport
  // need not ask its socket again at once.
  virtual void Quiet() {}
  // True when the transport itself deals with flow control (the kernel's
  // termios handshaking on a serial device) or it does not apply (telnet:
  // TCP holds the sender). The link then neither strips XON/XOFF nor sends
  // them, nor touches RTS.
  virtual bool HandlesFlowControl() const { return false; }
  virtual void SetRts(bool) {}
  virtual bool Cts() const { return true; }
  // Applies the rate and handshaking the port is opened with (a serial
  // device reprograms itself; the others ignore it). False on failure.
  virtual bool Configure(long /*baud*/, int /*handshaking*/) { return true; }
};

// Makes the transport a line setting names: "telnet:HOST[:PORT]" (port 23 by
// default) or "serial:DEVICE" / "serial:DEVICE:local" (carrier always present,
// for three-wire links). nullptr with the message for the player in *error,
// e.g. "cannot connect to 127.0.0.1:9: Connection refused".
std::unique_ptr<Transport> MakeTransport(std::string_view lineSetting, long baud, int handshaking,
                                         std::string* error);

class SerialLink {
 public:
  static constexpr size_t kRingSize = 2048;
  static constexpr size_t kHighWater = 1536;  // more than this buffered: XOFF / RTS dropped
  static constexpr size_t kLowWater = 512;    // a read leaving fewer: XON / RTS raised

  SerialLink();
  ~SerialLink();
  // The transport this run uses (chosen from --connect / --serial / line=).
  // nullptr = no line setting: a COM port with no modem connection.
  void SetTransport(std::unique_ptr<Transport> transport);
  bool HasTransport() const;

  // port 0 opens nothing; 1..4 are COM1..COM4; others a base address.
  // dataBits/parity codes 0 = 8 data bits, no parity, 1 stop bit.
  int Open(int port, int irq, int dataBits, int parity, long baud, int handshaking, bool fossil);
  void Close();        // releases the transport (socket closed, device settings restored)
  int BytesWaiting();  // nonzero while a byte is buffered; 0 once the carrier is lost
  // What the ring holds now, without asking the transport for more: a loop
  // that drains the line asks BytesWaiting (which does) only once this is 0,
  // so the transport is pumped once per block, not once per byte.
  int Buffered() const;
  int ReadByte();  // the oldest byte 0..255; 0 when empty
  // Up to `max` of the oldest bytes into `out`, as that many ReadByte calls
  // would take them (the transport asked first when the ring is empty, the
  // flow-control release once the ring is below its low mark); the count.
  size_t ReadBytes(uint8_t* out, size_t max);
  void SendText(std::string_view text);
  int CarrierLost();  // 1 when open and DCD absent; 0 when present or not open

  // For the platform's idle wait: first moves what the transport has into the
  // ring (as the receive interrupt would, never more than the ring has room
  // for), then gives a descriptor to poll for reading: one that is ready at
  // once when bytes came in since the program last looked at the line
  // (BytesWaiting, ReadByte), else the transport's, ready when more bytes
  // arrive; -1 when there is nothing to wait for (no line, or the ring is
  // full so reading would not help). Pump() does the first half alone.
  int WaitFd() const;
  void Pump();
  // The descriptor WaitFd gave was seen readable (the idle wait's poll said
  // so), or it stayed quiet for the whole wait.
  void Readable();
  void Quiet();
  // Called with every data byte as it enters the receive ring (after telnet
  // decoding); the key script's <until> watches the line through it.
  void SetReceiveTap(std::function<void(const uint8_t* bytes, size_t count)> tap);
  // How long sending waits for an XON or for CTS before it carries on as if
  // released (a lost XON must not freeze the program). 10 s by default.
  void SetSendWaitLimit(int milliseconds);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
