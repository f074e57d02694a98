// The stand-in acquisition server. One thread polls the listening socket, every connection and a wake
// pipe. Connections are non-blocking and queue their output, so that a client that stops reading can
// hold up neither the thread nor the destructor.
#include "fake_dae_server.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <utility>

namespace vx::test {
namespace {

constexpr std::size_t kHeaderBytes = 88;
constexpr std::size_t kOpenBytes = 120;
constexpr std::size_t kNameBytes = 32;
constexpr std::size_t kMaxDims = 11;
// A longer request can only come from a broken client: its connection is dropped.
constexpr std::int64_t kMaxRequest = std::int64_t{1} << 20;

std::size_t element_size(std::int32_t type) {
  switch (type) {
    case kFakeInt32:
    case kFakeReal32: return 4;
    case kFakeReal64: return 8;
    case kFakeChar: return 1;
    default: return 0;
  }
}

void put32(std::vector<unsigned char>& out, std::uint32_t v) {
  for (int b = 0; b < 4; ++b) out.push_back(static_cast<unsigned char>(v >> (8 * b)));
}
void put32(std::vector<unsigned char>& out, std::int32_t v) { put32(out, static_cast<std::uint32_t>(v)); }

std::int32_t get32(const unsigned char* p) {
  std::uint32_t v = 0;
  for (int b = 0; b < 4; ++b) v |= static_cast<std::uint32_t>(p[b]) << (8 * b);
  return static_cast<std::int32_t>(v);
}

std::int32_t count_of(std::size_t n) { return static_cast<std::int32_t>(n); }

FakeItem ints(std::span<const std::int32_t> values) {
  FakeItem item{.type = kFakeInt32, .dims = {count_of(values.size())}};
  for (std::int32_t v : values) put32(item.bytes, v);
  return item;
}
FakeItem real32(std::span<const float> values) {
  FakeItem item{.type = kFakeReal32, .dims = {count_of(values.size())}};
  for (float v : values) put32(item.bytes, std::bit_cast<std::uint32_t>(v));
  return item;
}
FakeItem real64(std::span<const float> values) {
  FakeItem item{.type = kFakeReal64, .dims = {count_of(values.size())}};
  for (float v : values) {
    const auto bits = std::bit_cast<std::uint64_t>(static_cast<double>(v));
    put32(item.bytes, static_cast<std::uint32_t>(bits));
    put32(item.bytes, static_cast<std::uint32_t>(bits >> 32));
  }
  return item;
}

std::string padded(std::string_view text, std::size_t length) {
  std::string s(text.substr(0, std::min(text.size(), length)));
  s.resize(length, ' ');
  return s;
}
FakeItem text(std::string_view value, std::size_t length) {
  const std::string s = padded(value, length);
  return {.type = kFakeChar, .dims = {count_of(length)}, .bytes = {s.begin(), s.end()}};
}
FakeItem text_list(std::span<const std::string> texts, std::size_t length) {
  FakeItem item{.type = kFakeChar, .dims = {count_of(length), count_of(texts.size())}};
  for (const std::string& t : texts) {
    const std::string s = padded(t, length);
    item.bytes.insert(item.bytes.end(), s.begin(), s.end());
  }
  return item;
}

/// A message to send, before any fault changes it.
struct Reply {
  std::string name;
  std::int32_t type = kFakeUnknown;
  std::vector<std::int32_t> dims;
  std::vector<unsigned char> payload;
};

std::vector<unsigned char> header(const Reply& r, std::int32_t total_length, std::int32_t dims_word) {
  std::vector<unsigned char> out;
  out.reserve(kHeaderBytes + r.payload.size());
  put32(out, total_length);
  put32(out, r.type);
  put32(out, dims_word);
  for (std::size_t i = 0; i < kMaxDims; ++i) put32(out, i < r.dims.size() ? r.dims[i] : 0);
  for (std::size_t i = 0; i < kNameBytes; ++i) out.push_back(i < r.name.size() ? static_cast<unsigned char>(r.name[i]) : 0);
  return out;
}

std::vector<unsigned char> message(const Reply& r, std::int32_t dims_word) {
  auto out = header(r, static_cast<std::int32_t>(kHeaderBytes + r.payload.size()), dims_word);
  out.insert(out.end(), r.payload.begin(), r.payload.end());
  return out;
}

enum class After { keep, close, stall };

struct Outcome {
  std::vector<unsigned char> bytes;
  After after = After::keep;
  std::size_t piece = 0;  // trickled: this many bytes at a time, `interval` apart
  std::chrono::milliseconds interval{0};
};

/// The bytes that answer one request under its script.
Outcome scripted(Reply r, const FakeScript& s, bool open) {
  auto dims_word = static_cast<std::int32_t>(r.dims.size());
  switch (s.fault) {
    case FakeFault::none: break;
    case FakeFault::silence: return {};
    case FakeFault::close_after:
    case FakeFault::stall_after: {
      Outcome o{message(r, dims_word), s.fault == FakeFault::close_after ? After::close : After::stall};
      o.bytes.resize(std::min(s.bytes, o.bytes.size()));
      return o;
    }
    case FakeFault::short_payload: {
      Outcome o{message(r, dims_word)};
      o.bytes.resize(o.bytes.size() - std::min(s.bytes, r.payload.size()));
      return o;
    }
    case FakeFault::long_payload: r.payload.insert(r.payload.end(), s.bytes, kFakeFiller); break;
    case FakeFault::fewer_values: {
      r.payload.resize(r.payload.size() - std::min(s.bytes, r.payload.size()));
      const std::size_t size = element_size(r.type);
      if (size != 0) r.dims = {count_of(r.payload.size() / size)};
      dims_word = 1;
      break;
    }
    case FakeFault::wrong_type: r.type = s.value; break;
    case FakeFault::no_payload:
      r.type = kFakeUnknown;
      r.dims.clear();
      r.payload.clear();
      dims_word = 0;
      break;
    case FakeFault::reply_name: r.name = s.text; break;
    case FakeFault::open_data:
      if (open) {
        r.type = kFakeChar;
        r.dims = {count_of(s.bytes)};
        r.payload.assign(s.bytes, kFakeFiller);
        dims_word = 1;
      }
      break;
    case FakeFault::dims_count: dims_word = s.value; break;
    case FakeFault::huge_length:
      return {header(r, static_cast<std::int32_t>(kHeaderBytes + (std::size_t{1} << 31) - 89), dims_word)};
    case FakeFault::unasked: {
      Outcome o{message(r, dims_word)};
      o.bytes.insert(o.bytes.end(), s.bytes, kFakeFiller);
      return o;
    }
    case FakeFault::trickle: {
      Outcome o{message(r, dims_word)};
      o.piece = std::max<std::size_t>(s.bytes, 1);
      o.interval = std::chrono::milliseconds(std::max(s.value, 0));
      return o;
    }
    case FakeFault::two_values: {
      const std::size_t size = element_size(r.type);
      if (size == 0 || r.payload.size() < size) break;
      // The first two values, or the only one twice.
      if (r.payload.size() >= 2 * size) {
        r.payload.resize(2 * size);
      } else {
        r.payload.resize(size);
        const std::vector<unsigned char> one = r.payload;
        r.payload.insert(r.payload.end(), one.begin(), one.end());
      }
      r.dims = {2};
      dims_word = 1;
      break;
    }
  }
  return {message(r, dims_word)};
}

struct Connection {
  int fd = -1;
  bool opened = false;      // the open packet has come
  bool muted = false;       // stalled: nothing more is sent
  bool closing = false;     // the sending side is shut once the queue is out
  bool write_shut = false;
  bool finished = false;    // to be closed and forgotten
  std::vector<unsigned char> in;
  std::vector<unsigned char> out;
  std::size_t out_at = 0;
  std::size_t piece = 0;  // trickling the queue: bytes per piece, 0 for all at once
  std::chrono::milliseconds interval{0};
  std::chrono::steady_clock::time_point due{};  // of the next piece

