// The chunk plan of a data population: the workspaces per chunk halved until the spectra of every
// chunk fit the memory limit. Nothing is read.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "runfile/data_chunks.hpp"
#include "runfile/data_population.hpp"

namespace vx {

namespace {

using namespace data_chunks;

/// Floor division by a positive divisor: a byte count exceeds limit exactly when the spectra
/// exceed floor(limit / bytes per spectrum), with no product that could overflow.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  const std::int64_t q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

}  // namespace

std::optional<ChunkPlan> KRFplan_chunks_data(std::span<const std::int32_t> total_spec, std::int32_t ntc1,
                                             ChunkPair chunk, KRTstatus& status) {
  const auto nws = static_cast<std::int64_t>(total_spec.size());
  if (nws == 0) {
    refuse(status, kNoWorkspacesToRead, kPopulate);
    return std::nullopt;
  }
  const auto all = static_cast<std::int32_t>(nws);
  if (chunk[0] < 1) return ChunkPlan{all, 1, all};
  if (ntc1 < 1) {
    refuse(status, "the raw files hold no time channels: no chunk can be sized for the memory limit", kPopulate);
    return std::nullopt;
  }
  // Byte counts and the limit in 64 bits: limits of 2048 MB and more and chunks above 2 GB fit.
  const std::int64_t limit = std::int64_t{chunk[1]} * 1048576;
  const std::int64_t per_spectrum = std::int64_t{ntc1} * 16;
  const std::int64_t most = floor_div(limit, per_spectrum);  // spectra that fit
  std::vector<std::int64_t> before(total_spec.size() + 1, 0);
  for (std::size_t w = 0; w < total_spec.size(); ++w) before[w + 1] = before[w] + total_spec[w];
  std::int64_t size = chunk[0], failed_spectra = 0;
  while (size >= 1) {
    const std::int64_t count = (nws + size - 1) / size;
    const std::int64_t last = nws % size == 0 ? size : nws % size;
    bool fits = true;
    for (std::int64_t k = 0; k < count && fits; ++k) {
      const std::int64_t spectra = before[static_cast<std::size_t>(std::min(nws, (k + 1) * size))] -
                                   before[static_cast<std::size_t>(k * size)];
      if (spectra > most) {
        failed_spectra = spectra;
        fits = false;
      }
    }
    if (fits)
      return ChunkPlan{static_cast<std::int32_t>(size), static_cast<std::int32_t>(count),
                       static_cast<std::int32_t>(last)};
    size /= 2;
  }
  add_error(status,
            "too many spectra:" + std::to_string(failed_spectra) +
                ", for pre-defined memory limit, maximum possible per chunk: " + std::to_string(limit / per_spectrum) +
                " (KRFpopulate_data)",
            kFacClass, 2);
  return std::nullopt;
}

}  // namespace vx
