#include "rawdata/dae_client.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "core/checked_key.hpp"
#include "core/let_go.hpp"
#include "core/text.hpp"

namespace vx {

namespace {

constexpr std::size_t kReplyNameBytes = 256;

DaeReporter& qrc_reporter() {
  static DaeReporter reporter = qrc_default_reporter;
  return reporter;
}

/// Receives the reply of the request in fixed mode and records how it went.
std::int64_t receive_reply(QrcHandle& handle, std::int32_t& type, std::span<std::byte> data,
                           std::span<std::int32_t> dims, std::int32_t& ndims) {
  std::array<char, kReplyNameBytes> name{};
  std::int32_t name_length = static_cast<std::int32_t>(name.size());
  const std::int64_t got = vemods_get_message_fixed(handle.socket, name, name_length, data, &type, dims, &ndims);
  handle.payload = got > kDaeHeaderBytes || (got >= 0 && type != kDaeUnknown) ? got : 0;
  return got;
}

}  // namespace

std::int32_t qrc_getdat(QrcHandle& handle, std::int32_t first, std::int32_t count, std::span<std::byte> data,
                        std::span<std::int32_t> dims, std::int32_t& ndims) {
  handle.failure = DaeFailure::exchange;
  handle.payload = 0;
  const std::array<std::int32_t, 2> request{first, count};
  const std::array<std::int32_t, 1> request_dims{2};
  if (vemods_put_message(handle.socket, "GETDAT", std::as_bytes(std::span(request)), kDaeInt32, request_dims, 1) <= 0) {
    qrc_report(0, 0, "error sending command (getdat)");
    return -1;
  }
  std::int32_t type = kDaeInt32;
  if (receive_reply(handle, type, data, dims, ndims) <= 0) {
    qrc_report(0, 0, "error reading command (getdat)");
    return -1;
  }
  if (type != kDaeInt32) {
    qrc_report(0, 0, "invalid return type command (getdat)");
    return -1;
  }
  handle.failure = DaeFailure::none;
  return 0;
}

std::int32_t qrc_getpar(QrcHandle& handle, std::string_view name, std::int32_t type, std::span<std::byte> data,
                        std::span<std::int32_t> dims, std::int32_t& ndims) {
  handle.failure = DaeFailure::exchange;
  handle.payload = 0;
  const std::string text(name);
  const std::string command = "GETPAR" + std::string(dae_type(type).code);
  const std::array<std::int32_t, 1> request_dims{static_cast<std::int32_t>(name.size())};
  if (vemods_put_message(handle.socket, command, std::as_bytes(std::span(name)), kDaeChar, request_dims, 1) <= 0) {
    qrc_report(0, 0, "error sending command %s (getpar)", text.c_str());
    return -1;
  }
  std::int32_t reply_type = type;
  if (receive_reply(handle, reply_type, data, dims, ndims) <= 0) {
    qrc_report(0, 0, "error receiving command %s (getpar)", text.c_str());
    return -1;
  }
  if (reply_type != type) {
    handle.failure = DaeFailure::type;
    return -1;
  }
  handle.failure = DaeFailure::none;
  return 0;
}

void qrc_default_reporter(std::int32_t status, std::int32_t code, const char* text) {
  std::printf("QRC: %d %d %s\n", status, code, text);
  std::fflush(stdout);
}

void qrc_report(std::int32_t status, std::int32_t code, const char* format, ...) {
  va_list args;
  va_start(args, format);
  dae_report(qrc_reporter(), status, code, format, args);
  va_end(args);
}

DaeReporter qrc_set_reporter(DaeReporter reporter) {
  const DaeReporter previous = qrc_reporter();
  qrc_reporter() = reporter != nullptr ? reporter : qrc_default_reporter;
  return previous;
}

// ---------------------------------------------------------------------------------------------
// Callable entries

void qrc_f_open(std::string_view host, std::unique_ptr<QrcHandle>& handle, std::int32_t& error) {
  DaeSocket socket = vemods_dial(host.substr(0, kDaeNameLimit), 0);
  if (!socket.is_open()) {
    qrc_report(0, 0, "error opening file");
    handle.reset();
    error = -1;
    return;
  }
  handle = std::make_unique<QrcHandle>();
  handle->socket = std::move(socket);
  error = 0;
}

void qrc_f_close(std::unique_ptr<QrcHandle>& handle, std::int32_t& error) {
  if (handle) vemods_hang_up(handle->socket);
  handle.reset();
  error = 0;
}

void qrc_f_getdat(QrcHandle& handle, std::int32_t first, std::int32_t count, std::span<std::int32_t> buffer,
                  std::span<std::int32_t> dims, std::int32_t& ndims, std::int32_t& error) {
  error = qrc_getdat(handle, first, count, std::as_writable_bytes(buffer), dims, ndims);
}

// ---------------------------------------------------------------------------------------------
// Module side

namespace {

// Key layout: word 0 holds the slot (1 to 63) in its low six bits and the generation above them;
// word 1 is the check word of both.
constexpr std::int32_t kSlotBits = 6;
constexpr std::int32_t kGenerationLimit = (1 << (31 - kSlotBits)) - 1;
static_assert(kDaeMaxConnections < (1u << kSlotBits));

struct Connection {
  std::unique_ptr<QrcHandle> handle;
  std::int32_t generation = 0;
};

/// The open connections. Every one is closed when the host lets the library go (core/let_go.hpp).
struct ConnectionTable {
  std::array<Connection, kDaeMaxConnections> slots;
  KeySeries keys{kGenerationLimit};
};

ConnectionTable& table() {
  static ConnectionTable t;
  return t;
}

Connection* find(const DaeKey& daeh) {
  const std::int32_t slot = daeh[0] & ((1 << kSlotBits) - 1);
  const std::int32_t generation = daeh[0] >> kSlotBits;
  ConnectionTable& t = table();
  if (slot < 1 || static_cast<std::size_t>(slot) > kDaeMaxConnections || generation < 1 ||
      daeh[1] != t.keys.check_word(slot, generation))
    return nullptr;
  Connection& c = t.slots[static_cast<std::size_t>(slot) - 1];
  return c.handle && c.generation == generation ? &c : nullptr;
}

DaeResult outcome(const QrcHandle& handle, std::int32_t error) {
  if (error == 0) return DaeResult::ok;
  return handle.failure == DaeFailure::type ? DaeResult::absent : DaeResult::failed;
}

std::string_view item_name(std::string_view item) { return trim_right(item); }

}  // namespace

DaeResult KRFdae_open(std::string_view host, DaeKey& daeh, std::int32_t& error) {
  daeh = {0, 0};
  error = -1;
  ConnectionTable& t = table();
  const auto free_slot = std::find_if(t.slots.begin(), t.slots.end(), [](const Connection& c) { return !c.handle; });
  if (free_slot == t.slots.end()) return DaeResult::no_room;
  qrc_f_open(trim_right(host), free_slot->handle, error);
  if (error != 0) return DaeResult::failed;
  const std::int32_t generation = t.keys.next();
  free_slot->generation = generation;
  const auto slot = static_cast<std::int32_t>(free_slot - t.slots.begin()) + 1;
  daeh = {(generation << kSlotBits) | slot, t.keys.check_word(slot, generation)};
  KRFon_let_go(&KRFdae_close_all);
  return DaeResult::ok;
}

void KRFdae_close(DaeKey& daeh, std::int32_t& error) {
  error = 0;
  if (Connection* c = find(daeh)) qrc_f_close(c->handle, error);
  daeh = {0, 0};
}

bool KRFdae_connected(const DaeKey& daeh) { return find(daeh) != nullptr; }

std::size_t KRFdae_open_count() {
  const auto& slots = table().slots;
  return static_cast<std::size_t>(std::count_if(slots.begin(), slots.end(), [](const Connection& c) {
    return static_cast<bool>(c.handle);
  }));
}

void KRFdae_close_all() {
  for (Connection& c : table().slots) {
    std::int32_t error = 0;
    qrc_f_close(c.handle, error);
  }
}

template <class T>
DaeResult KRFdae_get_par(const DaeKey& daeh, std::string_view item, std::span<T> values, std::span<std::int32_t> dims,
                         std::int32_t& ndims, std::int32_t& error) {
  error = -1;
  Connection* c = find(daeh);
  if (c == nullptr) return DaeResult::no_connection;
  qrc_f_getpar<T>(*c->handle, item_name(item), values, dims, ndims, error);
  return outcome(*c->handle, error);
}
template DaeResult KRFdae_get_par<std::int32_t>(const DaeKey&, std::string_view, std::span<std::int32_t>,
                                                std::span<std::int32_t>, std::int32_t&, std::int32_t&);
template DaeResult KRFdae_get_par<float>(const DaeKey&, std::string_view, std::span<float>, std::span<std::int32_t>,
                                         std::int32_t&, std::int32_t&);
template DaeResult KRFdae_get_par<double>(const DaeKey&, std::string_view, std::span<double>, std::span<std::int32_t>,
                                          std::int32_t&, std::int32_t&);
template DaeResult KRFdae_get_par<char>(const DaeKey&, std::string_view, std::span<char>, std::span<std::int32_t>,
                                        std::int32_t&, std::int32_t&);

DaeResult KRFdae_get_par_char_1d(const DaeKey& daeh, std::string_view item, std::span<char> texts,
                                 std::array<std::int32_t, kDaeMaxDims>& dims, std::int32_t& ndims,
                                 std::int32_t& error) {
  return KRFdae_get_par<char>(daeh, item, texts, dims, ndims, error);
}

DaeResult KRFdae_get_dat(const DaeKey& daeh, std::int32_t first, std::int32_t count, std::span<std::int32_t> counts,
                         std::int32_t& error) {
  error = -1;
  Connection* c = find(daeh);
  if (c == nullptr) return DaeResult::no_connection;
  std::array<std::int32_t, kDaeMaxDims> dims{static_cast<std::int32_t>(counts.size())};
  std::int32_t ndims = 1;
  qrc_f_getdat(*c->handle, first, count, counts, dims, ndims, error);
  // Counts that do not fill the room exactly belong to other spectra than those asked for.
  if (error == 0 && c->handle->payload != static_cast<std::int64_t>(counts.size_bytes())) error = -1;
  return error == 0 ? DaeResult::ok : DaeResult::failed;
}

}  // namespace vx
