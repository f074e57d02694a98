// The population of a data object from the raw files of a run: the arguments asked about, the bridge
// and the workspace made, then the spectra read piece by piece, processed and grouped into the result.
#include "runfile/data_population.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "binding/class_template.hpp"
#include "core/memory.hpp"
#include "mapping/bridge.hpp"
#include "mapping/workspace.hpp"
#include "mapping/ws_bridge.hpp"
#include "rawdata/raw_spectra.hpp"
#include "runfile/data_chunks.hpp"
#include "runfile/data_reduction.hpp"

namespace vx {

namespace {

using namespace data_chunks;

constexpr std::string_view kUnitsWarning =
    "units change on dataset during population without rebinning or integrating, are you sure? (KRFpopulate_data)";

/// The arguments a population cannot go without; a message for each that is missing.
bool arguments_given(const DataPopulation& a, KRTstatus& status) {
  bool ok = true;
  const auto need = [&](bool given, std::string_view text) {
    if (given) return;
    refuse(status, text, kPopulate);
    ok = false;
  };
  need(a.map != nullptr && a.mask != nullptr && a.detector != nullptr && a.spectra != nullptr && !a.raws.empty(),
       "a map, a mask, raw files, a detector and spectra must be given");
  need(!a.rebin || a.rebin_params.has_value(), "rebin parameters must be given to rebin");
  need(!a.units || a.axis != nullptr, "an axis must be given to change units");
  need(!a.integrate || a.rebin || a.integration.has_value(), "an integration range must be given to integrate");
  return ok;
}

/// The spectra of consecutive workspaces follow one another: each chunk's spectra are one run.
bool runs_consecutive(const KRTws_bridge& b, KRTstatus& status) {
  for (Index w = 1; w < b.work_no.size(); ++w) {
    if (Index{b.spec_ind(w)} != Index{b.spec_ind(w - 1)} + b.total_spec(w - 1)) {
      refuse(status,
             std::string(kWorkspacesPrefix) + std::to_string(w) + " and " + std::to_string(w + 1) +
                 std::string(kWorkspacesNotFollowing),
             kPopulate);
      return false;
    }
  }
  return true;
}

/// Spectra read at a time: pieces of whole workspaces of about this many bytes of signal and error,
/// so that the read, the processing and the grouping of a piece stay in the cache. The chunk plan
/// bounds the memory; pieces only make it smaller, and every row is handled alone, so the result is
/// the same for any cut.
constexpr std::int64_t kPieceBytes = std::int64_t{4} << 20;

/// The run of one population call: the piece in hand, the per-workspace datasets and the spectrum
/// list, released on every way out.
class Population {
 public:
  Population(KRTdata& data, const DataPopulation& a, const ChunkPlan& plan, KRTstatus& status)
      : data_(data), a_(a), plan_(plan), status_(status) {}
  Population(const Population&) = delete;
  Population& operator=(const Population&) = delete;
  ~Population() {
    KRFdestroy(piece_, status_);
    KRFdealloc(per_workspace_, status_);
    free_plain_array(list_, status_);
  }

  void run() {
    KRFdealloc(data_.datasets, status_);
    KRFalloc(data_.datasets, 1, status_);
    if (failed(status_)) return;
    warn_ = a_.units && !a_.rebin && !a_.integrate;
    if (warn_) KRFwrite_line(kUnitsWarning, status_);
    if (whole_in_place()) {
      whole();
      return;
    }
    for (std::int32_t m = 1; m <= plan_.count; ++m)
      if (!chunk(m)) return;
    free_plain_array(list_, status_);
    if (per_workspace_.allocated()) {
      KRFdealloc(data_.datasets, status_);
      std::swap(data_.datasets, per_workspace_);
      KRFset_fields(data_, status_);  // the check of what the chunks made
      return;
    }
    complete_result_dataset_2d(final(), status_);
    KRFset_fields(data_, status_);
    if (failed(status_)) return;
    if (plan_.count == 1 && warn_ && !same_units_)
      KRFunits_data(data_, status_, a_.emode, a_.efixed, a_.L1, *a_.axis, mon_ref());
  }

 private:
  KRTdataset_2d& final() { return data_.datasets.flat()[0]; }
  const std::array<double, 2>* mon_ref() const { return a_.mon_ref ? &*a_.mon_ref : nullptr; }

  bool background_on() const {
    OptionKeywords keywords{};
    keywords[kBgrd] = a_.background.has_value();
    return KRFpresent(a_.options, keywords);
  }

