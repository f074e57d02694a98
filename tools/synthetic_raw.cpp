// The writer of synthetic raw data files: the description is first completed (every table at its
// size), then laid out section after section and written as words.
#include "tools/synthetic_raw.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <tuple>

namespace vx::synthetic {

// Turns a description of a run into the 32-bit words of a raw file. A description comes from the
// caller, from a named variant, or from a simulated instrument run that draws Poisson counts
// around computed arrival-time profiles. Both the address query and the word writer first complete
// a copy of the description and then run the same layout step, so their addresses agree. Addresses
// count words from 1 and the writer converts them to indexes. The section sizes, the layout and
// the writer each encode the same section formats, so a change to one of them has to be carried
// into the others.
static_assert(std::endian::native == std::endian::little, "the file's words are written as the host holds them");

namespace {

// Fills whatever the sections leave unwritten between them, so a reader that strays into a gap
// meets a conspicuous value instead of a plausible zero.
constexpr std::int32_t kGapWord = 0x5A5A5A5A;

// A negative count becomes 0 here, because a direct cast to an unsigned size would turn it into a
// huge one.
std::size_t size_of(std::int32_t count) { return count > 0 ? static_cast<std::size_t>(count) : 0; }

std::int32_t as_word(std::uint32_t bits) { return std::bit_cast<std::int32_t>(bits); }

// An empty table takes its pattern; a given one is cut or padded with zeros.
template <class T, class Pattern>
void complete(std::vector<T>& table, std::size_t size, Pattern pattern) {
  // Emptiness is the sole sign that a table was not given, so a caller cannot ask for zeros by
  // passing an empty table; one explicit zero is enough, since the rest is padded.
  if (table.empty()) {
    table.reserve(size);
    for (std::size_t i = 0; i < size; ++i) table.push_back(pattern(i));
  } else {
    table.resize(size, T{});
  }
}

// The position counts from 1, as the file's word tables do, and words that would run past the end
// of the block are dropped, so a block never grows here.
void overlay(std::vector<std::int32_t>& block, std::size_t word, std::span<const std::int32_t> words) {
  for (std::size_t i = 0; i < words.size() && word - 1 + i < block.size(); ++i) block[word - 1 + i] = words[i];
}

void overlay_text(std::vector<std::int32_t>& block, std::size_t word, std::string_view text, std::size_t words) {
  const auto packed = text_words(text, words);
  overlay(block, word, packed);
}

std::size_t instrument_size(const SyntheticRaw& r) {
  // With a run section of version 1 the section's size counts one table more; it is written, as zeros,
  // so that the whole section lies inside the file.
  const std::size_t tables = size_of(r.nuse) + 5 + (r.ver2 == 1 ? 1 : 0);
  // The 70 fixed words are followed by two monitor tables, then by five detector tables and the
  // user tables. With 2 monitors, 10 detectors, 3 user tables and a run section of version 2 this
  // gives 70 + 4 + 8 * 10 = 154.
  return 70 + 2 * size_of(r.nmon) + tables * size_of(r.ndet);
}
// The fixed part is the version word, the parameter block of 32 or 64 words and the block count,
// hence 34 or 66; the blocks of 24 or 32 words follow directly.
std::size_t se_size(const SyntheticRaw& r) {
  return r.ver4 == 1 ? 34 + 24 * size_of(r.nsep) : 66 + 32 * size_of(r.nsep);
}
// The version word and 64 parameters make 65; versions other than 1 add two detector tables to the
// three common ones.
std::size_t dae_size(const SyntheticRaw& r) { return 65 + (r.ver5 == 1 ? 3 : 5) * size_of(r.ndet); }
// The boundaries start 288 words into the section and number one more than the channels, which
// gives 289 plus the channel count.
std::size_t tcb_size(const SyntheticRaw& r) { return 289 + size_of(r.ntc1); }

bool compressed(const SyntheticRaw& r) { return r.ver8 >= 2 && r.compression == 1; }

std::size_t note_words(const SyntheticRaw& r, const std::string& note) {
  if (r.ver9 != 2) return 20;
  // The length is made signed so that an empty note gives (0 - 1) / 4 = 0 and still takes one text
  // word after its length word, where unsigned arithmetic would wrap. A note of 5 characters takes
  // 1 + 2 = 3 words.
  const auto k = static_cast<std::int64_t>(note.size());
  return 1 + static_cast<std::size_t>((k - 1) / 4 + 1);  // a length word, then the text
}

std::size_t log_size(const SyntheticRaw& r) {
  std::size_t n = 2;
  for (const auto& note : r.notes) n += note_words(r, note);
  return n;
}

// The stream of every spectrum, in words.
std::vector<std::vector<std::int32_t>> streams_of(const SyntheticRaw& r) {
  // Expects a completed description: the counts must hold a full row of channels, channel 0
  // included, for each spectrum, or the slices below would run past their end.
  const std::size_t per = size_of(r.ntc1) + 1;
  std::vector<std::vector<std::int32_t>> streams(size_of(spectra(r)));
  for (std::size_t s = 0; s < streams.size(); ++s) {
    const auto bytes = byte_deltas(std::span(r.counts).subspan(s * per, per));
    auto& words = streams[s];
    // Each stream starts on a word boundary, so its byte count is rounded up and the spare bytes
    // stay 0. Five bytes take two words, the last three bytes being padding.
    words.assign((bytes.size() + 3) / 4, 0);
    for (std::size_t b = 0; b < bytes.size(); ++b) {
      auto w = static_cast<std::uint32_t>(words[b / 4]);
      // The first byte of a group of four goes into the lowest bits, which a little-endian host
      // writes to the file first, so the bytes keep their order on disk.
      w |= static_cast<std::uint32_t>(bytes[b]) << (8 * (b % 4));
      words[b / 4] = as_word(w);
    }
  }
  return streams;
}

void check_description(const SyntheticRaw& r) {
  for (std::int32_t n : {r.ndet, r.nmon, r.nuse, r.nsep, r.nper, r.nsp1, r.ntc1, r.ulen, r.status_words,
                         r.section_gap}) {
    if (n < 0) throw std::invalid_argument("synthetic raw file: a negative count");
  }
  // The version word sits at A and the 32 header words at A + 1 to A + 32, so A + 33 is the first
  // place free for data. The test also covers uncompressed data, since the same header is written
  // for it.
  if (r.ver8 >= 2 && r.data_offset < 33) {
    throw std::invalid_argument("synthetic raw file: the counts would overlap the compression header");
  }
}

// The layout and, when wanted, the words.
RawAddresses lay_out(const SyntheticRaw& r, const std::vector<std::vector<std::int32_t>>* streams) {
  // The stream lengths matter for compressed data alone, because they decide where the data
  // section ends and the log begins. Without them a compressed layout would come out too short.
  check_description(r);
  RawAddresses a;
  const auto gap = static_cast<std::int64_t>(r.section_gap);
  // The running address is 64-bit so that the size test at the end sees the true total. The status
  // words begin at word 32, and the first section follows them without a gap.
  std::int64_t next = 32 + static_cast<std::int64_t>(r.status_words);
  auto place = [&](std::int32_t& address, std::size_t size, std::int64_t after) {
    address = static_cast<std::int32_t>(next);
    next += static_cast<std::int64_t>(size) + after;
  };
  place(a.R, 94, gap);
  place(a.I, instrument_size(r), gap);
  // The spectrum table lies inside the instrument section, after the two monitor tables, so it
  // gets an address but no space of its own.
  a.P = a.I + 70 + 2 * r.nmon;
  place(a.S, se_size(r), gap);
  place(a.D, dae_size(r), gap);
  place(a.T, tcb_size(r), gap);
  if (r.ver1 != 1) place(a.U, 2 + size_of(r.ulen), 0);  // ULEN is A - U - 2: no gap
  const auto total = static_cast<std::int64_t>(count_words(r));
  // This length is measured from the version word at A, so it includes that word and any header.
  // For uncompressed data of version 2 the offset already covers both, and adding 1 would leave a
  // stray word.
  std::int64_t data = 0;
  if (r.ver8 < 2) {
    data = 1 + total;
  } else if (!compressed(r)) {
    data = r.data_offset + total;
  } else {
    data = r.data_offset + 2 * static_cast<std::int64_t>(spectra(r));
    if (streams) {
      for (const auto& s : *streams) data += static_cast<std::int64_t>(s.size());
    }
  }
  a.A = static_cast<std::int32_t>(next);
  if (r.ver8 < 2) {
    a.counts = a.A + 1;
  } else if (!compressed(r)) {
    a.counts = a.A + r.data_offset;
  } else {
    // The counts address is left unset in this branch; raw_words takes a counts address of 0 as
    // the sign to write descriptors and streams instead.
    a.descriptors = a.A + r.data_offset;
    a.streams = a.descriptors + 2 * spectra(r);
  }
  next += data;
  // The gap before the log is added only when there is a log, so a file without one ends with its
  // data section.
  if (r.has_log) {
    next += gap;
    a.L = static_cast<std::int32_t>(next);
    next += static_cast<std::int64_t>(log_size(r));
  }
  if (next > INT32_MAX / 2) throw std::invalid_argument("synthetic raw file: too large");
  // The end address is one past the last word used; as addresses start at 1, subtracting 1 gives
  // the number of words.
  a.end = static_cast<std::int32_t>(next);
  a.words = a.end - 1;
  return a;
}

}  // namespace

std::optional<RunKind> run_kind(std::string_view name) {
  // The position of a name in the table is cast straight to the enumeration, so the names must
  // stay in the order of the enumerators.
  for (std::size_t k = 0; k < std::size(kRunKindNames); ++k)
    if (name == kRunKindNames[k]) return static_cast<RunKind>(k);
  return std::nullopt;
}

std::optional<SyntheticRaw> named_variant(std::string_view name) {
  // The v2 names keep the default section versions and change just the data section: v2h has the
  // headerless data form of version 1, v2 and v2c have the form with a header, and v2c is
  // compressed. An unknown name gives no description.
  SyntheticRaw r;
  if (name == "v1" || name == "v1c") {
    r.ver1 = r.ver2 = r.ver3 = r.ver4 = r.ver5 = 1;
    r.ver9 = 1;
    r.ver8 = name == "v1" ? 1 : 2;
    r.compression = name == "v1c" ? 1 : 0;
    return r;
  }
  if (name == "v2" || name == "v2c" || name == "v2h") {
    r.ver8 = name == "v2h" ? 1 : 2;
    r.compression = name == "v2c" ? 1 : 0;
    return r;
  }
  return std::nullopt;
}

namespace {

/// The finaliser of splitmix64: a well-mixed word from any word.
std::uint64_t mix64(std::uint64_t z) {
  // Each of the three steps can be undone, so different inputs cannot meet in one output. The
  // unsigned multiplications are meant to wrap.
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

/// Counts drawn from one stream per spectrum and period: a small, fast generator, so that a file
/// of 20 000 spectra of 2000 channels is written in a moment.
class Draws {
 public:
  // Streams of neighbouring spectra start far apart.
  Draws(std::uint64_t seed, std::uint64_t stream)
      : state_(mix64(mix64(seed) ^ mix64(stream + 0x632BE59BD9B4E019ull))) {}
  /// Uniform on (0, 1).
  double uniform() { return (static_cast<double>(next() >> 11) + 0.5) * 0x1.0p-53; }
  /// Poisson with mean lambda: by inversion while the mean is small, else its normal limit.
  std::int32_t poisson(double lambda, double exp_minus_lambda) {
    // Inversion walks up the cumulative probabilities until they pass a uniform draw. With mean 1
    // and a draw of 0.8 the sums are 0.368, 0.736 and 0.920, so the result is 2. The caller
    // supplies exp(-lambda) because computing it for every draw would be slow.
    if (lambda < 30) {
      const double u = uniform();
      double p = exp_minus_lambda, cumulative = p;
      std::int32_t k = 0;
      // Rounding can leave the sum a little below 1 for good, so the limit on k ends the walk when
      // the draw lies above it.
      while (u > cumulative && k < 1000) {
        ++k;
        p *= lambda / k;
        cumulative += p;
      }
      return k;
    }
    // This is the Box-Muller transform. It relies on uniform() not returning 0, whose logarithm
    // would be infinite; the half step added there ensures that.
    const double z = std::sqrt(-2 * std::log(uniform())) * std::cos(6.283185307179586 * uniform());
    return static_cast<std::int32_t>(std::max(0.0, std::nearbyint(lambda + std::sqrt(lambda) * z)));
  }

 private:
  std::uint64_t next() {  // splitmix64
    return mix64(state_ += 0x9E3779B97F4A7C15ull);
  }
  std::uint64_t state_;
};

/// The mean counts of every channel of a spectrum, with their exponentials for the draws.
struct Profile {
  std::vector<double> lambda, exp_minus;
};

void check_run(const InstrumentRun& run) {
  // The sum is taken in 64 bits because two large 32-bit counts could overflow; instrument_run
  // adds them in 32 bits once this check has passed.
  const std::int64_t n = std::int64_t{run.monitors} + run.detectors;
  if (run.monitors < 0 || run.detectors < 0 || n < 1 || run.channels < 1 || run.periods < 1)
    throw std::invalid_argument("instrument run: needs a spectrum, a channel and a period");
  // Every word of the file has a 32-bit address.
  if ((n + 1) * run.periods * (std::int64_t{run.channels} + 1) > INT32_MAX / 2)
    throw std::invalid_argument("instrument run: spectra, channels and periods too many for a raw file");
  // The conditions are written as negated comparisons so that NaN, which fails every ordering, is
  // refused along with zero and negative values.
  if (!(run.ei > 0) || !(run.L1 > 0) || !std::isfinite(run.ei) || !std::isfinite(run.L1))
    throw std::invalid_argument("instrument run: L1 and ei must be positive");
  if (!(run.width > 0) || !(run.background >= 0) || !(run.monitor_height >= 0) || !(run.detector_height >= 0) ||
      !(run.hot_factor >= 0) || !std::isfinite(run.width + run.background + run.monitor_height +
                                               run.detector_height + run.hot_factor))
    throw std::invalid_argument("instrument run: width positive, background, heights and hot factor not negative");
  // A negative energy transfer is accepted, meaning a neutron that gains energy; a transfer at or
  // above the incident energy also passes here and is dropped later by mean_counts.
  for (const auto& [transfer, height] : run.sample_lines) {
    if (!std::isfinite(transfer) || !(height >= 0) || !std::isfinite(height))
      throw std::invalid_argument("instrument run: sample lines need a finite energy transfer and height");
  }
  // Spectra are numbered from 1 with the monitors first, so 3 monitors and 10 detectors make 4 to
  // 13 the numbers that may be dead or hot.
  const std::string detectors = std::to_string(run.monitors + 1) + " to " + std::to_string(n);
  for (const auto* list : {&run.dead, &run.hot}) {
    for (const std::int32_t s : *list) {
      if (s <= run.monitors || s > n)
        throw std::invalid_argument("instrument run: " + std::string(list == &run.dead ? "dead" : "hot") +
                                    " spectrum " + std::to_string(s) + " is not a detector spectrum (" + detectors +
                                    ")");
    }
  }
  for (const std::int32_t s : run.hot) {
    if (std::find(run.dead.begin(), run.dead.end(), s) != run.dead.end())
      throw std::invalid_argument("instrument run: spectrum " + std::to_string(s) + " cannot be both dead and hot");
  }
}

enum class Role : std::uint8_t { monitor, dead, hot, detector };

// The index counts from 0 while the dead and hot lists hold spectrum numbers from 1. The order of
// the tests settles the role, which is why check_run refuses a spectrum that is in both lists.
Role role_of(const InstrumentRun& run, std::size_t i) {
  const auto s = static_cast<std::int32_t>(i + 1);
  const auto in = [s](const std::vector<std::int32_t>& l) { return std::find(l.begin(), l.end(), s) != l.end(); };
  return static_cast<std::int64_t>(i) < run.monitors ? Role::monitor
         : in(run.dead)                              ? Role::dead
         : in(run.hot)                               ? Role::hot
                                                     : Role::detector;
}

/// The mean counts per channel of a spectrum at the channel centres (us).
std::vector<double> mean_counts(const InstrumentRun& run, Role role, double L2, double delay,
                                std::span<const double> centres) {
  std::vector<double> lambda(centres.size(), 0.0);
  // A dead spectrum has a mean of 0 in every channel, without even the background, so its draws
  // all give 0.
  if (role == Role::dead) return lambda;
  const bool monitor = role == Role::monitor;
  const double scale = role == Role::hot ? run.hot_factor : 1.0;
  // A white-beam detector is flat at its height, and the background is not added. Monitors go on
  // to the elastic line even in such a run.
  if (!monitor && run.kind == RunKind::whitebeam) {
    std::fill(lambda.begin(), lambda.end(), scale * run.detector_height);
    return lambda;
  }
  // Lines of (arrival time, width, height); a monitor and a vanadium have the elastic line alone.
  std::vector<std::array<double, 3>> lines;
  const double elastic = flight_time(run.L1, L2, run.ei);
  if (monitor || run.kind == RunKind::vanadium) {
    // The width is a fraction of the flight time, so later lines are broader; the electronic delay
    // moves the centre but does not widen the line.
    lines.push_back({elastic + delay, run.width * elastic, monitor ? run.monitor_height : run.detector_height});
  } else {
    for (const auto& [transfer, height] : run.sample_lines) {
      // A neutron cannot lose all its energy or more and still arrive, and the square root below
      // needs a positive final energy. If every line is dropped, the background remains.
      if (!(transfer < run.ei)) continue;
      const double t = kMicrosecondsPerMetre * (run.L1 / std::sqrt(run.ei) + L2 / std::sqrt(run.ei - transfer));
      lines.push_back({t + delay, run.width * t, height * run.detector_height});
    }
  }
  for (std::size_t c = 0; c < centres.size(); ++c) {
    double sum = run.background;
    for (const auto& [at, sigma, height] : lines) {
      const double z = (centres[c] - at) / sigma;
      // Beyond 12 standard deviations the factor is below exp(-72), far too small to matter, so
      // the exponential is not evaluated.
      if (std::fabs(z) < 12) sum += height * std::exp(-0.5 * z * z);
    }
    // The hot factor multiplies the background as well as the lines.
    lambda[c] = scale * sum;
  }
  return lambda;
}

}  // namespace

// A negative L2 places a monitor before the sample, so the sum is its distance from the moderator.
// Energy is unchanged along the whole path, which makes this the elastic time.
double flight_time(double L1, double L2, double ei) { return kMicrosecondsPerMetre * (L1 + L2) / std::sqrt(ei); }

std::vector<double> run_L2(const InstrumentRun& run) {
  const auto m = static_cast<std::size_t>(std::max(run.monitors, 0));
  const auto d = static_cast<std::size_t>(std::max(run.detectors, 0));
  std::vector<double> L2;
  L2.reserve(m + d);
  // Default monitors spread from 1.5 m before the sample towards the moderator. For L1 = 10 and
  // three monitors the span is 3, giving L2 = -1.5, -3 and -4.5; for L1 = 4 it shrinks to 1.5,
  // which keeps the last one 1 m after the moderator.
  const double span = std::clamp(run.L1 - 2.5, 0.0, 3.0);
  for (std::size_t k = 0; k < m; ++k) {
    const double spread = m > 1 ? span * static_cast<double>(k) / static_cast<double>(m - 1) : 0.0;
    // Given paths are taken by position, so a short list fixes the first monitors and leaves the
    // others at the places they would have had anyway.
    L2.push_back(k < run.monitor_L2.size() ? run.monitor_L2[k] : -(1.5 + spread));
  }
  for (std::size_t k = 0; k < d; ++k) L2.push_back(k < run.detector_L2.size() ? run.detector_L2[k] : 4.0);
  return L2;
}

std::vector<float> run_delays(const InstrumentRun& run) {
  std::vector<float> delays(static_cast<std::size_t>(std::max(run.monitors, 0) + std::max(run.detectors, 0)));
  // The delays repeat as 0, 0.25, 0.5 and 0.75, which single precision holds exactly. Repeating
  // keeps the number of distinct profiles in instrument_run small.
  for (std::size_t i = 0; i < delays.size(); ++i) delays[i] = 0.25f * static_cast<float>(i % 4);
  return delays;
}

TimeChannels time_channels(const InstrumentRun& run) {
  // Elastic arrival times as the detector tables give them (single-precision paths and delays).
  const std::vector<double> L2 = run_L2(run);
  const std::vector<float> delays = run_delays(run);
  if (L2.empty()) throw std::invalid_argument("instrument run: needs a spectrum, a channel and a period");
  std::vector<double> arrival(L2.size());
  for (std::size_t i = 0; i < L2.size(); ++i) {
    // The path goes through single precision because the file stores it so; the times then match
    // those that the profiles are computed from.
    const double t = flight_time(run.L1, static_cast<double>(static_cast<float>(L2[i])), run.ei);
    if (!(t > 0)) throw std::invalid_argument("instrument run: a spectrum at or before the moderator");
    arrival[i] = t + static_cast<double>(delays[i]);
  }
  // The range comes from elastic arrivals alone, so an inelastic line of a sample can fall partly
  // or wholly outside the channels.
  const double lo = kEarliestFactor * *std::min_element(arrival.begin(), arrival.end());
  const double hi = kLatestFactor * *std::max_element(arrival.begin(), arrival.end());
  // Times become whole units of 1/32 us. From 100 to 1100 us in 300 channels the start is 3200 and
  // the step is 32000 / 300 rounded up to 107, so the last boundary is 35300, or 1103.125 us. A
  // step of at least 1 keeps the boundaries increasing.
  const auto first = static_cast<std::int64_t>(std::floor(lo * 32));
  const auto step =
      std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil((hi - lo) * 32 / run.channels)));
  if (first + step * run.channels > INT32_MAX) throw std::invalid_argument("instrument run: times too long");
  return {first, step};
}

