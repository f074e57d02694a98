// The upper layer of the acquisition client (GETDAT and GETPAR requests), its callable entries, and
// the module side the raw-file getters call: live connections kept in a bounded table and named by
// checked keys, since `daeh` crosses MATLAB as two plain integers.
//
// Every request is one message and one reply. Results are 0 or -1, as the protocol's entries give
// them; the handle also records why the last request failed, so that a getter can tell a server
// without the item (a reply without payload, or of another type) from a failed exchange.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>

#include "rawdata/dae_protocol.hpp"

namespace vx {

/// Why a request failed.
enum class DaeFailure {
  none,
  exchange,  // a send or receive failed, a time limit passed, or the reply was too large or malformed
  type,      // the reply had no payload or another type: the server lacks the item in that type
};

/// A connection of the client.
struct QrcHandle {
  DaeSocket socket;
  DaeFailure failure = DaeFailure::none;  // of the last request
  std::int64_t payload = 0;               // payload bytes of the last reply
};

/// The protocol type of a value type.
template <class T>
constexpr std::int32_t dae_type_of() {
  if constexpr (std::is_same_v<T, std::int32_t>) return kDaeInt32;
  else if constexpr (std::is_same_v<T, float>) return kDaeReal32;
  else if constexpr (std::is_same_v<T, double>) return kDaeReal64;
  else {
    static_assert(std::is_same_v<T, char>);
    return kDaeChar;
  }
}

// ---------------------------------------------------------------------------------------------
// Upper layer (fixed mode: replies go into the caller's buffer; the dimensions come back as the
// reply's)

/// The counts of `count` spectra from `first`, as Int32.
std::int32_t qrc_getdat(QrcHandle& handle, std::int32_t first, std::int32_t count, std::span<std::byte> data,
                        std::span<std::int32_t> dims, std::int32_t& ndims);
/// The value of a parameter in the given type.
std::int32_t qrc_getpar(QrcHandle& handle, std::string_view name, std::int32_t type, std::span<std::byte> data,
                        std::span<std::int32_t> dims, std::int32_t& ndims);
template <class T>
std::int32_t qrc_getpar_fixed(QrcHandle& handle, std::string_view name, std::span<T> data, std::span<std::int32_t> dims,
                              std::int32_t& ndims) {
  return qrc_getpar(handle, name, dae_type_of<T>(), std::as_writable_bytes(data), dims, ndims);
}
inline constexpr auto qrc_getpar_int32_fixed = qrc_getpar_fixed<std::int32_t>;
inline constexpr auto qrc_getpar_real32_fixed = qrc_getpar_fixed<float>;
inline constexpr auto qrc_getpar_real64_fixed = qrc_getpar_fixed<double>;
inline constexpr auto qrc_getpar_char_fixed = qrc_getpar_fixed<char>;

/// Writes "QRC: status code text" on standard output.
void qrc_default_reporter(std::int32_t status, std::int32_t code, const char* text);
[[gnu::format(printf, 3, 4)]] void qrc_report(std::int32_t status, std::int32_t code, const char* format, ...);
/// Replaces the reporter (null restores the default); returns the one it replaces.
DaeReporter qrc_set_reporter(DaeReporter reporter);

// ---------------------------------------------------------------------------------------------
// Callable entries: names are cut to 255 characters; the error is 0 or -1.

inline constexpr std::size_t kDaeNameLimit = 255;

/// Dials the host (access type 0): a new handle, or none and "error opening file".
void qrc_f_open(std::string_view host, std::unique_ptr<QrcHandle>& handle, std::int32_t& error);
/// Closes the socket and releases the handle.
void qrc_f_close(std::unique_ptr<QrcHandle>& handle, std::int32_t& error);
template <class T>
void qrc_f_getpar(QrcHandle& handle, std::string_view name, std::span<T> buffer, std::span<std::int32_t> dims,
                  std::int32_t& ndims, std::int32_t& error) {
  error = qrc_getpar_fixed<T>(handle, name.substr(0, kDaeNameLimit), buffer, dims, ndims);
}
inline constexpr auto qrc_f_getpar_int32 = qrc_f_getpar<std::int32_t>;
inline constexpr auto qrc_f_getpar_real32 = qrc_f_getpar<float>;
inline constexpr auto qrc_f_getpar_real64 = qrc_f_getpar<double>;
inline constexpr auto qrc_f_getpar_char = qrc_f_getpar<char>;
void qrc_f_getdat(QrcHandle& handle, std::int32_t first, std::int32_t count, std::span<std::int32_t> buffer,
                  std::span<std::int32_t> dims, std::int32_t& ndims, std::int32_t& error);

// ---------------------------------------------------------------------------------------------
// Module side: connections by key

/// A connection's key as `daeh` holds it; zeros name none.
using DaeKey = std::array<std::int32_t, 2>;
/// Connections open at once at most; each open of a live object takes one until it is closed.
inline constexpr std::size_t kDaeMaxConnections = 32;

/// What a module-side request came to.
enum class DaeResult {
  ok,
  absent,         // the server lacks the item in that type
  failed,         // the exchange failed
  no_connection,  // the key names no open connection
  no_room,        // every connection of the table is in use
};

/// Dials the host (trailing blanks removed) and enters the connection: its key, or zeros.
DaeResult KRFdae_open(std::string_view host, DaeKey& daeh, std::int32_t& error);
/// Closes the connection the key names (if any); the key becomes zeros.
void KRFdae_close(DaeKey& daeh, std::int32_t& error);
/// True when the key names an open connection.
bool KRFdae_connected(const DaeKey& daeh);
std::size_t KRFdae_open_count();
/// Closes every connection (the library is let go; tests start clean).
void KRFdae_close_all();

/// An item (trailing blanks removed) into the values, with the room described by `dims`; the
/// dimensions come back as the reply's.
template <class T>
DaeResult KRFdae_get_par(const DaeKey& daeh, std::string_view item, std::span<T> values, std::span<std::int32_t> dims,
                         std::int32_t& ndims, std::int32_t& error);
/// One value, dimensions {1}.
template <class T>
DaeResult KRFdae_get_par_scalar(const DaeKey& daeh, std::string_view item, T& value, std::int32_t& error) {
  std::array<std::int32_t, kDaeMaxDims> dims{1};
  std::int32_t ndims = 1;
  return KRFdae_get_par<T>(daeh, item, std::span<T>(&value, 1), dims, ndims, error);
}
/// A list of values, dimensions {length}.
template <class T>
DaeResult KRFdae_get_par_list(const DaeKey& daeh, std::string_view item, std::span<T> values, std::int32_t& error) {
  std::array<std::int32_t, kDaeMaxDims> dims{static_cast<std::int32_t>(values.size())};
  std::int32_t ndims = 1;
  return KRFdae_get_par<T>(daeh, item, values, dims, ndims, error);
}
inline constexpr auto KRFdae_get_par_int = KRFdae_get_par_scalar<std::int32_t>;
inline constexpr auto KRFdae_get_par_int_1d = KRFdae_get_par_list<std::int32_t>;
inline constexpr auto KRFdae_get_par_real = KRFdae_get_par_scalar<float>;
inline constexpr auto KRFdae_get_par_real_1d = KRFdae_get_par_list<float>;
inline constexpr auto KRFdae_get_par_double = KRFdae_get_par_list<double>;
/// One text, dimensions {its length}.
inline DaeResult KRFdae_get_par_char(const DaeKey& daeh, std::string_view item, std::span<char> text,
                                     std::int32_t& error) {
  return KRFdae_get_par_list<char>(daeh, item, text, error);
}
/// `count` texts of `length` characters one after another, dimensions {length, count}; the
/// dimensions come back as the reply's, {text length, count} for a list.
DaeResult KRFdae_get_par_char_1d(const DaeKey& daeh, std::string_view item, std::span<char> texts,
                                 std::array<std::int32_t, kDaeMaxDims>& dims, std::int32_t& ndims, std::int32_t& error);
/// The counts of `count` spectra from `first` into the buffer, which the reply must fill exactly.
DaeResult KRFdae_get_dat(const DaeKey& daeh, std::int32_t first, std::int32_t count, std::span<std::int32_t> counts,
                         std::int32_t& error);

}  // namespace vx
