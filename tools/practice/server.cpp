#include "server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <iterator>
// libtelnet needs size_t declared before it.
#include <libtelnet.h>

namespace practice {

namespace {

// What we negotiate, the way the game servers do: we echo and suppress
// go-ahead, ask for the terminal type and window size, and talk binary both ways.
const telnet_telopt_t kTelopts[] = {
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT}, {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO}, {TELNET_TELOPT_TTYPE, TELNET_WONT, TELNET_DO},
    {TELNET_TELOPT_NAWS, TELNET_WONT, TELNET_DO},   {-1, 0, 0}};

// A client that stops reading gets no more game text than this queued; its
// input is then left unread until the queue drains.
constexpr size_t kMaxQueued = 256 * 1024;
// More players than this at once are turned away, so a storm of connections
// can never use up the process's file descriptors.
constexpr size_t kMaxClients = 200;
// Input is handled in slices so that one flooding client cannot starve the others.
constexpr size_t kReadSlice = 4096;
// A session ended for inactivity whose client does not read its last words
// is closed this long after the end anyway.
constexpr int kFarewellGraceMs = 5000;
// The game's inactivity warnings, in seconds before the end.
constexpr int kWarnings[] = {60, 30, 10};

using Clock = std::chrono::steady_clock;

// Set by SIGUSR1: every connection is to be dropped, as if the lines broke.
volatile sig_atomic_t gDropAll = 0;
void OnDropAll(int) { gDropAll = 1; }

long MsSince(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

}  // namespace

struct Server::Client {
  int fd = -1;
  telnet_t* telnet = nullptr;
  std::unique_ptr<Session> session;
  Player* player = nullptr;
  std::string outgoing;  // telnet-encoded bytes waiting for the socket, from `sent` on
  size_t sent = 0;
  std::string pending;  // decoded keys the session has not taken yet
  bool dead = false;
  Clock::time_point lastKey = Clock::now();
  size_t warned = 0;                           // inactivity warnings given since the last key
  Clock::time_point nextPiece = Clock::now();  // when the line takes the next piece
  bool holding = false;                        // a message waits for its moment
  Clock::time_point release;
  size_t Queued() const { return outgoing.size() - sent; }
};

Server::Server(World& world, int idleTimeout, int latencyMs)
    : world_(world), idleTimeout_(idleTimeout), latencyMs_(latencyMs), rng_(world.seed * 31337 + 1) {}

Server::~Server() {
  for (size_t i = clients_.size(); i-- > 0;) Drop(i);
  if (listenFd_ >= 0) close(listenFd_);
}

int Server::Listen(int port, std::string& error) {
  listenFd_ = socket(AF_INET, SOCK_STREAM, 0);
  if (listenFd_ < 0) {
    error = std::strerror(errno);
    return -1;
  }
  int one = 1;
  setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) < 0 ||
      listen(listenFd_, SOMAXCONN) < 0) {
    error = std::strerror(errno);
    return -1;
  }
  fcntl(listenFd_, F_SETFL, fcntl(listenFd_, F_GETFL) | O_NONBLOCK);
  std::signal(SIGPIPE, SIG_IGN);
  struct sigaction drop {};
  drop.sa_handler = OnDropAll;
  sigemptyset(&drop.sa_mask);
  sigaction(SIGUSR1, &drop, nullptr);
  socklen_t len = sizeof addr;
  getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
  return ntohs(addr.sin_port);
}

static void TelnetEvent(telnet_t*, telnet_event_t* ev, void* data) {
  auto* c = static_cast<Server::Client*>(data);
  switch (ev->type) {
    case TELNET_EV_DATA:
      // Keys wait here: one key can ask for a whole universe report, so the
      // session takes them only while the client reads what it already has.
      c->pending.append(ev->data.buffer, ev->data.size);
      c->lastKey = Clock::now();
      c->warned = 0;
      break;
    case TELNET_EV_SEND:
      c->outgoing.append(ev->data.buffer, ev->data.size);
      break;
    case TELNET_EV_ERROR:
      c->dead = true;
      break;
    default:
      break;
  }
}

