// One source of raw data: a raw data file of the acquisition system, or a live acquisition server
// ("DAE:" and a host name), with the six counts that describe its data. The object holds no file
// state: every access first makes its file the reader's current file again (the reopen rule), so any
// number of objects can be read one after the other. The typed getters read items and spectrum
// counts through it, one template per kind of value.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/array.hpp"
#include "core/record.hpp"
#include "core/status.hpp"
#include "core/text.hpp"
#include "rawdata/dae_client.hpp"
#include "rawdata/raw_reader.hpp"

namespace vx {

/// The raw-file object. No base part: no entry name, no initialised marker, no valid flag.
struct KRTraw_file {
  static constexpr std::string_view class_name = "KRTraw_file";

  Text256 runid;        // a file name, or "DAE:" followed by the host of a live server
  bool found = false;   // true after a successful open
  std::int32_t ntc1 = 0;  // time channels of a spectrum (each spectrum holds NTC1 + 1 counts)
  std::int32_t nsp1 = 0;  // highest spectrum number of a period (spectra 0 to NSP1)
  std::int32_t ndet = 0;
  std::int32_t nper = 0;
  std::int32_t nmon = 0;
  std::int32_t nuse = 0;
  std::array<std::int32_t, 2> daeh{};  // handle of the connection to a live server; zeros for none

  // The six counts are the source's items of the same names, read at open; 0 until then.
  static constexpr auto fields = field_list(
      field("runid", &KRTraw_file::runid)
          .holds("the source: a raw data file's name (a \"path:::file\" name is looked for in that search path), "
                 "or \"DAE:\" and the host name of a live acquisition server (exactly these four characters "
                 "first)"),
      field("found", &KRTraw_file::found)
          .holds("true after a successful open: the file's header was read, or the server took the connection, "
                 "and the six counts below were read from the source; false, with the counts 0, when it failed"),
      field("ntc1", &KRTraw_file::ntc1)
          .holds("the number of time channels of a spectrum: a spectrum read has ntc1 bins between ntc1 + 1 "
                 "time-of-flight boundaries (the source's counts of channel 0, before the first boundary, are "
                 "dropped)"),
      field("nsp1", &KRTraw_file::nsp1)
          .holds("the highest spectrum number of one period: each period holds spectra 0 to nsp1, and over the "
                 "whole source (period 0) spectrum s of period p is number (p - 1)(nsp1 + 1) + s"),
      field("ndet", &KRTraw_file::ndet)
          .holds("the number of detectors, the monitors among them: the items of the detectors (UDET, LEN2, TTHE, "
                 "...) hold one value each"),
      field("nper", &KRTraw_file::nper).holds("the number of periods, each of nsp1 + 1 spectra"),
      field("nmon", &KRTraw_file::nmon).holds("the number of monitors: MDET gives the detector index of each"),
      field("nuse", &KRTraw_file::nuse)
          .holds("the number of user tables per detector: the items UTn (UT1 or UT01, ..., n at most nuse), "
                 "each one value per detector"),
      field("daeh", &KRTraw_file::daeh)
          .holds("the handle of the connection to a live server, made by open and kept in every copy of the "
                 "object; zeros for a file, or for no connection"));