SyntheticRaw instrument_run(const InstrumentRun& run) {
  // Everything below relies on this check, from the 32-bit sum of the counts to the sizes of the
  // tables.
  check_run(run);
  const std::int32_t n = run.monitors + run.detectors;
  const auto nd = static_cast<std::size_t>(n);
  const std::vector<double> L2 = run_L2(run);
  const std::vector<float> delays = run_delays(run);

  SyntheticRaw r;
  r.run = run.run;
  char id[16];
  // Three letters and five digits fill the two words of the file's run identifier; run 123456
  // becomes SYN23456.
  std::snprintf(id, sizeof id, "SYN%05d", run.run % 100000);
  r.run_id = id;
  r.title = "Synthetic instrument run";
  r.run_title = "Synthetic instrument run: " + std::to_string(run.monitors) + " monitors, " +
                std::to_string(run.detectors) + " detectors";
  r.ndet = n;
  r.nmon = run.monitors;
  r.nsp1 = n;
  r.nper = run.periods;
  r.ntc1 = run.channels;
  r.nuse = 11;  // the detector builders read UT01 (phi) and UT11 (dead time)
  r.ut.assign(11, std::vector<float>(nd, 0.0f));
  r.mdet.resize(static_cast<std::size_t>(run.monitors));
  for (std::size_t k = 0; k < r.mdet.size(); ++k) r.mdet[k] = static_cast<std::int32_t>(k + 1);
  r.spec.resize(nd);
  r.udet.resize(nd);
  r.len2.resize(nd);
  r.tthe.resize(nd);
  r.code.assign(nd, 1);
  r.delt = delays;
  for (std::size_t i = 0; i < nd; ++i) {
    r.spec[i] = static_cast<std::int32_t>(i + 1);
    r.udet[i] = static_cast<std::int32_t>(i + 1);
    r.len2[i] = static_cast<float>(L2[i]);
    const auto d = static_cast<std::int64_t>(i) - run.monitors;
    // Detectors are spread evenly from 5 to 135, so three of them stand at 5, 70 and 135. The
    // divisor is at least 1, which puts a single detector at 5 instead of dividing by zero.
    r.tthe[i] = d < 0 ? 0.0f
                      : static_cast<float>(5.0 + 130.0 * static_cast<double>(d) / std::max(1, run.detectors - 1));
  }

  // Boundaries in 1/32 us (PRE1 = 1, no DAE offset).
  const auto [first, step] = time_channels(run);
  r.pre1 = 1;
  r.daep.resize(64);
  for (std::size_t i = 0; i < 64; ++i) r.daep[i] = static_cast<std::int32_t>(301 + i);
  // The zero has to be set here, because a given table is kept as it is by filled(), whereas its
  // own pattern would put 8 in this place.
  r.daep[23] = 0;
  r.tcb1.resize(static_cast<std::size_t>(run.channels) + 1);
  for (std::size_t k = 0; k < r.tcb1.size(); ++k)
    r.tcb1[k] = static_cast<std::int32_t>(first + step * static_cast<std::int64_t>(k));

  // One profile for each distinct path, delay and role; detectors mostly share a few. Index 0 of a
  // profile is the spectrum's unused channel 0.
  const auto per = static_cast<std::size_t>(run.channels) + 1;
  std::vector<double> centres(per - 1);
  // Channel c lies between boundaries c - 1 and c; the division by 32 brings its centre back to
  // microseconds.
  for (std::size_t c = 1; c < per; ++c) centres[c - 1] = 0.5 * static_cast<double>(r.tcb1[c - 1] + r.tcb1[c]) / 32;
  std::map<std::tuple<float, float, Role>, Profile> profiles;
  const auto profile_of = [&](std::size_t i) -> const Profile& {
    const Role role = role_of(run, i);
    // The map is searched and filled in one step, and the costly part runs just for a new key.
    // References into a std::map survive later insertions, so the returned one stays good.
    auto [at, fresh] = profiles.try_emplace({r.len2[i], delays[i], role});
    if (fresh) {
      Profile& p = at->second;
      p.lambda.assign(per, 0.0);
      p.exp_minus.assign(per, 1.0);
      const std::vector<double> lambda =
          mean_counts(run, role, static_cast<double>(r.len2[i]), static_cast<double>(delays[i]), centres);
      for (std::size_t c = 1; c < per; ++c) {
        p.lambda[c] = lambda[c - 1];
        p.exp_minus[c] = std::exp(-lambda[c - 1]);
      }
    }
    return at->second;
  };
  // The size depends on the spectrum, period and channel counts set above. Spectrum 0 of each
  // period and channel 0 of each spectrum are not drawn, so they keep this 0.
  r.counts.assign(count_words(r), 0);
  for (std::int32_t period = 0; period < run.periods; ++period) {
    for (std::size_t i = 0; i < nd; ++i) {
      const Profile& p = profile_of(i);
      // Each period has a row for spectrum 0 before the real ones. With 4 spectra, the first one
      // of the second period is row 5 * 1 + 0 + 1 = 6. The row number also selects the random
      // stream, so a spectrum's counts do not depend on the order of the loops.
      const std::size_t spectrum = static_cast<std::size_t>(r.nsp1 + 1) * static_cast<std::size_t>(period) + i + 1;
      Draws draws(run.seed, spectrum);
      std::int32_t* counts = r.counts.data() + spectrum * per;
      for (std::size_t c = 1; c < per; ++c) counts[c] = draws.poisson(p.lambda[c], p.exp_minus[c]);
    }
  }
  return r;
}