void Server::Accept() {
  for (;;) {
    int fd = accept(listenFd_, nullptr, nullptr);
    if (fd < 0) return;
    if (clients_.size() >= kMaxClients) {
      static const char kFull[] = "\r\nThe game is full right now; please call again later.\r\n";
      (void)!send(fd, kFull, sizeof kFull - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
      close(fd);
      continue;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    auto c = std::make_unique<Client>();
    c->fd = fd;
    c->player = &world_.NewPlayer();
    c->session = std::make_unique<Session>(world_, *c->player);
    c->telnet = telnet_init(kTelopts, TelnetEvent, 0, c.get());
    if (!c->telnet) {
      close(fd);
      continue;
    }
    telnet_negotiate(c->telnet, TELNET_WILL, TELNET_TELOPT_ECHO);
    telnet_negotiate(c->telnet, TELNET_WILL, TELNET_TELOPT_SGA);
    telnet_negotiate(c->telnet, TELNET_WILL, TELNET_TELOPT_BINARY);
    telnet_negotiate(c->telnet, TELNET_DO, TELNET_TELOPT_BINARY);
    telnet_negotiate(c->telnet, TELNET_DO, TELNET_TELOPT_TTYPE);
    telnet_negotiate(c->telnet, TELNET_DO, TELNET_TELOPT_NAWS);
    clients_.push_back(std::move(c));
  }
}

void Server::Pump(Client& c) {
  Session& session = *c.session;
  if (c.holding && (latencyMs_ <= 0 || Clock::now() >= c.release)) {
    c.holding = false;
    session.ReleaseHeld();
  }
  if (!c.holding) session.Deliver();
  std::string& text = session.Output();
  size_t used = 0;
  for (;;) {
    if (!text.empty()) {
      telnet_send(c.telnet, text.data(), text.size());
      text.clear();
    }
    // A held message goes out before any later key is read, so the text the
    // player gets is the same however the keys and the pieces fall.
    if (session.HasHeld() && !c.holding) {
      if (latencyMs_ <= 0) {
        session.ReleaseHeld();
        continue;
      }
      c.holding = true;
      c.release = Clock::now() + std::chrono::milliseconds(rng_.Between(latencyMs_ * 5, latencyMs_ * 40));
    }
    if (c.holding || used == c.pending.size() || c.Queued() >= kMaxQueued || session.Closing()) break;
    session.Input(static_cast<uint8_t>(c.pending[used++]));
  }
  c.pending.erase(0, used);
  if (session.Dropped()) {
    c.dead = true;
    return;
  }
  if (session.Closing()) c.pending.clear();
  if (!Flush(c)) {
    c.dead = true;
    return;
  }
  if (session.Closing() && c.Queued() == 0) c.dead = true;
}

bool Server::Flush(Client& c) {
  while (c.Queued() > 0) {
    size_t piece = c.Queued();
    if (latencyMs_ > 0) {
      if (Clock::now() < c.nextPiece) break;
      piece = std::min(piece, static_cast<size_t>(rng_.Between(1, 400)));
    }
    ssize_t n = send(c.fd, c.outgoing.data() + c.sent, piece, MSG_NOSIGNAL);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) break;
    if (n <= 0) return false;
    c.sent += static_cast<size_t>(n);
    if (latencyMs_ > 0) c.nextPiece = Clock::now() + std::chrono::milliseconds(rng_.Between(0, latencyMs_));
  }
  if (c.sent == c.outgoing.size()) {
    c.outgoing.clear();
    c.sent = 0;
  } else if (c.sent >= 64 * 1024) {
    c.outgoing.erase(0, c.sent);
    c.sent = 0;
  }
  return true;
}

void Server::Drop(size_t index) {
  Client& c = *clients_[index];
  if (c.player) c.player->online = false;
  world_.inbox.erase(c.player ? c.player->id : 0);
  if (c.telnet) telnet_free(c.telnet);
  if (c.fd >= 0) close(c.fd);
  clients_.erase(clients_.begin() + static_cast<long>(index));
}

int Server::WatchIdle() {
  int next = 200;
  if (idleTimeout_ <= 0) return next;
  const long limit = idleTimeout_ * 1000L;
  for (auto& c : clients_) {
    long idle = MsSince(c->lastKey);
    if (idle >= limit + kFarewellGraceMs) {
      c->dead = true;
      continue;
    }
    if (c->session->Closing()) continue;
    if (idle >= limit) {
      c->session->EndForInactivity();
      continue;
    }
    while (c->warned < std::size(kWarnings) &&
           (kWarnings[c->warned] >= idleTimeout_ || idle >= limit - kWarnings[c->warned] * 1000L)) {
      if (kWarnings[c->warned] < idleTimeout_) c->session->InactivityWarning(kWarnings[c->warned]);
      ++c->warned;
    }
    long due = c->warned < std::size(kWarnings) ? limit - kWarnings[c->warned] * 1000L : limit;
    next = static_cast<int>(std::clamp<long>(due - idle, 0, next));
  }
  return next;
}

void Server::Run() {
  std::vector<pollfd> fds;
  for (;;) {
    int timeout = WatchIdle();
    auto now = Clock::now();
    auto until = [&](Clock::time_point t) {
      long ms = std::chrono::duration_cast<std::chrono::milliseconds>(t - now).count();
      timeout = static_cast<int>(std::clamp<long>(ms + 1, 0, timeout));
    };
    fds.clear();
    fds.push_back({listenFd_, POLLIN, 0});
    for (auto& c : clients_) {
      short events = 0;
      // Backpressure: a client with too much unread output, or keys not yet
      // taken, is not read from.
      if (c->Queued() < kMaxQueued && c->pending.size() < kReadSlice && !c->session->Closing())
        events |= POLLIN;
      if (c->Queued() > 0) {
        if (latencyMs_ <= 0 || now >= c->nextPiece)
          events |= POLLOUT;
        else
          until(c->nextPiece);
      }
      if (c->holding) until(c->release);
      // Keys still waiting while their client reads along: no sleep.
      if (!c->holding && !c->pending.empty() && c->Queued() < kMaxQueued) timeout = 0;
      fds.push_back({c->fd, events, 0});
    }
    int ready = poll(fds.data(), fds.size(), timeout);
    if (ready < 0 && errno != EINTR) return;
    if (gDropAll) {
      gDropAll = 0;
      for (auto& c : clients_) c->dead = true;
      for (size_t i = clients_.size(); i-- > 0;) Drop(i);
      continue;
    }
    if (fds[0].revents & POLLIN) Accept();
    size_t count = std::min(fds.size() - 1, clients_.size());
    for (size_t i = 0; i < count; ++i) {
      Client& c = *clients_[i];
      short rev = fds[i + 1].revents;
      if (rev & (POLLERR | POLLNVAL)) c.dead = true;
      if (!c.dead && (rev & (POLLIN | POLLHUP))) {
        char buf[kReadSlice];
        ssize_t n = recv(c.fd, buf, sizeof buf, 0);
        if (n > 0)
          telnet_recv(c.telnet, buf, static_cast<size_t>(n));
        else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
          c.dead = true;
      }
      if (!c.dead) Pump(c);
    }
    // Clients accepted this pass have not been polled yet; greet nothing
    // until they press Enter, but send their negotiation now.
    for (size_t i = count; i < clients_.size(); ++i) Pump(*clients_[i]);
    // Messages from one player to another go out at once.
    for (auto& c : clients_)
      if (!c->dead) Pump(*c);
    for (size_t i = clients_.size(); i-- > 0;)
      if (clients_[i]->dead) Drop(i);
  }
}

}  // namespace practice