  [[nodiscard]] bool pending() const { return out_at < out.size(); }
  /// Between two pieces of a trickle: nothing may go out before `due`.
  [[nodiscard]] bool resting(std::chrono::steady_clock::time_point now) const {
    return pending() && piece > 0 && now < due;
  }
};

FakeMessage parse(std::span<const unsigned char> bytes) {
  FakeMessage m;
  m.bytes.assign(bytes.begin(), bytes.end());
  m.type = get32(bytes.data() + 4);
  const auto ndims = static_cast<std::size_t>(std::clamp<std::int32_t>(get32(bytes.data() + 8), 0, kMaxDims));
  for (std::size_t i = 0; i < ndims; ++i) m.dims.push_back(get32(bytes.data() + 12 + 4 * i));
  const auto* name = reinterpret_cast<const char*>(bytes.data() + 56);
  m.command.assign(name, std::find(name, name + kNameBytes, '\0'));
  m.payload.assign(bytes.begin() + kHeaderBytes, bytes.end());
  return m;
}

std::int32_t type_of_code(std::string_view code) {
  if (code == "I32") return kFakeInt32;
  if (code == "R32") return kFakeReal32;
  if (code == "R64") return kFakeReal64;
  if (code == "C08") return kFakeChar;
  return kFakeUnknown;
}

}  // namespace

std::map<std::pair<std::string, std::int32_t>, FakeItem> fake_items(const synthetic::SyntheticRaw& model) {
  const synthetic::SyntheticRaw m = synthetic::filled(model);
  std::map<std::pair<std::string, std::int32_t>, FakeItem> items;
  auto add = [&items](const char* name, FakeItem item) {
    const std::int32_t type = item.type;
    items[{name, type}] = std::move(item);
  };

  const std::pair<const char*, std::int32_t> scalars[] = {
      {"NTC1", m.ntc1}, {"NSP1", m.nsp1}, {"NDET", m.ndet}, {"NPER", m.nper}, {"NMON", m.nmon},
      {"NUSE", m.nuse}, {"RUN", m.run},   {"NSEP", m.nsep}, {"NFPP", m.nfpp}, {"PRE1", m.pre1}};
  for (const auto& [name, value] : scalars) add(name, ints(std::span(&value, 1)));
  const std::pair<const char*, const std::vector<std::int32_t>*> tables[] = {
      {"SPEC", &m.spec}, {"MDET", &m.mdet}, {"MONP", &m.monp}, {"UDET", &m.udet}, {"CODE", &m.code},
      {"IRPB", &m.rpb},  {"TCB1", &m.tcb1}, {"DAEP", &m.daep}, {"CRAT", &m.crat}, {"MODN", &m.modn},
      {"MPOS", &m.mpos}, {"TIMR", &m.timr}, {"PMAP", &m.pmap}, {"TCM1", &m.tcm1}};
  for (const auto& [name, values] : tables) add(name, ints(*values));

  // The file's rule: each integer rounded to single precision, product and sum in double.
  std::vector<float> tim1;
  const double factor = 0.03125 * static_cast<double>(static_cast<float>(m.pre1));
  const double offset = m.ver1 != 1 ? static_cast<double>(static_cast<float>(4 * std::int64_t{m.daep[23]})) : 0.0;
  for (std::int32_t b : m.tcb1) {
    tim1.push_back(static_cast<float>(static_cast<double>(static_cast<float>(b)) * factor + offset));
  }
  std::vector<float> rrpb(32, 0.0f);
  rrpb[7] = m.good_charge;
  rrpb[8] = m.total_charge;
  const std::pair<const char*, const std::vector<float>*> reals[] = {
      {"TIM1", &tim1}, {"RRPB", &rrpb}, {"DELT", &m.delt}, {"LEN2", &m.len2}, {"TTHE", &m.tthe}, {"TCP1", &m.tcp1}};
  for (const auto& [name, values] : reals) {
    add(name, real32(*values));
    add(name, real64(*values));
  }

  add("HDR", text(padded(m.run_id, 8) + padded(m.user, 20) + padded(m.title, 24) + padded(m.start_date, 12) +
                      padded(m.start_time, 8) + padded(m.ua_hours, 8),
                  80));
  add("TITL", text(m.run_title, 80));
  add("USER", text_list(m.users, 20));
  std::vector<std::string> crpb(32);
  crpb[16] = m.end_date;
  crpb[19] = m.end_time;
  add("CRPB", text_list(crpb, 12));
  add("NAME", text(m.inst_name, 8));
  return items;
}

struct FakeDaeServer::State {
  synthetic::SyntheticRaw model;  // filled
  int listen_fd = -1;
  int wake_read = -1, wake_write = -1;
  std::uint16_t port = 0;
  std::thread thread;
  std::vector<Connection> connections;  // the thread's own