std::int32_t spectra(const SyntheticRaw& raw) {
  // Spectrum 0 is counted in every period, so 4 spectra in 2 periods make 10.
  return (std::max(raw.nsp1, 0) + 1) * std::max(raw.nper, 0);
}

std::size_t count_words(const SyntheticRaw& raw) {
  return size_of(spectra(raw)) * (size_of(raw.ntc1) + 1);
}

std::int32_t pattern_count(std::int32_t spectrum, std::int32_t channel) {
  // Mostly small steps, with a jump beyond a signed byte and back every fifth channel.
  const std::int32_t base = (spectrum * 31 + channel * 7) % 23;
  // For spectrum 1, channels 1 to 3 hold 15, 622 and 6. The steps of +607 and -616 do not fit in a
  // byte, so compressed files exercise the long form of byte_deltas as well as the short one.
  return channel % 5 == 2 ? base + 300 * (spectrum % 97 + 1) : base;
}

SyntheticRaw filled(const SyntheticRaw& raw) {
  check_description(raw);
  SyntheticRaw r = raw;
  const std::size_t ndet = size_of(r.ndet), nmon = size_of(r.nmon);
  complete(r.status, size_of(r.status_words), [](std::size_t i) { return static_cast<std::int32_t>(1000 + i); });

  complete(r.rpb, 32, [](std::size_t i) { return static_cast<std::int32_t>(101 + i); });
  // The charges and the end date and time are written over the block even when the caller gave
  // one, so the separate fields take precedence.
  r.rpb[7] = as_word(vax_word(r.good_charge));
  r.rpb[8] = as_word(vax_word(r.total_charge));
  overlay_text(r.rpb, 17, r.end_date, 3);
  overlay_text(r.rpb, 20, r.end_time, 2);

  complete(r.ivpb, 64, [](std::size_t i) { return as_word(vax_word(10.0f + static_cast<float>(i + 1))); });
  complete(r.mdet, nmon, [](std::size_t i) { return static_cast<std::int32_t>(1 + i); });
  complete(r.monp, nmon, [](std::size_t i) { return static_cast<std::int32_t>(11 + i); });
  const std::int32_t nsp1 = r.nsp1;
  // Detectors share the spectra in turn: with 3 spectra the table runs 1, 2, 3, 1 and so on.
  // Without spectra it holds 0, which also avoids a remainder by zero.
  complete(r.spec, ndet,
           [nsp1](std::size_t i) { return nsp1 > 0 ? static_cast<std::int32_t>(1 + i % size_of(nsp1)) : 0; });
  complete(r.delt, ndet, [](std::size_t i) { return 0.5f * static_cast<float>(i); });
  complete(r.timr, ndet, [](std::size_t i) { return static_cast<std::int32_t>(1 + i % 2); });
  complete(r.len2, ndet, [](std::size_t i) { return 2.0f + 0.125f * static_cast<float>(i); });
  complete(r.code, ndet, [](std::size_t i) { return static_cast<std::int32_t>(1 + i); });
  complete(r.tthe, ndet, [](std::size_t i) { return 10.0f + 5.0f * static_cast<float>(i); });
  // The outer table is completed with empty columns first, so that the loop below gives a pattern
  // to each column that is missing or empty and fits the given ones to the detector count.
  complete(r.ut, size_of(r.nuse), [](std::size_t) { return std::vector<float>{}; });
  for (std::size_t n = 0; n < r.ut.size(); ++n) {
    complete(r.ut[n], ndet, [n](std::size_t i) { return 100.0f * static_cast<float>(n + 1) + static_cast<float>(i); });
  }

  complete(r.spb, r.ver4 == 1 ? 32 : 64, [](std::size_t i) { return as_word(vax_word(0.25f * static_cast<float>(i + 1))); });
  overlay_text(r.spb, 20, r.cspb_text, 10);
  const std::size_t block = r.ver4 == 1 ? 24 : 32;
  complete(r.se_blocks, size_of(r.nsep), [](std::size_t) { return std::vector<std::int32_t>{}; });
  for (std::size_t b = 0; b < r.se_blocks.size(); ++b) {
    auto& words = r.se_blocks[b];
    // This must be noted before the block is completed, since afterwards it is no longer empty.
    // Names and units go into patterned blocks alone and leave a caller's block untouched.
    const bool given = !words.empty();
    complete(words, block, [b](std::size_t i) { return as_word(vax_word(100.0f * static_cast<float>(b + 1) + static_cast<float>(i + 1))); });
    if (!given) {
      char name[16], unit[16];
      // The remainders hold both texts at eight characters, exactly two words; the hundredth block
      // is therefore named SENAME00.
      std::snprintf(name, sizeof name, "SENAME%02zu", (b + 1) % 100);
      std::snprintf(unit, sizeof unit, "UNITS%03zu", (b + 1) % 1000);
      overlay_text(words, 1, name, 2);
      overlay_text(words, 5, unit, 2);
    }
  }

  complete(r.daep, 64, [](std::size_t i) { return static_cast<std::int32_t>(i == 23 ? 8 : 301 + i); });
  complete(r.crat, ndet, [](std::size_t i) { return static_cast<std::int32_t>(1 + i / 64); });
  complete(r.modn, ndet, [](std::size_t i) { return static_cast<std::int32_t>(1 + i / 8); });
  complete(r.mpos, ndet, [](std::size_t i) { return static_cast<std::int32_t>(i % 8); });
  complete(r.udet, ndet, [](std::size_t i) { return static_cast<std::int32_t>(1001 + i); });

  // At least one period is assumed so that the remainder in the period map has a divisor.
  const std::int32_t nper = std::max(r.nper, 1);
  complete(r.pmap, 256, [nper](std::size_t i) { return static_cast<std::int32_t>(1 + i % size_of(nper)); });
  complete(r.tcm1, 5, [](std::size_t i) { return static_cast<std::int32_t>(1 + i); });
  complete(r.tcp1, 20, [](std::size_t i) { return 1000.0f * static_cast<float>(i + 1); });
  complete(r.tcb1, size_of(r.ntc1) + 1, [](std::size_t i) { return static_cast<std::int32_t>(200 + 10 * i); });

  complete(r.udat, size_of(r.ulen), [](std::size_t i) { return 0.5f * static_cast<float>(i + 1); });

  const std::size_t per = size_of(r.ntc1) + 1;
  complete(r.counts, count_words(r), [per](std::size_t i) {
    return pattern_count(static_cast<std::int32_t>(i / per), static_cast<std::int32_t>(i % per));
  });
  return r;
}

