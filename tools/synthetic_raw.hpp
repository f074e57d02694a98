// A writer of synthetic raw data files for the tests, the fuzz driver, the benchmarks and the
// vx_synthetic_raw program. It builds a file from the layout alone: nothing here calls the reader, and
// its own IEEE-to-VAX converter is the independent check of the reader's.
//
// Every table of the description may be left empty: the writer then fills it with a fixed pattern
// sized to the counts (`filled` gives the description exactly as written). A table that is given is
// cut or padded with zeros to the size the counts give it. Sections follow one another in the order
// status, run, instrument, SE, DAE, TCB, user, data, log, `section_gap` words apart (none between the
// user and the data section, whose distance is ULEN). Each section has the size its size item gives
// it; with a run section of version 1 the instrument section ends with one more table, of zeros.
#pragma once

#include <array>
#include <optional>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vx::synthetic {

struct SyntheticRaw {
  std::int32_t ver1 = 2;  // 1: the old section table (no user section); any other value: the new one

  // Header block (words 1-20); each text is cut or blank-padded to its width.
  std::string run_id = "SYN12345";        // 8 characters, 4-8 the run number
  std::string user = "A. N. Experimenter";  // 20
  std::string title = "Synthetic run";    // 24
  std::string start_date = "01-JAN-2000";  // 12
  std::string start_time = "10:00:00";     // 8
  std::string ua_hours = "   12.50";       // 8

  // Section versions.
  std::int32_t ver2 = 2, ver3 = 2, ver4 = 2, ver5 = 2, ver6 = 1;
  std::int32_t ver7 = 1;  // written only when ver1 != 1
  std::int32_t ver8 = 2;  // < 2: counts straight after the version word; >= 2: with DHDR
  std::int32_t ver9 = 2;  // 0: 20-word lines, number from the section's size; 1: NTNL and 20-word lines;
                          // 2: NTNL and lines of their own length

  // Counts.
  std::int32_t ndet = 4, nmon = 2, nuse = 2, nsep = 2, ntrg = 1, nfpp = 1, nper = 2, nsp1 = 3, ntc1 = 5;
  std::int32_t ulen = 3;          // user data reals (ver1 != 1)
  std::int32_t status_words = 0;  // R - 32
  std::int32_t form = 0;          // word 31
  std::int32_t section_gap = 0;   // filler words (0x5A5A5A5A) after every section

  // Status section, status_words words.
  std::vector<std::int32_t> status;

  // Run section.
  std::int32_t run = 12345;
  std::string run_title = "Synthetic run for the reader's tests";  // 80 characters
  std::array<std::string, 8> users = {"A. N. Experimenter", "Day one", "Day two", "Night", "Institute",
                                      "Sixth", "Seventh", "Eighth"};  // 20 characters each
  std::vector<std::int32_t> rpb;  // 32 words; words 8, 9 and 17-21 are overlaid by the next four
  float good_charge = 12.5f;      // RPB word 8
  float total_charge = 13.25f;    // RPB word 9
  std::string end_date = "02-JAN-2000";  // RPB words 17-19, 12 characters
  std::string end_time = "11:30:00";     // RPB words 20-21, 8 characters

  // Instrument section.
  std::string inst_name = "SYNTH";  // 8 characters
  std::vector<std::int32_t> ivpb;   // 64 words
  std::vector<std::int32_t> mdet, monp;  // NMON each
  std::vector<std::int32_t> spec;        // NDET each, from here on
  std::vector<float> delt;               // at P + NDET when ver1 != 1
  std::vector<std::int32_t> timr;        // at P + NDET (in DELT's place) when ver1 == 1, else in the DAE section
  std::vector<float> len2;
  std::vector<std::int32_t> code;
  std::vector<float> tthe;
  std::vector<std::vector<float>> ut;  // NUSE tables; UT1 is also OMEG and PHI when ver3 == 1

  // SE section.
  std::vector<std::int32_t> spb;  // 32 words when ver4 == 1, else 64; words 20-29 are overlaid by cspb_text
  std::string cspb_text = "Synthetic sample environment";  // 40 characters
  std::vector<std::vector<std::int32_t>> se_blocks;          // NSEP blocks of 24 (ver4 == 1) or 32 words