  mutable std::mutex mutex;
  mutable std::condition_variable closed_changed;
  std::map<std::pair<std::string, std::int32_t>, FakeItem> items;
  std::map<std::size_t, FakeScript> scripts;
  std::vector<FakeMessage> requests;
  int closed_by_client = 0;

  explicit State(const synthetic::SyntheticRaw& m) : model(synthetic::filled(m)), items(fake_items(model)) {}

  ~State() {
    if (thread.joinable()) {
      const char stop = 1;
      while (::write(wake_write, &stop, 1) < 0 && errno == EINTR) {
      }
      thread.join();
    }
    for (int fd : {listen_fd, wake_read, wake_write})
      if (fd >= 0) ::close(fd);
  }
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  void open_socket() {
    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("fake DAE server: no pipe");
    wake_read = pipe_fds[0];
    wake_write = pipe_fds[1];
    listen_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listen_fd < 0) throw std::runtime_error("fake DAE server: no socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t size = sizeof address;
    if (::bind(listen_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listen_fd, 16) != 0 || ::getsockname(listen_fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      throw std::runtime_error("fake DAE server: cannot listen on 127.0.0.1");
    }
    port = ntohs(address.sin_port);
  }

  void run() {
    std::vector<pollfd> fds;
    for (;;) {
      fds.clear();
      fds.push_back({wake_read, POLLIN, 0});
      fds.push_back({listen_fd, POLLIN, 0});
      // A trickle that rests wakes the thread when its next piece is due.
      int timeout = -1;
      const auto now = std::chrono::steady_clock::now();
      for (const Connection& c : connections) {
        const bool resting = c.resting(now);
        fds.push_back({c.fd, static_cast<short>(POLLIN | (c.pending() && !resting ? POLLOUT : 0)), 0});
        if (resting) {
          const auto wait = std::chrono::ceil<std::chrono::milliseconds>(c.due - now).count();
          const int ms = static_cast<int>(std::clamp<std::int64_t>(wait, 1, 1000));
          timeout = timeout < 0 ? ms : std::min(timeout, ms);
        }
      }
      if (::poll(fds.data(), fds.size(), timeout) < 0) {
        if (errno == EINTR) continue;
        break;
      }
      if (fds[0].revents != 0) break;
      // An exception (no memory) costs the connection it came on, never the test program.
      for (std::size_t i = 0; i + 2 < fds.size(); ++i) {
        Connection& c = connections[i];
        const short events = fds[i + 2].revents;
        try {
          if ((events & POLLOUT) || (c.pending() && c.piece > 0 && !c.resting(std::chrono::steady_clock::now())))
            flush(c);
          if (!c.finished && (events & (POLLIN | POLLHUP | POLLERR))) take_input(c);
        } catch (...) {
          c.finished = true;
        }
      }
      std::erase_if(connections, [](const Connection& c) {
        if (c.finished) ::close(c.fd);
        return c.finished;
      });
      if (fds[1].revents != 0) accept_all();
    }
    for (const Connection& c : connections) ::close(c.fd);
    connections.clear();
  }

  void accept_all() {
    for (;;) {
      const int fd = ::accept4(listen_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR) continue;
        return;
      }
      try {
        connections.push_back(Connection{.fd = fd});
      } catch (...) {
        ::close(fd);
        return;
      }
    }
  }