  /// Destroy gives every field its default again.
  void after_destroy() { *this = KRTraw_file{}; }
};

// ---------------------------------------------------------------------------------------------
// Own routines

/// True when characters 1 to 4 of `runid` are exactly "DAE:".
bool KRFis_live_raw_file(const KRTraw_file& raw);
/// Characters 5 to 84 of a live source's `runid`, trailing blanks removed; blank for a file.
Text80 KRFlive_host_raw_file(const KRTraw_file& raw);

/// The defaults, then `runid` := the name left-adjusted and resolved through the search paths (a
/// live name as it is), then the open.
void KRFcreate_raw_file(std::string_view name, KRTraw_file& raw, KRTstatus& status);
/// `found` false; the name resolved through the search paths, the file's header read and the file
/// made current, the six counts read from it. On failure the counts are 0 and "unable to open raw
/// file " with `runid` is added. `runid` itself is not changed.
void KRFopen_raw_file(KRTraw_file& raw, KRTstatus& status);
/// The reopen rule: a file-backed object is opened again; a live one is left alone.
void KRFreopen_raw_file(KRTraw_file& raw, KRTstatus& status);
/// Number of values of an item, after the reopen rule (the size is not set when that fails, nor
/// when the status already holds an error).
void KRFsize_raw_i(KRTraw_file& raw, std::string_view item, std::int32_t& size, KRTstatus& status);
/// Extents of an item as a matrix: CNT1 is NTC1 + 1 by (NSP1 + 1) NPER, any other item its size by 1.
void KRFdims_raw_i(KRTraw_file& raw, std::string_view item, std::array<std::int32_t, 2>& dims, KRTstatus& status);
/// Closes the reader's current file (whichever it is) and a live object's connection, and gives the
/// object its defaults.
void KRFclose_raw_file(KRTraw_file& raw, KRTstatus& status);
void KRFclose_array_raw_file(std::span<KRTraw_file> raws, KRTstatus& status);

// ---------------------------------------------------------------------------------------------
// One request

/// The reads of one request on a raw file: the reopen rule once, then reads of the file it made
/// current, by its whole resolved name, with the caller's status receiving the reader's messages;
/// or, for a live source, requests on its connection, whose failed exchanges are reported.
class RawSession {
 public:
  /// Applies the reopen rule; `ok()` is false when the status then holds an error, or when a live
  /// object's key names no open connection. The routine names the caller in the messages.
  RawSession(KRTraw_file& raw, std::string_view routine, KRTstatus& status);
  RawSession(const RawSession&) = delete;
  RawSession& operator=(const RawSession&) = delete;

  [[nodiscard]] bool ok() const { return ok_; }
  [[nodiscard]] const KRTraw_file& raw() const { return raw_; }
  [[nodiscard]] KRTstatus& status() const { return status_; }

  /// One item into the values, whose size is the room (an upper-case item name). Returns the
  /// reader's error code; the values keep what they held where the reader writes nothing.
  template <class T>
  std::int32_t get(std::string_view item, Vec<T> values);
  /// Texts into their fields; a `list` from a live source is split by the reply's dimensions.
  template <std::size_t N>
  std::int32_t get_texts(std::string_view item, std::span<FixedText<N>> texts, bool list);

  /// The counts of the spectra `offset` + list(j) into column j of the matrix, for the first
  /// min(list length, columns) columns; consecutive numbers go in one request when the columns hold
  /// exactly one spectrum each (always, from a live source). What no spectrum fills is 0. A failed
  /// read adds "KRTraw_file failure, error reading raw file data (" routine ")" (for a live source
  /// "error reading DAE data"), zeroes the columns from its own on and stops: false.
  bool counts(std::span<const std::int32_t> list, std::int64_t offset, Grid<std::int32_t, 2> matrix,
              std::string_view routine);

 private:
  std::int32_t read(std::string_view item, std::span<std::int32_t> values);
  std::int32_t read(std::string_view item, std::span<float> values);
  std::int32_t read(std::string_view item, std::span<char> chars, std::size_t element_length, bool list);
  template <class T>
  std::int32_t read_live(std::string_view item, std::span<T> values);
  std::int32_t read_live_text(std::string_view item, std::span<char> text);
  std::int32_t read_live_texts(std::string_view item, std::span<char> chars, std::size_t element_length);
  std::int32_t live_code(DaeResult result, std::int32_t error) const;
  /// Spectra first to first + count - 1 into the buffer; false (with the message) on a failure.
  bool read_spectra(std::int64_t first, std::int64_t count, std::span<std::int32_t> buffer, std::string_view routine);