RawAddresses raw_addresses(const SyntheticRaw& raw) {
  const SyntheticRaw r = filled(raw);
  if (!compressed(r)) return lay_out(r, nullptr);
  // The streams are needed even for addresses alone, because their lengths fix the end of the data
  // section and all that follows it.
  const auto streams = streams_of(r);
  return lay_out(r, &streams);
}

std::vector<std::int32_t> raw_words(const SyntheticRaw& raw) {
  const SyntheticRaw r = filled(raw);
  std::vector<std::vector<std::int32_t>> streams;
  if (compressed(r)) streams = streams_of(r);
  const RawAddresses a = lay_out(r, &streams);

  // The file is made of whole records of 128 words, so 129 words take two records. The words after
  // the last one used stay 0.
  const std::size_t records = (static_cast<std::size_t>(a.words) + 127) / 128;
  std::vector<std::int32_t> w(records * 128, 0);
  // Filling starts at word 32, after the header. It must come before the sections are written, or
  // it would overwrite them.
  std::fill(w.begin() + 31, w.begin() + a.words, kGapWord);
  // Word address to index.
  auto at = [&w](std::int64_t address) -> std::int32_t& { return w[static_cast<std::size_t>(address - 1)]; };
  // Nothing here checks the length against the section, so the tables must already have the sizes
  // that the layout assumed, which filled() ensures.
  auto put = [&](std::int64_t address, std::span<const std::int32_t> words) {
    std::copy(words.begin(), words.end(), w.begin() + (address - 1));
  };
  auto put_reals = [&](std::int64_t address, std::span<const float> values) {
    for (std::size_t i = 0; i < values.size(); ++i) at(address + static_cast<std::int64_t>(i)) = as_word(vax_word(values[i]));
  };
  auto put_text = [&](std::int64_t address, std::string_view text, std::size_t words) {
    put(address, text_words(text, words));
  };
  // Clearing a section before writing it turns the places that its version leaves unused into
  // zeros, so the gap pattern shows between sections and not within them.
  auto zero = [&](std::int64_t address, std::size_t words) {
    std::fill_n(w.begin() + (address - 1), words, 0);
  };

  // Header block and section table.
  put_text(1, r.run_id, 2);
  put_text(3, r.user, 5);
  put_text(8, r.title, 6);
  put_text(14, r.start_date, 3);
  put_text(17, r.start_time, 2);
  put_text(19, r.ua_hours, 2);
  at(21) = r.ver1;
  at(22) = a.R;
  at(23) = a.I;
  at(24) = a.S;
  at(25) = a.D;
  at(26) = a.T;
  // Version 1 has no user section, so the data, log and end addresses each move up one place and
  // word 30 is 0.
  if (r.ver1 == 1) {
    at(27) = a.A;
    at(28) = a.L;
    at(29) = a.end;
    at(30) = 0;
  } else {
    at(27) = a.U;
    at(28) = a.A;
    at(29) = a.L;
    at(30) = a.end;
  }
  at(31) = r.form;
  put(32, r.status);

  // Run section.
  zero(a.R, 94);
  at(a.R) = r.ver2;
  at(a.R + 1) = r.run;
  put_text(a.R + 2, r.run_title, 20);
  for (std::size_t u = 0; u < 8; ++u) put_text(a.R + 22 + 5 * static_cast<std::int64_t>(u), r.users[u], 5);
  put(a.R + 62, r.rpb);

  // Instrument section.
  const std::int64_t nd = r.ndet;
  zero(a.I, instrument_size(r));
  at(a.I) = r.ver3;
  put_text(a.I + 1, r.inst_name, 2);
  put(a.I + 3, r.ivpb);
  at(a.I + 67) = r.ndet;
  at(a.I + 68) = r.nmon;
  at(a.I + 69) = r.nuse;
  put(a.I + 70, r.mdet);
  put(a.I + 70 + r.nmon, r.monp);
  put(a.P, r.spec);
  // In version 1 the second detector table holds the timing regimes and the delays are not written
  // at all; later versions store the delays here and the regimes in the DAE section.
  if (r.ver1 == 1) {
    put(a.P + nd, r.timr);
  } else {
    put_reals(a.P + nd, r.delt);
  }
  put_reals(a.P + 2 * nd, r.len2);
  put(a.P + 3 * nd, r.code);
  put_reals(a.P + 4 * nd, r.tthe);
  for (std::size_t n = 0; n < r.ut.size(); ++n) put_reals(a.P + (5 + static_cast<std::int64_t>(n)) * nd, r.ut[n]);

  // SE section.
  zero(a.S, se_size(r));
  at(a.S) = r.ver4;
  put(a.S + 1, r.spb);
  if (r.ver4 == 1) {
    at(a.S + 33) = r.nsep;
    for (std::size_t b = 0; b < r.se_blocks.size(); ++b) put(a.S + 34 + 24 * static_cast<std::int64_t>(b), r.se_blocks[b]);
  } else {
    at(a.S + 65) = r.nsep;
    // The first block starts at S + 66, directly after the block count at S + 65, since 34 + 32 *
    // 1 = 66.
    for (std::size_t b = 0; b < r.se_blocks.size(); ++b) put(a.S + 34 + 32 * static_cast<std::int64_t>(b + 1), r.se_blocks[b]);
  }

  // DAE section.
  zero(a.D, dae_size(r));
  at(a.D) = r.ver5;
  put(a.D + 1, r.daep);
  put(a.D + 65, r.crat);
  put(a.D + 65 + nd, r.modn);
  put(a.D + 65 + 2 * nd, r.mpos);
  if (r.ver5 != 1) {
    // With a version 1 header the regimes are already in the instrument section, so this table
    // keeps its space and stays zero; the detector numbers after it do not move.
    if (r.ver1 != 1) put(a.D + 65 + 3 * nd, r.timr);
    put(a.D + 65 + 4 * nd, r.udet);
  }

  // TCB section.
  at(a.T) = r.ver6;
  at(a.T + 1) = r.ntrg;
  at(a.T + 2) = r.nfpp;
  at(a.T + 3) = r.nper;
  put(a.T + 4, r.pmap);
  at(a.T + 260) = r.nsp1;
  at(a.T + 261) = r.ntc1;
  put(a.T + 262, r.tcm1);
  put_reals(a.T + 267, r.tcp1);
  at(a.T + 287) = r.pre1;
  put(a.T + 288, r.tcb1);

  // User section: word U + 1 is not read; it holds ULEN.
  if (r.ver1 != 1) {
    at(a.U) = r.ver7;
    at(a.U + 1) = r.ulen;
    put_reals(a.U + 2, r.udat);
  }

  // Data section.
  at(a.A) = r.ver8;
  if (r.ver8 >= 2) {
    // The header is copied so that the compression flag and the offset can be set from their own
    // fields, whatever the description's header holds in those places.
    std::array<std::int32_t, 32> dhdr = r.dhdr;
    dhdr[0] = r.compression;
    dhdr[2] = r.data_offset;
    put(a.A + 1, dhdr);
    // The offset was checked to be at least 33, so this length cannot wrap; at exactly 33 there is
    // nothing to clear.
    zero(a.A + 33, static_cast<std::size_t>(r.data_offset - 33));
  }
  if (a.counts != 0) {
    put(a.counts, r.counts);
  } else {
    std::int64_t stream = a.streams;
    for (std::size_t s = 0; s < streams.size(); ++s) {
      // Each descriptor is a length in words and a start relative to A. With 2 spectra and an
      // offset of 33 the streams begin at 33 + 2 * 2 = 37, and if the first takes 10 words the
      // second starts at 47.
      at(a.descriptors + 2 * static_cast<std::int64_t>(s)) = static_cast<std::int32_t>(streams[s].size());
      at(a.descriptors + 2 * static_cast<std::int64_t>(s) + 1) = static_cast<std::int32_t>(stream - a.A);
      put(stream, streams[s]);
      stream += static_cast<std::int64_t>(streams[s].size());
    }
  }

  // Log section: word L + 1 holds the number of lines in every version.
  if (r.has_log) {
    at(a.L) = r.ver9;
    at(a.L + 1) = static_cast<std::int32_t>(r.notes.size());
    std::int64_t line = a.L + 2;
    for (const auto& note : r.notes) {
      if (r.ver9 == 2) {
        // The length word counts characters, not words, so a reader can tell the text from its
        // blank padding. Other versions have no length word, and a note is cut or padded to 80
        // characters.
        at(line) = static_cast<std::int32_t>(note.size());
        put_text(line + 1, note, note_words(r, note) - 1);
      } else {
        put_text(line, note, 20);
      }
      line += static_cast<std::int64_t>(note_words(r, note));
    }
  }
  return w;
}