  void take_input(Connection& c) {
    unsigned char buffer[65536];
    bool gone = false;
    for (;;) {
      const ssize_t got = ::recv(c.fd, buffer, sizeof buffer, 0);
      if (got > 0) {
        c.in.insert(c.in.end(), buffer, buffer + got);
        continue;
      }
      if (got < 0 && errno == EINTR) continue;
      // End of input, or a reset: either way the client has gone.
      gone = got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
      break;
    }
    serve(c);
    if (gone && !c.finished) {
      c.finished = true;
      const std::lock_guard lock(mutex);
      ++closed_by_client;
      closed_changed.notify_all();
    }
  }

  /// Answers every request that is complete in the input.
  void serve(Connection& c) {
    std::size_t at = 0;
    while (!c.finished) {
      const std::size_t rest = c.in.size() - at;
      const std::span<const unsigned char> input(c.in.data() + at, rest);
      if (!c.opened) {
        if (rest < kOpenBytes) break;
        c.opened = true;
        take_open(c, input.first(kOpenBytes));
        at += kOpenBytes;
        continue;
      }
      if (rest < 4) break;
      const std::int32_t total = get32(input.data());
      if (total < static_cast<std::int32_t>(kHeaderBytes) || total > kMaxRequest) {
        c.finished = true;  // not the protocol: the server drops the connection
        break;
      }
      if (rest < static_cast<std::size_t>(total)) break;
      take_message(c, input.first(static_cast<std::size_t>(total)));
      at += static_cast<std::size_t>(total);
    }
    c.in.erase(c.in.begin(), c.in.begin() + static_cast<std::ptrdiff_t>(at));
  }

