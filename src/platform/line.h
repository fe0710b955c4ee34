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
  // Sends the bytes (blocking briefly as a UART transmitter would).
  virtual void Send(std::string_view bytes) = 0;
  // True while the far end is there (DCD). Telnet: until the peer closed and
  // every byte it sent was received.
  virtual bool Carrier() const = 0;
  // A file descriptor to wait on for received bytes, or -1.
  virtual int WaitFd() const { return -1; }
  virtual bool HandlesFlowControl() const { return false; }  // telnet: XON/XOFF do not apply
  virtual void SetRts(bool) {}
  virtual bool Cts() const { return true; }
};

class SerialLink {
 public:
  SerialLink();
  ~SerialLink();
  // The transport this run uses (chosen from --connect / --serial / line=).
  // nullptr = no line setting: a COM port with no modem connection.
  void SetTransport(std::unique_ptr<Transport> transport);

  // port 0 opens nothing; 1..4 are COM1..COM4; others a base address.
  // dataBits/parity codes 0 = 8 data bits, no parity, 1 stop bit.
  int Open(int port, int irq, int dataBits, int parity, long baud, int handshaking, bool fossil);
  void Close();
  int BytesWaiting();  // nonzero while a byte is buffered; 0 once the carrier is lost
  int ReadByte();      // the oldest byte 0..255; 0 when empty
  void SendText(std::string_view text);
  int CarrierLost();  // 1 when open and DCD absent; 0 when present or not open

  int WaitFd() const;  // for the platform's idle wait
  // Called with every data byte as it enters the receive ring (after telnet
  // decoding); the key script's <until> watches the line through it.
  void SetReceiveTap(std::function<void(const uint8_t* bytes, size_t count)> tap);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
