#include "rawdata/dae_protocol.hpp"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace vx {

namespace {

using Clock = std::chrono::steady_clock;

// Header layout.
constexpr std::size_t kAtLength = 0, kAtType = 4, kAtDims = 8, kAtDim = 12, kAtName = 56;
// Open packet layout and contents.
constexpr std::size_t kAtMajor = 4, kAtMinor = 8, kAtAccess = 16, kAtUser = 24, kAtHost = 56;
constexpr std::size_t kUserBytes = 32, kHostBytes = 64;
constexpr std::string_view kOpenUser = "qev";
constexpr std::string_view kOpenHost = "localhost";
// Receives of payloads that are dropped go through this much at a time.
constexpr std::size_t kDropPiece = 100000;

std::array<std::byte, kDropPiece>& scratch() {
  static std::array<std::byte, kDropPiece> buffer;
  return buffer;
}

void put_word(std::span<std::byte> at, std::size_t offset, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (std::size_t i = 0; i < 4; ++i) at[offset + i] = static_cast<std::byte>((v >> (8 * i)) & 0xFFu);
}
std::int32_t get_word(std::span<const std::byte> at, std::size_t offset) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(at[offset + i]) << (8 * i);
  return static_cast<std::int32_t>(v);
}
void put_text(std::span<std::byte> at, std::size_t offset, std::size_t width, std::string_view text) {
  const std::size_t n = std::min(width, text.size());
  std::memcpy(at.data() + offset, text.data(), n);
}

/// The time limit from now.
Clock::time_point deadline_from_now() { return Clock::now() + dae_client_settings().time_limit; }

/// Waits until the socket is ready for `events`, until the deadline at most. False at the deadline,
/// on an error or for a socket that is not open.
bool wait_ready(int fd, short events, Clock::time_point deadline) {
  if (fd < 0) return false;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    pollfd p{fd, events, 0};
    const int n = ::poll(&p, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
    if (n > 0) return true;
    if (n == 0) return false;
    if (errno != EINTR) return false;
  }
}

/// Sends every byte: the count sent, or -1 (a send that failed, or no progress within the limit).
std::int64_t send_all(int fd, std::span<const std::byte> bytes, bool more) {
  std::size_t sent = 0;
  const int flags = MSG_NOSIGNAL | MSG_DONTWAIT | (more ? MSG_MORE : 0);
  while (sent < bytes.size()) {
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, flags);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && wait_ready(fd, POLLOUT, deadline_from_now()))
      continue;
    return -1;
  }
  return static_cast<std::int64_t>(sent);
}

/// Receives exactly the buffer's size before the deadline: the bytes read, or the failing receive's
/// result (0 when the peer closed, -1 on an error or at the deadline).
std::int64_t read_exact(DaeSocket& socket, std::span<std::byte> buffer, Clock::time_point deadline) {
  std::size_t got = 0;
  while (got < buffer.size()) {
    const ssize_t n = ::recv(socket.fd(), buffer.data() + got, buffer.size() - got, MSG_DONTWAIT);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
      // Input that never runs dry must not carry the read past its deadline either.
      if (got < buffer.size() && Clock::now() >= deadline) return -1;
      continue;
    }
    if (n == 0) return 0;
    if (errno == EINTR) continue;
    if ((errno == EAGAIN || errno == EWOULDBLOCK) && wait_ready(socket.fd(), POLLIN, deadline)) continue;
    return -1;
  }
  return static_cast<std::int64_t>(got);
}

/// Reads and drops `bytes` bytes in bounded pieces; false when they do not all arrive in time.
bool drop_bytes(DaeSocket& socket, std::int64_t bytes, Clock::time_point deadline) {
  while (bytes > 0) {
    const auto piece = static_cast<std::size_t>(std::min<std::int64_t>(bytes, kDropPiece));
    if (read_exact(socket, std::span(scratch().data(), piece), deadline) != static_cast<std::int64_t>(piece))
      return false;
    bytes -= static_cast<std::int64_t>(piece);
  }
  return true;
}