  RawReporterScope reporter_;
  KRTraw_file& raw_;
  KRTstatus& status_;
  std::string routine_;
  std::string name_;  // the resolved name, whole
  bool live_ = false;
  bool ok_ = false;
};

// ---------------------------------------------------------------------------------------------
// Typed getters

/// What an output holds when nothing is read: 0, the quiet NaN with its sign bit set, "undefined".
template <class T>
T raw_preset() {
  if constexpr (std::is_floating_point_v<T>)
    return -std::numeric_limits<T>::quiet_NaN();
  else
    return T{};
}
inline constexpr std::string_view kUndefinedText = "undefined";

template <class T>
std::int32_t RawSession::get(std::string_view item, Vec<T> values) {
  static_assert(std::is_same_v<T, std::int32_t> || std::is_same_v<T, float> || std::is_same_v<T, double>);
  // Reals are read in single precision and widened; a strided section is read through a copy.
  using Read = std::conditional_t<std::is_same_v<T, double>, float, T>;
  const auto n = static_cast<std::size_t>(values.size());
  if constexpr (std::is_same_v<T, Read>)
    if (values.contiguous() || n == 0) return read(item, std::span<T>(values.data(), n));
  std::vector<Read> room(n);
  for (std::size_t i = 0; i < n; ++i) room[i] = static_cast<Read>(values[static_cast<Index>(i)]);
  const std::int32_t code = read(item, std::span<Read>(room));
  for (std::size_t i = 0; i < n; ++i) values[static_cast<Index>(i)] = static_cast<T>(room[i]);
  return code;
}

template <std::size_t N>
std::int32_t RawSession::get_texts(std::string_view item, std::span<FixedText<N>> texts, bool list) {
  std::string room;
  room.reserve(N * texts.size());
  for (const FixedText<N>& t : texts) room.append(t.view());
  const std::int32_t code = read(item, std::span<char>(room.data(), room.size()), N, list);
  for (std::size_t k = 0; k < texts.size(); ++k) texts[k].assign(std::string_view(room).substr(k * N, N));
  return code;
}

namespace detail {
inline std::string upper_item(std::string_view item) {
  std::string name(item);
  KRFupcase(name);
  return name;
}
}  // namespace detail

/// The getter of integers (std::int32_t), single reals (float) and double reals (double): the item
/// name upper-cased, the values preset, the reopen rule, the read; the error code when asked for
/// (not set when the call stops before reading). The routine names the getter in its messages; by
/// default the list getter of the type.
template <class T>
inline constexpr std::string_view kListGetter = std::is_same_v<T, std::int32_t> ? "KRFget_par_i1"
                                                : std::is_same_v<T, float>      ? "KRFget_par_r1"
                                                                                : "KRFget_par_d1";
template <class T>
void KRFget_par(KRTraw_file& raw, std::string_view item, Vec<T> values, KRTstatus& status,
                std::int32_t* error = nullptr, std::string_view routine = kListGetter<T>) {
  const std::string name = detail::upper_item(item);
  for (Index i = 0; i < values.size(); ++i) values[i] = raw_preset<T>();
  RawSession session(raw, routine, status);
  if (!session.ok()) return;
  const std::int32_t code = session.get<T>(name, values);
  if (error != nullptr) *error = code;
}

/// The getter of texts: each preset "undefined"; with `blank_before_read` (lists) blanked after a
/// successful reopen, so that texts the reader does not fill end blank.
template <std::size_t N>
void KRFget_par_texts(KRTraw_file& raw, std::string_view item, std::span<FixedText<N>> texts, bool blank_before_read,
                      KRTstatus& status, std::int32_t* error, std::string_view routine) {
  const std::string name = detail::upper_item(item);
  for (FixedText<N>& t : texts) t = kUndefinedText;
  RawSession session(raw, routine, status);
  if (!session.ok()) return;
  if (blank_before_read)
    for (FixedText<N>& t : texts) t = FixedText<N>();
  const std::int32_t code = session.get_texts<N>(name, texts, blank_before_read);
  if (error != nullptr) *error = code;
}

// The shapes, under the names callers use.

inline void KRFget_par_i0(KRTraw_file& r, std::string_view item, std::int32_t& v, KRTstatus& s, std::int32_t* e = nullptr) {
  KRFget_par<std::int32_t>(r, item, Vec<std::int32_t>(&v, 1), s, e, "KRFget_par_i0");
}
inline void KRFget_par_i1(KRTraw_file& r, std::string_view item, Vec<std::int32_t> v, KRTstatus& s, std::int32_t* e = nullptr) {
  KRFget_par<std::int32_t>(r, item, v, s, e, "KRFget_par_i1");
}
/// The matrix filled in column order.
inline void KRFget_par_i2(KRTraw_file& r, std::string_view item, Grid<std::int32_t, 2> v, KRTstatus& s,
                          std::int32_t* e = nullptr) {
  KRFget_par<std::int32_t>(r, item, v.vec(), s, e, "KRFget_par_i2");
}
inline void KRFget_par_r0(KRTraw_file& r, std::string_view item, float& v, KRTstatus& s, std::int32_t* e = nullptr) {
  KRFget_par<float>(r, item, Vec<float>(&v, 1), s, e, "KRFget_par_r0");
}
inline void KRFget_par_r1(KRTraw_file& r, std::string_view item, Vec<float> v, KRTstatus& s, std::int32_t* e = nullptr) {
  KRFget_par<float>(r, item, v, s, e, "KRFget_par_r1");
}
inline void KRFget_par_r2(KRTraw_file& r, std::string_view item, Grid<float, 2> v, KRTstatus& s, std::int32_t* e = nullptr) {
  KRFget_par<float>(r, item, v.vec(), s, e, "KRFget_par_r2");
}
/// Read in single precision and widened (never recomputed in double precision).
inline void KRFget_par_d0(KRTraw_file& r, std::string_view item, double& v, KRTstatus& s, std::int32_t* e = nullptr) {
  KRFget_par<double>(r, item, Vec<double>(&v, 1), s, e, "KRFget_par_d0");
}
inline void KRFget_par_d1(KRTraw_file& r, std::string_view item, Vec<double> v, KRTstatus& s, std::int32_t* e = nullptr) {
  KRFget_par<double>(r, item, v, s, e, "KRFget_par_d1");
}
inline void KRFget_par_d2(KRTraw_file& r, std::string_view item, Grid<double, 2> v, KRTstatus& s, std::int32_t* e = nullptr) {
  KRFget_par<double>(r, item, v.vec(), s, e, "KRFget_par_d2");
}
/// One text: "undefined" when nothing is read.
template <std::size_t N>
void KRFget_par_c0(KRTraw_file& r, std::string_view item, FixedText<N>& text, KRTstatus& s, std::int32_t* e = nullptr) {
  KRFget_par_texts<N>(r, item, std::span<FixedText<N>>(&text, 1), false, s, e, "KRFget_par_c0");
}
/// A list of texts: "undefined" when the reopen fails, blank where the reader writes nothing.
template <std::size_t N>
void KRFget_par_c1(KRTraw_file& r, std::string_view item, std::span<FixedText<N>> texts, KRTstatus& s,
                   std::int32_t* e = nullptr) {
  KRFget_par_texts<N>(r, item, texts, true, s, e, "KRFget_par_c1");
}

/// The counts of one spectrum (numbered over all periods) into the array, preset 0; NTC1 + 1 values
/// are read, so the array must hold at least as many.
void KRFget_data_i1(KRTraw_file& raw, std::int32_t first, Vec<std::int32_t> counts, KRTstatus& status);
/// The counts of the listed spectra into the columns of the matrix (channels by list entries),
/// preset 0; min(list length, columns) columns are read.
void KRFget_data_i2(KRTraw_file& raw, std::span<const std::int32_t> list, Grid<std::int32_t, 2> counts,
                    KRTstatus& status);

/// The run of consecutive numbers from `position` (1-based) of the list: its first number, its
/// length, and the position after it.
void KRFnext_spectrum_run(std::span<const std::int32_t> list, std::int32_t& first, std::int32_t& length,
                          std::int32_t& position);

}  // namespace vx