  // DAE section.
  std::vector<std::int32_t> daep;  // 64 words; word 24 is the TIM1 offset in units of 1/4
  std::vector<std::int32_t> crat, modn, mpos, udet;  // NDET each; TIMR and UDET only when ver5 != 1

  // TCB section.
  std::vector<std::int32_t> pmap;  // 256 words
  std::vector<std::int32_t> tcm1;  // 5 words
  std::vector<float> tcp1;         // 20 reals
  std::int32_t pre1 = 32;
  std::vector<std::int32_t> tcb1;  // NTC1 + 1 boundaries

  // User section.
  std::vector<float> udat;  // ULEN reals

  // Data section.
  std::int32_t compression = 0;  // DHDR(1): 1 byte-delta streams; any other value the plain layout
  std::int32_t data_offset = 33;  // DHDR(3): offset from A of the counts (plain) or of the descriptors
  std::array<std::int32_t, 32> dhdr{};  // the other DHDR words, written as given
  std::vector<std::int32_t> counts;     // (NSP1 + 1) * NPER * (NTC1 + 1), spectrum-major

  // Log section.
  bool has_log = true;  // false: the log slot holds 0
  std::vector<std::string> notes = {"First note of the run", "", "A third, longer line of notes: 0123456789"};
};

/// The word addresses (from 1) that the writer chose; 0 for what the file does not have.
struct RawAddresses {
  std::int32_t R = 0, I = 0, S = 0, D = 0, T = 0, U = 0, A = 0, L = 0;
  std::int32_t end = 0;          // the address that follows the log section (the data section without log)
  std::int32_t P = 0;            // start of the per-detector tables, I + 70 + 2 NMON
  std::int32_t counts = 0;       // first count word (plain layouts)
  std::int32_t descriptors = 0;  // first descriptor word, A + DHDR(3) (compressed)
  std::int32_t streams = 0;      // first stream word (compressed)
  std::int32_t words = 0;        // words in use, before the padding to whole records
};

/// What the detectors of an instrument run saw. Monitors always peak at their flight times.
enum class RunKind : std::uint8_t {
  vanadium,   // one elastic line alike in every detector, on the flat background
  sample,     // the elastic line and inelastic lines (`sample_lines`), on the flat background
  whitebeam,  // counts flat in time, `detector_height` per channel
};
/// The kinds by name, in the order of RunKind.
inline constexpr std::string_view kRunKindNames[] = {"vanadium", "sample", "whitebeam"};
/// The kind of a name of kRunKindNames; nothing for another name.
std::optional<RunKind> run_kind(std::string_view name);

/// A run of an instrument: monitors, spectra 1 to M, before the sample (negative L2) and detectors,
/// spectra M + 1 to M + D, after it at several angles, one detector to a spectrum; every monitor's
/// counts a peak at its arrival time (flight time plus delay) on a flat background, the detectors'
/// as the kind says, drawn Poisson-like from the seed, the same profile in every period with fresh
/// draws. The time channels do not depend on the kind, so runs of one instrument share them.
struct InstrumentRun {
  std::int32_t monitors = 2;
  std::int32_t detectors = 4;
  std::int32_t channels = 1000;
  std::int32_t periods = 1;
  double L1 = 10;   // moderator to sample (m)
  double ei = 100;  // incident energy (meV)
  std::int32_t run = 12345;
  // Secondary flight paths (m); those not given: monitors from -1.5 m spread evenly up to 3 m
  // further upstream (never closer than 1 m to the moderator), detectors at 4 m.
  std::vector<double> monitor_L2, detector_L2;
  // Counts per channel: the peak's height over the background; its standard deviation a fraction
  // of the flight time.
  double monitor_height = 2000, detector_height = 200, background = 5, width = 0.01;
  std::uint64_t seed = 1;
  RunKind kind = RunKind::vanadium;
  // The sample's lines: energy transfer (meV; lines at or beyond ei are left out) and height as a
  // fraction of detector_height; the width of each a fraction of its own flight time, as above.
  std::vector<std::array<double, 2>> sample_lines = {{0, 1}, {20, 0.5}, {50, 0.25}};
  // Detector spectra with no counts, and with hot_factor times the counts, in every period.
  std::vector<std::int32_t> dead, hot;
  double hot_factor = 10;
};