void write_words(const std::string& path, std::span<const std::int32_t> words) {
  // The pointer closes the file when an exception leaves the function early.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file) throw std::runtime_error("cannot create " + path);
  if (!words.empty() && std::fwrite(words.data(), sizeof(std::int32_t), words.size(), file.get()) != words.size()) {
    throw std::runtime_error("cannot write " + path);
  }
  // Buffered data may reach the disk only on closing, so a full disk can first show up here. The
  // pointer gives up the file beforehand so that it is not closed twice.
  if (std::fclose(file.release()) != 0) throw std::runtime_error("cannot write " + path);
}

void write_raw(const std::string& path, const SyntheticRaw& raw) { write_words(path, raw_words(raw)); }

std::vector<std::uint8_t> byte_deltas(std::span<const std::int32_t> counts) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(counts.size() + 8);
  std::int64_t running = 0;
  for (const std::int32_t value : counts) {
    // The difference is taken in 64 bits because two 32-bit counts can lie further apart than 32
    // bits can hold. Each call starts from 0, so every spectrum can be decoded on its own.
    const std::int64_t step = static_cast<std::int64_t>(value) - running;
    // A step of -128 is left out because its byte, 0x80, marks a full value of four bytes, low
    // byte first. The counts 5, 300, 298 become 05, then 80 2C 01 00 00, then FE.
    if (step >= -127 && step <= 127) {
      bytes.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(step)));
    } else {
      const auto bits = static_cast<std::uint32_t>(value);
      bytes.push_back(0x80);
      for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * b)));
    }
    running = value;
  }
  return bytes;
}

