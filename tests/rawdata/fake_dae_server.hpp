// A stand-in for a data-acquisition server, for the tests of the live client: a thread of the test
// program that listens on 127.0.0.1 only, on a port the system picks. It answers the requests of the
// protocol from the writer's model of a synthetic raw file (never through the library's reader),
// logs every request, and can be scripted to misbehave on any one request.
//
// Wire: all words 32-bit little-endian. A command message is an 88-byte header (total length, data
// type, number of dimensions, 11 dimensions, 32-byte NUL-padded name) and its payload. The client
// first sends a 120-byte open packet, answered by a message named "OK" without data.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tools/synthetic_raw.hpp"

namespace vx::test {

/// Data types of the protocol: 0 unknown, 1 Int32, 2 Real32, 3 Real64, 4 Char.
enum : std::int32_t { kFakeUnknown = 0, kFakeInt32 = 1, kFakeReal32 = 2, kFakeReal64 = 3, kFakeChar = 4 };

/// One message as it went over the wire.
struct FakeMessage {
  std::string command;             // the name, up to its first NUL (32 characters at most)
  std::int32_t type = 0;
  std::vector<std::int32_t> dims;  // the first (number of dimensions) dimensions, as sent
  std::vector<unsigned char> payload;
  std::vector<unsigned char> bytes;  // the whole message, header included
};

/// What the server does with one request instead of (or besides) its normal reply.
enum class FakeFault {
  none,          // the normal reply
  silence,       // no reply at all; the connection stays open
  close_after,   // the first `bytes` bytes of the normal reply, then the connection is closed
  stall_after,   // the first `bytes` bytes of the normal reply, then nothing more (connection open)
  short_payload, // the normal header, then `bytes` fewer payload bytes than it announces, then silence
  long_payload,  // the normal reply with `bytes` more payload bytes (header counts them; dims unchanged)
  wrong_type,    // the normal reply with data type `value`
  no_payload,    // a reply of the request's name without payload (type 0, no dimensions)
  reply_name,    // the normal reply named `text` (for the open exchange: "OKX", "OK" ...)
  open_data,     // open exchange only: "OK" with `bytes` bytes of data
  dims_count,    // the normal reply with `value` in its number-of-dimensions word
  huge_length,   // a header whose total length is 88 + 2^31 - 89 (about 2 GB), then silence
  unasked,       // the normal reply followed by `bytes` bytes that nobody asked for
  two_values,    // the reply carries two values of the requested type where one was asked (scalar)
  fewer_values,  // the normal reply with `bytes` fewer payload bytes (header and dims count them)
  trickle,       // the normal reply `bytes` bytes at a time, one piece every `value` milliseconds
};

/// The byte of everything a fault adds that no reply holds (extra payload, unasked bytes, data after "OK").
inline constexpr unsigned char kFakeFiller = 'Z';

struct FakeScript {
  FakeFault fault = FakeFault::none;
  std::size_t bytes = 0;
  std::int32_t value = 0;
  std::string text;
};

/// A value the server holds: its type, its dimensions and its bytes (little-endian elements).
struct FakeItem {
  std::int32_t type = kFakeUnknown;
  std::vector<std::int32_t> dims;
  std::vector<unsigned char> bytes;
};

/// The items of the model by (name, type): integers as Int32, reals as Real32 (and Real64, widened),
/// texts as Char (a single text with dimensions {length}, a list with {text length, count}). At least
/// the items the run summary, the generic names, the spectrum readers and the open read: NTC1, NSP1,
/// NDET, NPER, NMON, NUSE, RUN, SPEC, MDET, MONP, UDET, CODE, IRPB, TCB1 (Int32); TIM1, RRPB, DELT,
/// LEN2, TTHE (Real32, Real64); HDR, TITL, USER, CRPB, NAME (Char). TIM1 follows the file's rule
/// exactly (bit for bit): float(double(float(tcb1[i])) * (0.03125 * double(float(pre1))) +
/// double(float(4 * daep[23]))) for a run section version other than 1.
std::map<std::pair<std::string, std::int32_t>, FakeItem> fake_items(const synthetic::SyntheticRaw& model);

class FakeDaeServer {
 public:
  /// Starts listening and serving; the model is filled first.
  explicit FakeDaeServer(const synthetic::SyntheticRaw& model = {});
  /// Stops the thread and closes every connection.
  ~FakeDaeServer();
  FakeDaeServer(const FakeDaeServer&) = delete;
  FakeDaeServer& operator=(const FakeDaeServer&) = delete;

  [[nodiscard]] std::uint16_t port() const;

  /// The fault for request `index` of the whole server's life, counted over all connections in the
  /// order they arrive; each open packet counts as a request. Set before the request comes.
  void script(std::size_t index, FakeScript script);

  /// Every request received so far, in order (open packets included, with command "" and the raw
  /// 120 bytes in `bytes`).
  [[nodiscard]] std::vector<FakeMessage> requests() const;
  /// Number of connections the client has closed (seen as end of input).
  [[nodiscard]] int connections_closed_by_client() const;
  /// Waits (up to two seconds) until the client has closed `n` connections; true when it has.
  bool wait_closed_by_client(int n) const;

  /// Replaces or adds an item of the model.
  void set_item(const std::string& name, FakeItem item);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

/// A server that sends without pause: the near end of a local socket pair whose far end three
/// threads fill with filler bytes for `length`, or until the near end is closed. (The client drains
/// a loopback TCP connection faster than any sender fills it, so only a local pair can show input
/// that is still coming whenever the client looks.)
class FakeFlood {
 public:
  explicit FakeFlood(std::chrono::milliseconds length);
  /// Stops the threads; closes the far end, and the near end unless it was taken.
  ~FakeFlood();
  FakeFlood(const FakeFlood&) = delete;
  FakeFlood& operator=(const FakeFlood&) = delete;

  /// The near end, whose owner closes it.
  int take_near_end();

 private:
  int near_ = -1, far_ = -1;
  std::atomic<bool> stop_{false};
  std::vector<std::thread> senders_;
};

}  // namespace vx::test