  /// Logs a request and gives its script.
  FakeScript record(FakeMessage m) {
    // The caller holds the lock.
    const std::size_t index = requests.size();
    requests.push_back(std::move(m));
    const auto it = scripts.find(index);
    return it == scripts.end() ? FakeScript{} : it->second;
  }

  void take_open(Connection& c, std::span<const unsigned char> packet) {
    FakeMessage m;
    m.bytes.assign(packet.begin(), packet.end());
    FakeScript s;
    {
      const std::lock_guard lock(mutex);
      s = record(std::move(m));
    }
    const bool accepted_packet =
        get32(packet.data()) == static_cast<std::int32_t>(kOpenBytes) && get32(packet.data() + 4) == 1 &&
        get32(packet.data() + 8) <= 1;
    if (!accepted_packet) {
      // Refused: no answer, and the server's side of the connection is shut.
      queue(c, {{}, After::close});
      return;
    }
    queue(c, scripted(Reply{.name = "OK"}, s, true));
  }

  void take_message(Connection& c, std::span<const unsigned char> bytes) {
    FakeMessage m = parse(bytes);
    Reply r;
    FakeScript s;
    {
      const std::lock_guard lock(mutex);
      r = answer(m);
      s = record(std::move(m));
    }
    queue(c, scripted(std::move(r), s, false));
  }

