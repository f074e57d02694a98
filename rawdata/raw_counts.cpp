// Spectrum counts of the current raw file: plain data sections with or without a compression
// header, and byte-delta streams expanded spectrum by spectrum.
#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "rawdata/raw_reader.hpp"
#include "rawdata/raw_reader_detail.hpp"

namespace vx {

// Status is odd when values were delivered (1, or 3 when flagged) and even on failure: 2 for no
// bytes or a first below 1, 4 for too few bytes, 6 for a stream that ends early. Values stored
// before a 6 stay in place.
std::int32_t EXPAND_BYTE_DELTAS(std::span<const std::uint8_t> bytes, std::int32_t first,
                                std::span<std::int32_t> values) {
  const auto n = static_cast<std::int64_t>(bytes.size());
  const auto m = static_cast<std::int64_t>(values.size());
  const std::int64_t k = first;
  std::int32_t status = 1;
  if (n <= 0 || k < 1) {
    status = 2;
  } else if (n < m + k - 1) {
    // A value takes at least one byte, so fewer bytes than the last value's number cannot hold it;
    // nothing is written then.
    status = 4;
  } else {
    std::uint32_t running = 0;  // wraps as the 32-bit running value does
    std::int64_t position = 0;
    // Values before the first one wanted are decoded too, since each delta builds on the running
    // value.
    for (std::int64_t i = 1; i <= k + m - 1; ++i) {
      if (position >= n) {
        status = 6;
        break;
      }
      const auto byte = static_cast<std::int8_t>(bytes[static_cast<std::size_t>(position++)]);
      // The byte -128 is a marker, not a delta: the next four bytes replace the running value.
      // Bytes 05 FF 80 E8 03 00 00 give 5, 4 and 1000 on a little-endian host.
      if (byte == -128) {
        if (position + 4 > n) {
          status = 6;
          break;
        }
        std::memcpy(&running, bytes.data() + position, 4);
        position += 4;
      } else {
        running += static_cast<std::uint32_t>(static_cast<std::int32_t>(byte));
      }
      if (i >= k) values[static_cast<std::size_t>(i - k)] = static_cast<std::int32_t>(running);
    }
  }
  // More than five bytes a value: still delivered, but flagged. A failure stays a failure.
  if (status == 1 && m < n / 5) status = 3;
  return status;
}

void GETDAT(std::string_view file_name, std::int32_t first, std::int32_t count, std::span<std::int32_t> buffer,
            std::int32_t& error) {
  using namespace raw;
  REFRESH_LIVE_HEADER();
  error = kRawOk;
  // This code does not stop the read; it stays as the result unless a later failure overwrites it.
  if (runid_00000(file_name)) error = kRawRunid00000;
  if (!is_current(file_name)) {
    report_access_refused(kTagCounts, file_name);
    error = kRawNotCurrent;
    return;
  }
  const RawHeaderState& h = reader().header;
  const std::int64_t per_spectrum = channels(h);
  if (static_cast<std::int64_t>(buffer.size()) < per_spectrum * count) {
    REPORT_GET_ERROR(kTagCounts, msg::kBufferSmall);
    error = kRawReadFailed;
    return;
  }
  const std::int64_t last = all_spectra(h) - 1;
  // A negative count passes the room test above, so it is refused here; the sum is 64-bit so that
  // it cannot wrap.
  if (count < 0 || first < 0 || first > last || std::int64_t{first} + count - 1 > last) {
    error = kRawReadFailed;
    return;
  }
  if (count == 0) return;

  const std::int64_t A = data_address(h);
  const std::int64_t words = per_spectrum * count;
  auto plain = [&](std::int64_t start) {
    if (read_words(start + per_spectrum * first, words, buffer.data()) != words) {
      report_read_error(kTagCounts, file_name);
      error = kRawReadFailed;
    }
  };
  // Older versions return here, before the compression header is consulted.
  if (version(h, 8) < 2 || IS_DAE_NAME(file_name)) return plain(A + 1);
  if (h.dhdr[0] == 0 || IS_CRPT_NAME(file_name)) return plain(A + h.dhdr[2]);
  if (h.dhdr[0] != 1) {
    error = kRawBadCompression;
    return;
  }

  std::vector<std::int32_t> stream;  // grows to the longest stream asked for
  for (std::int64_t s = first; s < std::int64_t{first} + count; ++s) {
    std::int32_t descriptor[2] = {};
    // Each spectrum has a two-word descriptor, length in words then offset from A; that of
    // spectrum 3 starts 6 words into the table.
    if (read_words(A + h.dhdr[2] + 2 * s, 2, descriptor) != 2) {
      report_read_error(kTagCounts, file_name);
      error = kRawReadFailed;
      return;
    }
    const std::int64_t length = descriptor[0];
    const std::int64_t start = A + descriptor[1];
    // Checked before the length sizes the vector or the cast to an unsigned size.
    if (length < 0 || descriptor[1] < 0 || !inside_file(start, length)) {
      error = kRawExpandFailed;
      return;
    }
    if (static_cast<std::int64_t>(stream.size()) < length) stream.resize(static_cast<std::size_t>(length));
    if (read_words(start, length, stream.data()) != length) {
      report_read_error(kTagCounts, file_name);
      error = kRawReadFailed;
      return;
    }
    // Bounded by this length, because the vector may still hold the tail of a longer earlier
    // stream.
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(stream.data()),
                                              static_cast<std::size_t>(length) * 4);
    const std::int32_t status = EXPAND_BYTE_DELTAS(
        bytes, 1, buffer.subspan(static_cast<std::size_t>((s - first) * per_spectrum), static_cast<std::size_t>(per_spectrum)));
    // Spectra already expanded remain in the buffer.
    if (status % 2 == 0) {
      error = kRawExpandFailed;
      return;
    }
  }
}

}  // namespace vx