  /// Counts to keep as they are, whose grouping can overwrite its own rows: read whole into the
  /// data object and grouped there, with no second array, in one chunk or several. The spectra read
  /// are then the result itself, so nothing is held beside it that a chunk plan would bound.
  bool whole_in_place() const {
    if (a_.units || a_.rebin || a_.integrate || background_on()) return false;
    const KRTws_bridge& b = data_.bridge.ws_bridge;
    const std::vector<std::int32_t> all = workspace_indices(1, b.work_no.size());
    Index rows = 0;
    for (const std::int32_t n : b.total_spec.flat()) rows += n;
    return groups_in_place(b, all, chunk_offset(b, all), std::max<Index>(rows, 1));
  }

  void whole() {
    const auto nws = int32_of(data_.bridge.ws_bridge.work_no.size());
    const std::vector<std::int32_t> all = workspace_indices(1, nws);
    if (!read(1, nws, final())) return;
    KRFmark_valid(data_);
    group_dataset(data_, final(), all, kPopulate, status_, unsigned_errors_);
  }

  /// Chunk m, piece by piece; false at an error.
  bool chunk(std::int32_t m) {
    const KRTws_bridge& b = data_.bridge.ws_bridge;
    const std::int64_t per_spectrum = std::int64_t{std::max(a_.raws[0].ntc1, 0)} * 16;
    const std::int32_t end = plan_.first(m) + plan_.workspaces(m);
    for (std::int32_t first = plan_.first(m); first < end;) {
      std::int32_t next = first + 1;
      std::int64_t bytes = b.total_spec(first - 1) * per_spectrum;
      while (next < end && bytes + b.total_spec(next - 1) * per_spectrum <= kPieceBytes)
        bytes += b.total_spec(next++ - 1) * per_spectrum;
      if (!piece(first, next - first)) return false;
      first = next;
    }
    return true;
  }

  /// Reads, processes and groups workspaces first to first + n - 1; false at an error.
  bool piece(std::int32_t first, std::int32_t n) {
    const std::vector<std::int32_t> workspaces = workspace_indices(first, n);
    KRTdataset_2d& d = piece_;
    if (!read(first, n, d)) return false;
    if (!started_) {
      same_units_ = a_.axis == nullptr || KRFcompare_units_axis(d.x_axis, *a_.axis);
      if (warn_ && !same_units_ && plan_.count > 1)
        KRFalloc(per_workspace_, int32_of(data_.bridge.ws_bridge.work_no.size()), status_);
      if (failed(status_)) return false;
    }
    KRFmark_valid(data_);
    if (!background(d) || !process(d)) return false;
    if (per_workspace_.allocated()) {
      group_dataset(data_, d, workspaces, kPopulate, status_);
      if (failed(status_)) return false;
      units_grouped(data_, d, first, n, a_.emode, a_.efixed, a_.L1, *a_.axis, per_workspace_.flat(), status_,
                    mon_ref());
    } else {
      group_into_final(d, workspaces);
    }
    started_ = true;
    KRFdestroy(d, status_);
    return !failed(status_);
  }

  /// The spectra of workspaces first to first + n - 1, one run of spec_no, into d.
  bool read(std::int32_t first, std::int32_t n, KRTdataset_2d& d) {
    const KRTws_bridge& b = data_.bridge.ws_bridge;
    const Index start = Index{b.spec_ind(first - 1)} - 1;
    Index count = 0;
    for (Index w = first - 1; w < first - 1 + n; ++w) count += b.total_spec(w);
    const Index held = b.spec_no.size();
    if (held == 0) {
      refuse(status_, kNoSpectraToRead, kPopulate);
      return false;
    }
    // Workspaces without spectra read one spectrum for the time channels; no workspace sums it.
    const Index from = count == 0 ? std::min(start, held - 1) : start;
    realloc_plain_array(list_, {int32_of(std::max<Index>(count, 1))}, false, status_);
    if (failed(status_)) return false;
    std::copy_n(b.spec_no.data() + from, list_.size(), list_.data());
    KRFget_raw(a_.raws, list_.flat(), d, a_.period, status_, &unsigned_errors_);
    return !failed(status_);
  }