  /// The normal reply; one without payload for what the server does not know or hold.
  Reply answer(const FakeMessage& m) const {
    Reply r{.name = m.command};
    const std::string_view command = m.command;
    if (command == "GETDAT") {
      if (m.type != kFakeInt32 || m.dims != std::vector<std::int32_t>{2} || m.payload.size() != 8) return r;
      const std::int64_t first = get32(m.payload.data()), count = get32(m.payload.data() + 4);
      if (first < 0 || count < 1 || first + count > synthetic::spectra(model)) return r;
      const auto per = static_cast<std::size_t>(model.ntc1) + 1;
      r.type = kFakeInt32;
      r.dims = {count_of(per), static_cast<std::int32_t>(count)};
      const auto begin = model.counts.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(first) * per);
      for (auto it = begin; it != begin + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(count) * per); ++it) {
        put32(r.payload, *it);
      }
      return r;
    }
    if (command.size() == 9 && command.starts_with("GETPAR")) {
      const std::int32_t type = type_of_code(command.substr(6));
      if (type == kFakeUnknown || m.type != kFakeChar || m.dims.size() != 1 ||
          m.dims[0] != count_of(m.payload.size())) {
        return r;
      }
      const std::string name(m.payload.begin(), m.payload.end());
      const auto it = items.find({name, type});
      if (it == items.end()) return r;
      r.type = it->second.type;
      r.dims = it->second.dims;
      r.payload = it->second.bytes;
    }
    return r;
  }

  void queue(Connection& c, Outcome o) {
    if (c.muted || c.closing) return;  // nothing more goes out on this connection
    c.out.insert(c.out.end(), o.bytes.begin(), o.bytes.end());
    c.muted = o.after == After::stall;
    c.closing = o.after == After::close;
    if (o.piece > 0) {
      c.piece = o.piece;
      c.interval = o.interval;
      c.due = std::chrono::steady_clock::now();
    }
    flush(c);
  }

  void flush(Connection& c) {
    while (c.pending()) {
      std::size_t n = c.out.size() - c.out_at;
      if (c.piece > 0) {
        const auto now = std::chrono::steady_clock::now();
        if (c.resting(now)) return;  // the poll's timeout brings the thread back
        n = std::min(n, c.piece);
        c.due = now + c.interval;
      }
      const ssize_t sent = ::send(c.fd, c.out.data() + c.out_at, n, MSG_NOSIGNAL);
      if (sent > 0) {
        c.out_at += static_cast<std::size_t>(sent);
        continue;
      }
      if (sent < 0 && errno == EINTR) continue;
      if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;  // POLLOUT comes back here
      break;  // the client has gone; its end of input will show on the reading side
    }
    c.out.clear();
    c.out_at = 0;
    c.piece = 0;  // a trickle is one reply's
    if (c.closing && !c.write_shut) {
      // Only the sending side: the client sees the end of input, and what it still sends is read.
      ::shutdown(c.fd, SHUT_WR);
      c.write_shut = true;
    }
  }
};

FakeDaeServer::FakeDaeServer(const synthetic::SyntheticRaw& model) : state_(std::make_unique<State>(model)) {
  state_->open_socket();
  state_->thread = std::thread([s = state_.get()] { s->run(); });
}

FakeDaeServer::~FakeDaeServer() = default;

std::uint16_t FakeDaeServer::port() const { return state_->port; }

void FakeDaeServer::script(std::size_t index, FakeScript script) {
  const std::lock_guard lock(state_->mutex);
  state_->scripts[index] = std::move(script);
}

std::vector<FakeMessage> FakeDaeServer::requests() const {
  const std::lock_guard lock(state_->mutex);
  return state_->requests;
}

int FakeDaeServer::connections_closed_by_client() const {
  const std::lock_guard lock(state_->mutex);
  return state_->closed_by_client;
}

bool FakeDaeServer::wait_closed_by_client(int n) const {
  std::unique_lock lock(state_->mutex);
  return state_->closed_changed.wait_for(lock, std::chrono::seconds(2), [&] { return state_->closed_by_client >= n; });
}

void FakeDaeServer::set_item(const std::string& name, FakeItem item) {
  const std::lock_guard lock(state_->mutex);
  const std::int32_t type = item.type;
  state_->items[{name, type}] = std::move(item);
}

FakeFlood::FakeFlood(std::chrono::milliseconds length) {
  int pair[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) throw std::runtime_error("fake flood: no socket pair");
  near_ = pair[0];
  far_ = pair[1];
  const int room = 1 << 24;  // as much as the system allows
  ::setsockopt(far_, SOL_SOCKET, SO_SNDBUF, &room, sizeof room);
  const auto until = std::chrono::steady_clock::now() + length;
  for (int k = 0; k < 3; ++k) {
    senders_.emplace_back([this, until] {
      const std::vector<unsigned char> filler(std::size_t{1} << 16, kFakeFiller);
      while (!stop_ && std::chrono::steady_clock::now() < until) {
        if (::send(far_, filler.data(), filler.size(), MSG_NOSIGNAL | MSG_DONTWAIT) >= 0) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return;  // the near end is closed
        pollfd p{far_, POLLOUT, 0};
        ::poll(&p, 1, 10);
      }
    });
  }
}

FakeFlood::~FakeFlood() {
  stop_ = true;
  for (std::thread& t : senders_) t.join();
  for (int fd : {near_, far_})
    if (fd >= 0) ::close(fd);
}

int FakeFlood::take_near_end() { return std::exchange(near_, -1); }

}  // namespace vx::test