std::uint32_t vax_word(float value) {
  const auto bits = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t s = bits >> 31;
  const std::uint32_t e = (bits >> 23) & 0xFFu;
  const std::uint32_t f = bits & 0x7FFFFFu;
  std::uint32_t exponent = 0, fraction = 0;
  // The VAX format has a bias of 128 and a mantissa from one half up, against 127 and one up in
  // IEEE, so the same value needs an exponent larger by 2. For 1.0 the exponent goes from 127 to
  // 129 and the word is 0x00004080.
  if (e >= 1 && e <= 253) {
    exponent = e + 2;
    fraction = f;
  } else if (e >= 254) {
    exponent = 0xFF;
    fraction = 0x7FFFFFu;
  } else if (f >= (1u << 22)) {
    exponent = 2;
    fraction = (f - (1u << 22)) * 2;
  } else if (f >= (1u << 21)) {
    exponent = 1;
    fraction = (f - (1u << 21)) * 4;
  }
  // The half with the sign, the exponent and the top 7 fraction bits goes into the low 16 bits of
  // the word, the reverse of the IEEE order.
  const std::uint32_t first = (s << 15) | (exponent << 7) | (fraction >> 16);
  const std::uint32_t second = fraction & 0xFFFFu;
  return first | (second << 16);
}

std::vector<std::int32_t> text_words(std::string_view text, std::size_t words) {
  std::vector<std::int32_t> out(words, 0);
  for (std::size_t i = 0; i < 4 * words; ++i) {
    // Text that is too short is padded with blanks, not zeros, and text beyond four characters a
    // word is cut. "AB" in one word gives 0x20204241, the first character lowest.
    const auto c = static_cast<unsigned char>(i < text.size() ? text[i] : ' ');
    out[i / 4] = as_word(static_cast<std::uint32_t>(out[i / 4]) | (static_cast<std::uint32_t>(c) << (8 * (i % 4))));
  }
  return out;
}

}  // namespace vx::synthetic