/// Microseconds over one metre at 1 meV.
inline constexpr double kMicrosecondsPerMetre = 2286.2714395372013;
/// The flight time (us) of a neutron of ei meV over L1 + L2 metres.
double flight_time(double L1, double L2, double ei);
/// The secondary flight paths (m) and delays (us) of the run's spectra, monitors first; the file's
/// tables hold them in single precision. Detector angles run from 5 to 135 degrees, monitors at 0.
std::vector<double> run_L2(const InstrumentRun& run);
std::vector<float> run_delays(const InstrumentRun& run);
/// The time channels of a run: equal channels, a whole number of 1/32 us each, from kEarliestFactor
/// times the earliest elastic arrival time (flight time plus delay) of its spectra to at least
/// kLatestFactor times the latest. Boundary k (0 to channels) is first + k step, in 1/32 us.
inline constexpr double kEarliestFactor = 0.7;
inline constexpr double kLatestFactor = 1.3;
struct TimeChannels {
  std::int64_t first = 0;
  std::int64_t step = 1;
};
/// The channels of a run that passes the checks of instrument_run; throws std::invalid_argument for a
/// spectrum at or before the moderator, or times beyond 32 bits.
TimeChannels time_channels(const InstrumentRun& run);

/// The description of the run's raw file: format 2, plain counts, the time channels of
/// time_channels, eleven user tables of zeros (phi and dead times 0). Throws std::invalid_argument, with a message naming
/// what is wrong, for a run it cannot make: no spectrum, channel or period, a file beyond 32-bit word
/// addresses, L1, ei or width not positive, a negative height, or a dead or hot spectrum that is not a
/// detector's, or both dead and hot.
SyntheticRaw instrument_run(const InstrumentRun& run);

/// The named variants of vx_synthetic_raw, all with the default counts: "v1" (format 1, every section
/// of version 1, counts straight after the data version word), "v1c" (format 1, data section of
/// version 2, compressed), "v2" (format 2, plain counts after DHDR), "v2c" (format 2, compressed),
/// "v2h" (format 2, data section of version 1). Nothing for another name.
std::optional<SyntheticRaw> named_variant(std::string_view name);
inline constexpr std::string_view kVariantNames[] = {"v1", "v1c", "v2", "v2c", "v2h"};

/// The number of spectra over all periods and of counts of the whole file.
std::int32_t spectra(const SyntheticRaw& raw);
std::size_t count_words(const SyntheticRaw& raw);

/// The description with every table at its size and every empty table filled with its pattern.
SyntheticRaw filled(const SyntheticRaw& raw);

/// The counts pattern of an empty `counts`: small values with jumps beyond a signed byte.
std::int32_t pattern_count(std::int32_t spectrum, std::int32_t channel);

RawAddresses raw_addresses(const SyntheticRaw& raw);
/// The whole file as 32-bit words, padded with zeros to whole 512-byte records.
std::vector<std::int32_t> raw_words(const SyntheticRaw& raw);
/// Writes raw_words to the file; throws std::runtime_error when it cannot.
void write_raw(const std::string& path, const SyntheticRaw& raw);
/// Writes words as they are (a mutated file).
void write_words(const std::string& path, std::span<const std::int32_t> words);

/// One spectrum's byte-delta stream: a byte per count whose step from the last fits a signed byte
/// other than -128, else -128 and the count as four little-endian bytes.
std::vector<std::uint8_t> byte_deltas(std::span<const std::int32_t> counts);

/// IEEE single to VAX F_floating, as the 32-bit little-endian word of the file.
std::uint32_t vax_word(float value);
/// Text in file order, four characters to a word, cut or blank-padded to `words` words.
std::vector<std::int32_t> text_words(std::string_view text, std::size_t words);

}  // namespace vx::synthetic
