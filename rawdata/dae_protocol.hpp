// The wire of the data-acquisition server and the lower layer of its client: dialling, and command
// messages framed, sent and received over TCP. Every integer on the wire is 32-bit little-endian. A
// command message is an 88-byte header (total length, data type, number of dimensions, 11
// dimensions, a 32-byte name) followed by its payload.
//
// A connect or a send gives up after the time limit passes without progress, a reply unless it has
// come whole within the time limit, the drop of stray input before a request at the time limit, and
// sends never raise SIGPIPE, so a silent, stalled, trickling, flooding or vanished server costs a
// failed request, never a hung or killed host.
#pragma once

#include <array>
#include <chrono>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

inline constexpr std::int32_t kDaeHeaderBytes = 88;
inline constexpr std::int32_t kDaeOpenBytes = 120;
inline constexpr std::int32_t kDaeMaxDims = 11;
inline constexpr std::size_t kDaeNameBytes = 32;
inline constexpr std::uint16_t kDaePort = 6789;

enum DaeType : std::int32_t { kDaeUnknown = 0, kDaeInt32 = 1, kDaeReal32 = 2, kDaeReal64 = 3, kDaeChar = 4 };

struct DaeTypeRow {
  std::int32_t type;
  std::string_view name;
  std::int32_t element_bytes;
  std::string_view code;  // appended to "GETPAR"
};
inline constexpr std::array kDaeTypes{
    DaeTypeRow{kDaeUnknown, "Unknown", 0, "U00"}, DaeTypeRow{kDaeInt32, "Int32", 4, "I32"},
    DaeTypeRow{kDaeReal32, "Real32", 4, "R32"},   DaeTypeRow{kDaeReal64, "Real64", 8, "R64"},
    DaeTypeRow{kDaeChar, "Char", 1, "C08"},
};
/// The row of a type number; that of the unknown type for a number outside the table.
constexpr const DaeTypeRow& dae_type(std::int32_t type) {
  return type >= 0 && type < static_cast<std::int32_t>(kDaeTypes.size()) ? kDaeTypes[static_cast<std::size_t>(type)]
                                                                          : kDaeTypes[0];
}

/// The port of the servers and the time limit: of a connect or a send that makes no progress, and of
/// the whole of a reply. The library never changes them; the tests point the client at their own
/// server and shorten the limit.
struct DaeClientSettings {
  std::uint16_t port = kDaePort;
  std::chrono::milliseconds time_limit{30000};
};
DaeClientSettings& dae_client_settings();

/// A reporter of the client: (status, code, text); the client passes 0 and 0.
using DaeReporter = void (*)(std::int32_t status, std::int32_t code, const char* text);

/// One connection to a server; closes its socket when destroyed.
class DaeSocket {
 public:
  DaeSocket() = default;
  explicit DaeSocket(int fd) : fd_(fd) {}
  DaeSocket(DaeSocket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  DaeSocket& operator=(DaeSocket&& other) noexcept;
  DaeSocket(const DaeSocket&) = delete;
  DaeSocket& operator=(const DaeSocket&) = delete;
  ~DaeSocket() { close(); }

  [[nodiscard]] bool is_open() const { return fd_ >= 0; }
  [[nodiscard]] int fd() const { return fd_; }
  void close();

 private:
  int fd_ = -1;
};

/// Where the payload of a received message goes.
struct DaePayload {
  enum class Mode { fixed, allocate, discard };
  Mode mode = Mode::discard;
  std::span<std::byte> room;               // fixed: the caller's buffer
  std::vector<std::byte>* data = nullptr;  // allocate: the payload and a NUL after it
};

// ---------------------------------------------------------------------------------------------
// Lower layer

/// Connects to the host's first IPv4 address, sends the open packet and keeps the connection when
/// the answer is named "OK" (its data dropped); a closed socket on any failure.
DaeSocket vemods_dial(std::string_view host, std::int32_t access);
/// Sends one message: the header, then (when it all went out) the payload. With dimensions, the
/// payload is their product times the element size; without, `ndims` is the one dimension. Input
/// left over from an earlier exchange is dropped first; when it is still coming at the time limit,
/// nothing is sent, the socket is closed (the stream can no longer be split into messages) and the
/// result is -1. Returns the result of the last send: bytes sent, or -1.
std::int64_t vemods_put_message(DaeSocket& socket, std::string_view command, std::span<const std::byte> data,
                                std::int32_t type, std::span<const std::int32_t> dims, std::int32_t ndims);
/// Receives one message: its name (up to its first NUL, 32 characters at most), its type, its
/// number of dimensions and as many of its dimensions as `dims` has room for. In fixed mode the room
/// is the product of the caller's first `ndims` dimensions times the element size of the caller's
/// `type`, never more than the buffer; a payload larger than the room reports "data array too
/// small" and is read and dropped, one smaller gets a NUL after it. The whole message, header and
/// payload (dropped or not), must come within the time limit. Returns the payload bytes, 88 for a
/// message without payload (type 0, first dimension 0), or -1. A message of more than 11
/// dimensions, or in fixed mode one holding part of a value, is refused (read and dropped); in fixed
/// mode one of another type than the caller's is read and dropped, leaving the buffer as it was. A receive that fails part-way closes the socket: the
/// stream can no longer be split into messages.
std::int64_t vemods_get_message(DaeSocket& socket, std::string& command, const DaePayload& payload,
                                std::int32_t& type, std::span<std::int32_t> dims, std::int32_t& ndims);
/// The fixed-mode front end: with dimensions that describe more than one element, the caller's
/// buffer and dimensions; otherwise a scalar of the caller's type, refused unless the reply has one
/// dimension equal to 1. The name goes into the caller's name buffer (NUL-padded), its length into
/// `name_length`. -1 without a type.
std::int64_t vemods_get_message_fixed(DaeSocket& socket, std::span<char> name, std::int32_t& name_length,
                                      std::span<std::byte> buffer, std::int32_t* type, std::span<std::int32_t> dims,
                                      std::int32_t* ndims);
/// The allocating front end: the payload into `data` (followed by a NUL), grown as it arrives. -1
/// unless every output is given.
std::int64_t vemods_get_message_alloc(DaeSocket& socket, std::string* command, std::vector<std::byte>* data,
                                      std::int32_t* type, std::span<std::int32_t> dims, std::int32_t* ndims);
/// Receives exactly the buffer's size within the time limit: the bytes read, or the failing receive's
/// result (0 when the peer closed, -1 on an error or at the time limit).
std::int64_t vemods_read_exact(DaeSocket& socket, std::span<std::byte> buffer);
/// Drops whatever input is already waiting; false when input is still coming at the time limit.
bool vemods_flush_input(DaeSocket& socket);
void vemods_hang_up(DaeSocket& socket);

/// Formats a report into a 1024-byte buffer and hands it to the reporter: the one step of both
/// layers' reports.
void dae_report(DaeReporter reporter, std::int32_t status, std::int32_t code, const char* format, va_list args);

/// Writes "VEMODS: status code text" on standard output.
void vemods_default_reporter(std::int32_t status, std::int32_t code, const char* text);
/// Formats the message into a 1024-byte buffer and hands it to the reporter.
[[gnu::format(printf, 3, 4)]] void vemods_report(std::int32_t status, std::int32_t code, const char* format, ...);
/// Replaces the reporter (null restores the default); returns the one it replaces.
DaeReporter vemods_set_reporter(DaeReporter reporter);

}  // namespace vx