  bool background(KRTdataset_2d& d) {
    if (!background_on()) return true;
    const auto [x1, x2] = *a_.background;
    // The piece is not one of the data object's datasets: it is lent to a holder of its own.
    KRTdata holder;
    KRFalloc(holder.datasets, 1, status_);
    if (failed(status_)) return false;
    std::swap(holder.datasets.flat()[0], d);
    KRFbackground_data(holder, x1, x2, status_, 1);
    std::swap(holder.datasets.flat()[0], d);
    KRFdealloc(holder.datasets, status_);
    return !failed(status_);
  }

  /// Conversion, rebinning or integration as the switches ask; rebinning before integration.
  bool process(KRTdataset_2d& d) {
    // Every piece after the first is put onto the first one's grid, the grid of its first row.
    const KRTdataset_2d* grid = started_ && !per_workspace_.allocated() ? &final() : nullptr;
    if (a_.units && a_.rebin) {
      units_rebin(d, *a_.spectra, *a_.detector, a_.L1, a_.efixed, a_.emode, *a_.rebin_params, *a_.axis, grid,
                  same_units_, status_, mon_ref(), kPopulate);
    } else if (a_.units && a_.integrate) {
      units_integrate(d, *a_.spectra, *a_.detector, a_.L1, a_.efixed, a_.emode, *a_.integration, *a_.axis,
                      same_units_, status_, mon_ref(), kPopulate);
    } else if (a_.rebin) {
      rebin_in_place(d, *a_.rebin_params, grid, status_);
    } else if (a_.integrate) {
      integrate_in_place(d, *a_.integration, status_);
    }
    return !failed(status_);
  }

  /// The rows of piece d grouped straight into the final dataset's rows of its workspaces; the
  /// final dataset takes its labels and x from the first piece.
  void group_into_final(const KRTdataset_2d& d, std::span<const std::int32_t> workspaces) {
    if (!KRFrows_readable_dataset_2d(d, kPopulate, status_)) return;
    KRTdataset_2d& f = final();
    if (!started_) {
      const KRTws_bridge& b = data_.bridge.ws_bridge;
      const auto nx = int32_of(d.nx()), nws = int32_of(b.work_no.size());
      KRFallocDims(f.signal, {nx, nws}, status_);
      KRFallocDims(f.error, {nx, nws}, status_);
      KRFallocDims_ext_d1(f.y, nws, status_);
      if (failed(status_)) return;
      label_result_dataset_2d(f, d, KeptAxis::x, status_);
      number_workspaces(f, b, workspace_indices(1, nws), 0, status_);
      if (failed(status_)) return;
    } else if (d.nx() != f.nx() || d.x.size() != f.x.size()) {
      refuse(status_,
             "the spectra of workspaces " + std::to_string(workspaces.front()) + " on have " + std::to_string(d.nx()) +
                 " x bins, those before them " + std::to_string(f.nx()),
             kPopulate);
      return;
    }
    group_rows(data_, workspaces, d, f.signal.grid(), f.error.grid(), workspaces.front() - 1, kPopulate, status_);
  }

  KRTdata& data_;
  const DataPopulation& a_;
  const ChunkPlan plan_;
  KRTstatus& status_;
  KRTdataset_2d piece_;  // the spectra in hand
  PlainArray<KRTdataset_2d, 1> per_workspace_;
  PlainArray<std::int32_t, 1> list_;
  bool warn_ = false;
  bool same_units_ = true;
  bool started_ = false;  // a piece has been grouped: the final dataset has its grid
  bool unsigned_errors_ = false;  // no error of the spectra last read has its sign bit set
};

}  // namespace

void KRFpopulate_data(KRTdata& data, const DataPopulation& args, KRTstatus& status) {
  if (!arguments_given(args, status)) return;
  if (KRFvalid(data.bridge)) KRFdestroy(data.bridge, status);
  KRFpopulate_bridge(data.bridge, *args.map, *args.mask, status);
  if (failed(status)) return;
  if (KRFvalid(data.workspace)) KRFdestroy(data.workspace, status);
  KRFpopulate_workspace(data.workspace, data.bridge.ws_bridge, *args.spectra, *args.detector, status);
  if (failed(status)) return;
  const KRTws_bridge& b = data.bridge.ws_bridge;
  if (!bridge_readable(data, kPopulate, status) || !runs_consecutive(b, status)) return;
  const std::optional<ChunkPlan> plan = KRFplan_chunks_data(b.total_spec.flat(), args.raws[0].ntc1, args.chunk, status);
  if (!plan) return;
  Population(data, args, *plan, status).run();
}

}  // namespace vx