/// A receive that failed part-way: the socket is closed, and the result is -1.
std::int64_t lost(DaeSocket& socket) {
  socket.close();
  return -1;
}

/// The payload into a buffer that grows only as bytes arrive, so a length the peer merely claims
/// reserves nothing.
bool receive_growing(DaeSocket& socket, std::vector<std::byte>& data, std::int64_t payload,
                     Clock::time_point deadline) {
  data.clear();
  std::int64_t got = 0;
  while (got < payload) {
    const std::int64_t piece = std::min<std::int64_t>(payload - got, std::max<std::int64_t>(got, kDropPiece));
    data.resize(static_cast<std::size_t>(got + piece));
    if (read_exact(socket, std::span(data.data() + got, static_cast<std::size_t>(piece)), deadline) != piece) {
      data.clear();
      return false;
    }
    got += piece;
  }
  data.push_back(std::byte{0});
  return true;
}

DaeReporter& vemods_reporter() {
  static DaeReporter reporter = vemods_default_reporter;
  return reporter;
}

}  // namespace

DaeClientSettings& dae_client_settings() {
  static DaeClientSettings settings;
  return settings;
}

DaeSocket& DaeSocket::operator=(DaeSocket&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

void DaeSocket::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

DaeSocket vemods_dial(std::string_view host, std::int32_t access) {
  const std::string name(host);
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return DaeSocket();
  sockaddr_in address{};
  std::memcpy(&address, found->ai_addr, std::min<std::size_t>(sizeof address, found->ai_addrlen));
  ::freeaddrinfo(found);
  address.sin_port = htons(dae_client_settings().port);

  DaeSocket socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!socket.is_open()) return socket;
  const int on = 1;
  ::setsockopt(socket.fd(), SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  if (::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    int error = errno;
    if (error == EINPROGRESS) {
      socklen_t length = sizeof error;
      if (!wait_ready(socket.fd(), POLLOUT, deadline_from_now()) ||
          ::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        error = ETIMEDOUT;
    }
    if (error != 0) return DaeSocket();
  }

  std::array<std::byte, kDaeOpenBytes> packet{};
  put_word(packet, kAtLength, kDaeOpenBytes);
  put_word(packet, kAtMajor, 1);
  put_word(packet, kAtMinor, 1);
  put_word(packet, kAtAccess, access);
  put_text(packet, kAtUser, kUserBytes, kOpenUser);
  put_text(packet, kAtHost, kHostBytes, kOpenHost);
  if (send_all(socket.fd(), packet, false) != kDaeOpenBytes) return DaeSocket();

  std::string command;
  std::int32_t type = kDaeUnknown, ndims = 0;
  std::array<std::int32_t, kDaeMaxDims> dims{};
  if (vemods_get_message(socket, command, DaePayload{}, type, dims, ndims) < 0) return DaeSocket();
  // The name and its NUL: "OK" and nothing after it.
  if (command != "OK") return DaeSocket();
  return socket;
}

std::int64_t vemods_put_message(DaeSocket& socket, std::string_view command, std::span<const std::byte> data,
                                std::int32_t type, std::span<const std::int32_t> dims, std::int32_t ndims) {
  std::array<std::byte, kDaeHeaderBytes> header{};
  std::int64_t elements = 1;
  std::int32_t count = 0;
  if (!dims.empty()) {
    count = static_cast<std::int32_t>(std::min<std::size_t>(dims.size(), kDaeMaxDims));
    count = std::clamp(ndims, 0, count);
    for (std::int32_t i = 0; i < count; ++i) {
      put_word(header, kAtDim + 4 * static_cast<std::size_t>(i), dims[static_cast<std::size_t>(i)]);
      elements *= dims[static_cast<std::size_t>(i)];
    }
  } else {
    count = 1;
    put_word(header, kAtDim, ndims);
    elements = ndims;
  }
  const std::int64_t payload = elements * dae_type(type).element_bytes;
  // The header's length word holds 32 bits, and no byte beyond the caller's data goes out.
  if (payload < 0 || payload > std::numeric_limits<std::int32_t>::max() - kDaeHeaderBytes ||
      (payload > 0 && !data.empty() && static_cast<std::int64_t>(data.size()) < payload))
    return -1;
  put_word(header, kAtLength, static_cast<std::int32_t>(payload + kDaeHeaderBytes));
  put_word(header, kAtType, type);
  put_word(header, kAtDims, count);
  put_text(header, kAtName, kDaeNameBytes, command);

  if (!vemods_flush_input(socket)) return lost(socket);
  const bool with_data = !data.empty() && payload > 0;
  const std::int64_t sent = send_all(socket.fd(), header, with_data);
  if (sent != kDaeHeaderBytes || !with_data) return sent;
  return send_all(socket.fd(), data.first(static_cast<std::size_t>(payload)), false);
}

std::int64_t vemods_get_message(DaeSocket& socket, std::string& command, const DaePayload& payload,
                                std::int32_t& type, std::span<std::int32_t> dims, std::int32_t& ndims) {
  // One limit for the whole reply: a server that trickles it would otherwise hold the call for as
  // long as each piece comes within the limit of the one before.
  const Clock::time_point deadline = deadline_from_now();
  std::array<std::byte, kDaeHeaderBytes> header{};
  if (read_exact(socket, header, deadline) != kDaeHeaderBytes) return lost(socket);
  const char* name = reinterpret_cast<const char*>(header.data() + kAtName);
  command.assign(name, strnlen(name, kDaeNameBytes));

  const std::int64_t bytes = std::int64_t{get_word(header, kAtLength)} - kDaeHeaderBytes;
  if (bytes < 0) return lost(socket);
  const std::int32_t reply_dims = get_word(header, kAtDims);
  if (reply_dims < 0 || reply_dims > kDaeMaxDims) return drop_bytes(socket, bytes, deadline) ? -1 : lost(socket);
  if (bytes == 0) {
    type = kDaeUnknown;
    if (!dims.empty()) dims[0] = 0;
    return kDaeHeaderBytes;
  }

  switch (payload.mode) {
    case DaePayload::Mode::fixed: {
      // Values of another type mean nothing to the caller: they are dropped, the buffer keeps what
      // it held, and the type tells the caller why.
      if (get_word(header, kAtType) != type) {
        if (!drop_bytes(socket, bytes, deadline)) return lost(socket);
        break;
      }
      // A part of a value is no value.
      const std::int32_t element = dae_type(type).element_bytes;
      if (element == 0 || bytes % element != 0) return drop_bytes(socket, bytes, deadline) ? -1 : lost(socket);
      // The room never exceeds the buffer, so the product may stop growing once it passes it.
      const auto buffer = static_cast<std::int64_t>(payload.room.size());
      std::int64_t room = element;
      for (std::int32_t i = 0; i < std::clamp<std::int32_t>(ndims, 0, static_cast<std::int32_t>(dims.size())); ++i) {
        const std::int64_t extent = std::max<std::int32_t>(dims[static_cast<std::size_t>(i)], 0);
        room = extent != 0 && room > buffer / extent ? buffer + 1 : room * extent;
      }
      room = std::min(room, buffer);
      if (room < bytes) {
        vemods_report(0, 0, "data array too small %lld < %lld\n", static_cast<long long>(room),
                      static_cast<long long>(bytes));
        return drop_bytes(socket, bytes, deadline) ? -1 : lost(socket);
      }
      if (room > bytes) payload.room[static_cast<std::size_t>(bytes)] = std::byte{0};
      if (read_exact(socket, payload.room.first(static_cast<std::size_t>(bytes)), deadline) != bytes)
        return lost(socket);
      break;
    }
    case DaePayload::Mode::allocate:
      if (payload.data == nullptr || !receive_growing(socket, *payload.data, bytes, deadline)) return lost(socket);
      break;
    case DaePayload::Mode::discard:
      if (!drop_bytes(socket, bytes, deadline)) return lost(socket);
      break;
  }
  ndims = reply_dims;
  type = get_word(header, kAtType);
  const auto copied = std::min<std::size_t>(static_cast<std::size_t>(reply_dims), dims.size());
  for (std::size_t i = 0; i < copied; ++i) dims[i] = get_word(header, kAtDim + 4 * i);
  return bytes;
}

std::int64_t vemods_get_message_fixed(DaeSocket& socket, std::span<char> name, std::int32_t& name_length,
                                      std::span<std::byte> buffer, std::int32_t* type, std::span<std::int32_t> dims,
                                      std::int32_t* ndims) {
  if (type == nullptr) return -1;
  const std::int32_t wanted = *type;
  std::string command;
  std::int64_t result = 0;
  const bool many = ndims != nullptr && !dims.empty() && (*ndims > 1 || dims[0] > 1);
  if (many) {
    result = vemods_get_message(socket, command, DaePayload{DaePayload::Mode::fixed, buffer, nullptr}, *type, dims,
                                *ndims);
  } else {
    std::array<std::int32_t, kDaeMaxDims> own{1};
    std::int32_t own_count = 1;
    result = vemods_get_message(socket, command, DaePayload{DaePayload::Mode::fixed, buffer, nullptr}, *type, own,
                                own_count);
    // A reply without payload or of another type keeps its own verdict, its type.
    if (result >= 0 && *type == wanted && !(own_count == 1 && own[0] == 1)) result = -1;
  }
  const std::size_t n = std::min(name.size(), command.size());
  std::fill(std::copy_n(command.data(), n, name.data()), name.data() + name.size(), '\0');
  name_length = static_cast<std::int32_t>(command.size());
  return result;
}

std::int64_t vemods_get_message_alloc(DaeSocket& socket, std::string* command, std::vector<std::byte>* data,
                                      std::int32_t* type, std::span<std::int32_t> dims, std::int32_t* ndims) {
  if (command == nullptr || data == nullptr || type == nullptr || dims.empty() || ndims == nullptr) return -1;
  command->clear();
  data->clear();
  *type = kDaeUnknown;
  dims[0] = 0;
  return vemods_get_message(socket, *command, DaePayload{DaePayload::Mode::allocate, {}, data}, *type, dims, *ndims);
}

std::int64_t vemods_read_exact(DaeSocket& socket, std::span<std::byte> buffer) {
  return read_exact(socket, buffer, deadline_from_now());
}

bool vemods_flush_input(DaeSocket& socket) {
  // Input that never runs dry must not hold the call: the drop ends at the time limit too.
  const Clock::time_point deadline = deadline_from_now();
  for (;;) {
    pollfd p{socket.fd(), POLLIN, 0};
    if (socket.fd() < 0 || ::poll(&p, 1, 0) <= 0) return true;
    if (::recv(socket.fd(), scratch().data(), scratch().size(), MSG_DONTWAIT) <= 0) return true;
    if (Clock::now() >= deadline) return false;
  }
}

void vemods_hang_up(DaeSocket& socket) { socket.close(); }

void vemods_default_reporter(std::int32_t status, std::int32_t code, const char* text) {
  std::printf("VEMODS: %d %d %s\n", status, code, text);
  std::fflush(stdout);
}

void dae_report(DaeReporter reporter, std::int32_t status, std::int32_t code, const char* format, va_list args) {
  char text[1024];
  std::vsnprintf(text, sizeof text, format, args);
  reporter(status, code, text);
}

void vemods_report(std::int32_t status, std::int32_t code, const char* format, ...) {
  va_list args;
  va_start(args, format);
  dae_report(vemods_reporter(), status, code, format, args);
  va_end(args);
}

DaeReporter vemods_set_reporter(DaeReporter reporter) {
  const DaeReporter previous = vemods_reporter();
  vemods_reporter() = reporter != nullptr ? reporter : vemods_default_reporter;
  return previous;
}

}  // namespace vx
