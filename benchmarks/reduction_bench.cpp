// The reduction of a populated run of 2 monitors and 20000 detectors by 2000 time channels (a
// synthetic sample at 100 meV, populated once from its raw file with its incident energy): the
// conversion to energy transfer with rebinning, the monitor normalisation, the remap into pairs of
// spectra with three of them masked, the division by a white beam, and the integration with the
// diagnosis against the white beam. Each comes three times:
//   kernels  the dataset-layer and mapping calls the run-file routine makes, on the run's own data;
//   module   the run-file routine on a copy of the run (the copy is made untimed);
//   gateway  the operation through the entry point on the stand-in host, the run file read from and
//            the result sent to MATLAB objects;
// and read and send time reading the run file from its MATLAB object and sending it as a new one.
// The conversion to energy transfer alone of the same x ("units", kernels only) is the measure of
// the conversion with rebinning: unitsrebin's kernels within 3 x units'.
// The targets: module within 1.5 x kernels, gateway within 1.5 x kernels plus read and send. The host's own time
// making and destroying arrays is left out and shown as "arrays_ms"; "made_MB" is the data of the
// arrays made in the timed part beside "run_MB", the detector data of the run, so that a copy of
// the detector data beyond the run file read and the result shows. Every iteration runs inside a
// call, whose end destroys what it made, as the host does.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "binding/class_template.hpp"
#include "benchmarks/host_timing.hpp"
#include "core/memory.hpp"
#include "core/options.hpp"
#include "core/status.hpp"
#include "datasets/axis.hpp"
#include "datasets/dataset_1d.hpp"
#include "datasets/dataset_2d.hpp"
#include "datasets/dataset_2d_arith.hpp"
#include "datasets/dataset_2d_integrate.hpp"
#include "datasets/dataset_2d_rebin.hpp"
#include "datasets/dataset_2d_units.hpp"
#include "files/data_source.hpp"
#include "files/fileio.hpp"
#include "gateways/frame.hpp"
#include "instrument/fermi_chopper.hpp"
#include "instrument/geometry.hpp"
#include "instrument/instrument.hpp"
#include "instrument/moderator.hpp"
#include "kernels/diag_stats.hpp"
#include "mapping/bridge.hpp"
#include "mapping/map.hpp"
#include "mapping/mask.hpp"
#include "mapping/workspace.hpp"
#include "mapping/ws_bridge.hpp"
#include "runfile/data_reduction.hpp"
#include "runfile/diagnosis.hpp"
#include "runfile/runfile.hpp"
#include "runfile/runfile_normalisation.hpp"
#include "runfile/runfile_population.hpp"
#include "runfile/runfile_reduction.hpp"
#include "standin.hpp"
#include "standin_classes.hpp"
#include "tools/synthetic_raw.hpp"

namespace {

using vx::KRTstatus;
using vx::bench::first_error;
using vx::bench::in_call;
using vx::bench::Tally;
namespace syn = vx::synthetic;

constexpr std::int32_t kMonitors = 2, kDetectors = 20000, kChannels = 2000;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
const std::vector<std::int32_t> kMasked = {7, 8, 11};  // spectra 7 and 8 are one pair
const std::vector<double> kEnergyBins = {-20, 0.1, 70};

/// The run, its white beam (the run integrated, grouped alike) and the MATLAB objects of both, made
/// once. A reset of the host (another benchmark's) destroys the MATLAB side: it is then made again.
class Fixture {
 public:
  Fixture() {
    dir_ = std::filesystem::temp_directory_path() / ("vx_reduction_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    build();
  }
  ~Fixture() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  Fixture(const Fixture&) = delete;
  Fixture& operator=(const Fixture&) = delete;

  /// Made again when the host was reset since (a failed setup is not tried again).
  void refresh() {
    if (ok_ && !standin::is_live(run_mx)) build();
  }

  bool ok_ = false;
  syn::InstrumentRun layout;
  vx::KRTdata_source source, remap_source;
  vx::KRTrunfile run, white;
  vx::KRTaxis w_axis;
  vx::KRTmap pairs;
  vx::KRTmask mask;
  std::array<double, 2> mon_range{}, mon_ref{};
  std::int32_t emode = 0;
  double L1 = 0, efixed = 0;
  mxArray *run_mx = nullptr, *white_mx = nullptr, *axis_mx = nullptr, *remap_source_mx = nullptr;

 private:
  std::string path(const std::string& leaf) const { return (dir_ / leaf).string(); }

  template <class C>
  void write_object(const std::string& file, C object, KRTstatus& status) {
    vx::KRFmark_valid(object);
    vx::KRTfileio out;
    vx::KRFfile_open(out, file, vx::kFileCreate, status);
    vx::Text256 entry(" ");
    vx::KRFfile_write(object, out, entry, status);
    vx::KRFfile_close(out, status);
  }

  void build() {
    standin::reset();
    // The classes of the run file and of its arrays of objects, and of the operations' arguments.
    vx::testing::define_standin_class<vx::KRTrunfile>();
    vx::testing::define_standin_class<vx::KRTdataset_2d>();
    vx::testing::define_standin_class<vx::KRTuser>();
    vx::testing::define_standin_class<vx::KRTaperture>();
    vx::testing::define_standin_class<vx::KRTattenuator>();
    vx::testing::define_standin_class<vx::KRTshape>();
    vx::testing::define_standin_class<vx::KRTdata_source>();
    vx::testing::define_standin_class<vx::KRTmap>();
    vx::testing::define_standin_class<vx::KRTmask>();
    run = vx::KRTrunfile{};
    white = vx::KRTrunfile{};
    source = remap_source = vx::KRTdata_source{};
    KRTstatus status;

    layout.monitors = kMonitors;
    layout.detectors = kDetectors;
    layout.channels = kChannels;
    layout.kind = syn::RunKind::sample;
    const std::string raw = path("RUN00001.RAW");
    syn::write_raw(raw, syn::instrument_run(layout));
    vx::KRTmoderator moderator;
    moderator.distance = layout.L1;
    vx::KRTfermi_chopper chopper;
    chopper.distance = layout.L1;
    chopper.frequency = 600;
    chopper.period = 1.0 / 600;
    chopper.energy = layout.ei;
    write_object(path("moderator.nxs"), moderator, status);
    write_object(path("chopper.nxs"), chopper, status);
    vx::KRFadditem_data_source(source, raw, "rawfile", "undefined", status);
    vx::KRFadditem_data_source(source, path("moderator.nxs"), "moderator", "undefined", status);
    vx::KRFadditem_data_source(source, path("chopper.nxs"), "fermi_chopper", "undefined", status);
    vx::KRFadditem_data_source(source, "not used", "chop_inst", "undefined", status);

    // Pairs of detector spectra, and the mask of three of them.
    {
      std::ofstream map(path("pairs.map"));
      map << kDetectors / 2 << "\n";
      for (std::int32_t k = 1; k <= kDetectors / 2; ++k)
        map << k << "\n2\n" << kMonitors + 2 * k - 1 << " " << kMonitors + 2 * k << "\n";
      std::ofstream masked(path("bad.msk"));
      for (const std::int32_t s : kMasked) masked << s << "\n";
    }
    vx::KRFadditem_data_source(remap_source, path("pairs.map"), "detmapfile", "undefined", status);
    vx::KRFadditem_data_source(remap_source, path("bad.msk"), "detmaskfile", "undefined", status);
    vx::KRFpopulate_map(pairs, path("pairs.map"), status);
    vx::KRFcreate_fields(mask, vx::Given<vx::KRTmask>().with(&vx::KRTmask::mask_array, kMasked), status);

    vx::KRToptions options;
    options.ei = true;
    vx::KRFmark_valid(options);
    const vx::KRTaxis none;
    vx::RunfilePopulation p;
    p.source = &source;
    p.period = 1;
    p.ei = {layout.ei, 0};
    p.options = &options;
    p.mon_axis = &none;
    p.det_axis = &none;
    p.chunk = {0, 0};
    p.mon_info = {1, 2, 1};
    vx::KRFpopulate_runfile(run, status, p);
    vx::KRFintegrate_x_det_runfile(white, run, {kNaN, kNaN}, status);
    vx::KRFcreate_code_axis(w_axis, "$w", status);

    // What the conversion needs: the instrument's geometry and monitor 2's distance and time.
    vx::KRFgetei_instrument(run.inst, status, emode, &L1, &efixed);
    vx::UnitsGeometry monitor2;
    vx::KRFeffective_geometry_data(run.mon_data, 2, 1, L1, nullptr, monitor2, status);
    mon_ref = {monitor2.L2.flat()[0], run.peaks.moments.xmean.signal.flat()[1] - monitor2.delay_time.flat()[0]};
    const double t1 = syn::flight_time(layout.L1, syn::run_L2(layout)[0], layout.ei);
    mon_range = {0.9 * t1, 1.1 * t1};

    // The MATLAB side: the run's object holds the run's own arrays, handed out before the registry
    // is emptied.
    mxArray* templ = standin::object("KRTrunfile");
    vx::KRBsendObjectToBinding(run_mx, templ, run, status);
    vx::KRBsendObjectToBinding(white_mx, templ, white, status);
    vx::KRBsendObjectToBinding(axis_mx, standin::object("KRTaxis"), w_axis, status);
    vx::KRBsendObjectToBinding(remap_source_mx, standin::object("KRTdata_source"), remap_source, status);
    ok_ = !vx::failed(status);
    if (!ok_) std::fprintf(stderr, "the run could not be set up:\n%s", standin::take_output().c_str());
    vx::KRFmemory_cleanup_all(status);
    standin::take_output();
  }

  std::filesystem::path dir_;
};

Fixture& fixture() {
  static Fixture f;
  f.refresh();
  return f;
}

double run_mb(const Fixture& f) {
  return 2.0 * static_cast<double>(f.run.det_data.datasets.flat()[0].signal.size()) * sizeof(double) / 1e6;
}

// ---------------------------------------------------------------------------------------------
// The operations at each level

enum class Op { unitsrebin, units, mon_norm, remap, solid, integrate_diag };

const vx::KRTdataset_2d& det_dataset(const vx::KRTrunfile& r) { return r.det_data.datasets.flat()[0]; }

vx::DiagParameters diag_parameters() {
  vx::DiagParameters p;
  p.van_zero = p.data_zero = true;
  p.van_abs_high = 1e30;
  p.van_med_low = p.van_med_low2 = 0.1;
  p.van_med_high = p.van_med_high2 = 3;
  p.van_nsigma = p.data_factor = p.data_nsigma = 3;
  p.ratio_percent = 10;
  return p;
}

/// The dataset-layer and mapping calls of each operation, on the fixture's run (read only).
void kernels(Op op, Fixture& f, KRTstatus& status) {
  const vx::KRTdataset_2d& d = det_dataset(f.run);
  switch (op) {
    case Op::unitsrebin: {
      vx::UnitsGeometry g;
      vx::KRFeffective_geometry_data(f.run.det_data, 1, static_cast<std::int32_t>(d.ny()), f.L1, &f.mon_ref, g,
                                     status);
      vx::KRTdataset_2d joined;
      const vx::Vec<const double> bins(kEnergyBins.data(), static_cast<vx::Index>(kEnergyBins.size()));
      vx::KRFunits_rebin_x_dataset_2d(d, joined, status, f.emode, f.efixed, g.L1, g.L2.vec(), g.theta.vec(),
                                      g.delay_time.vec(), f.w_axis, bins, nullptr);
      break;
    }
    case Op::units: {
      // The conversion alone of the same x with the same geometry, the measure of unitsrebin.
      vx::UnitsGeometry g;
      vx::KRFeffective_geometry_data(f.run.det_data, 1, static_cast<std::int32_t>(d.ny()), f.L1, &f.mon_ref, g,
                                     status);
      vx::PlainArray<vx::KRTdataset_2d, 1> rows;
      vx::KRFunits_dataset_2d(d, rows, status, f.emode, f.efixed, g.L1, g.L2.vec(), g.theta.vec(),
                              g.delay_time.vec(), f.w_axis);
      break;
    }
    case Op::mon_norm: {
      vx::KRTdataset_1d integral;
      vx::KRFintegrate_x_dataset_2d(integral, f.run.mon_data.datasets.flat()[0], f.mon_range[0], f.mon_range[1],
                                    status);
      vx::KRTdataset_2d scaled;
      vx::KRFtimes_dataset_2d_number(scaled, d, 1000 / integral.signal.flat()[0], status);
      break;
    }
    case Op::remap: {
      vx::KRTbridge bridge;
      vx::KRFpopulate_bridge(bridge, f.pairs, f.mask, status);
      const auto index = vx::KRFremap_index_ws_bridge(f.run.det_data.bridge.ws_bridge, bridge.ws_bridge);
      vx::KRTworkspace workspace;
      vx::KRFpopulate_workspace(workspace, bridge.ws_bridge, f.run.inst.spectra, f.run.inst.detector, status);
      if (!index) return vx::add_error(status, "no remapping index");
      // The regrouping itself: the rows of every new workspace's good spectra summed, errors in
      // quadrature, into arrays the host makes.
      const vx::Index nx = d.nx(), nw = bridge.ws_bridge.work_no.size();
      vx::PtrArray<double, 2> s, e;
      vx::KRFallocDims(s, {static_cast<std::int32_t>(nx), static_cast<std::int32_t>(nw)}, status);
      vx::KRFallocDims(e, {static_cast<std::int32_t>(nx), static_cast<std::int32_t>(nw)}, status);
      vx::PlainArray<std::int32_t, 1> spectra;
      for (vx::Index j = 0; j < nw; ++j) {
        double* sj = s.flat().data() + j * nx;
        double* ej = e.flat().data() + j * nx;
        std::fill(sj, sj + nx, 0.0);
        std::fill(ej, ej + nx, 0.0);
        vx::KRFgood_spectra_ws_bridge(bridge.ws_bridge, static_cast<std::int32_t>(j + 1), &spectra, nullptr);
        if (spectra.size() == 0) {
          std::fill(sj, sj + nx, kNaN);
          std::fill(ej, ej + nx, kNaN);
          continue;
        }
        for (const std::int32_t sp : spectra.flat()) {
          const vx::Index k = index->position_of(sp) - 1;
          const double* sk = d.signal.flat().data() + k * nx;
          const double* ek = d.error.flat().data() + k * nx;
          for (vx::Index i = 0; i < nx; ++i) {
            sj[i] += sk[i];
            ej[i] += ek[i] * ek[i];
          }
        }
        for (vx::Index i = 0; i < nx; ++i) ej[i] = std::sqrt(ej[i]);
      }
      break;
    }
    case Op::solid: {
      vx::KRTdataset_2d divided;
      vx::KRFdivide_dataset_2d_array_Y(divided, d, det_dataset(f.white).signal.vec(), status);
      break;
    }
    case Op::integrate_diag: {
      vx::KRTdataset_2d integrated;
      vx::KRFintegrate_x_d2d_dataset_2d(integrated, d, kNaN, kNaN, status);
      const vx::DiagParameters p = diag_parameters();
      const vx::Vec<const double> w = det_dataset(f.white).signal.vec(), we = det_dataset(f.white).error.vec();
      const auto n = static_cast<std::size_t>(w.size());
      std::vector<char> good(n, 1);
      std::vector<std::int32_t> reason(n, 0), tag(n, 0);
      std::vector<double> value(n, 0), value_error(n, 0), ratio(n), ratio_error(n);
      const vx::Vec<bool> g(reinterpret_cast<bool*>(good.data()), static_cast<vx::Index>(n));
      vx::VanIntegralTests tests{p.van_zero,     p.van_abs_low,  p.van_abs_high,  p.van_med_low,
                                 p.van_med_high, p.van_med_low2, p.van_med_high2, p.van_nsigma};
      vx::KRFtest_van_integrals(w, we, g, tests,
                                {vx::Vec<std::int32_t>(reason), vx::Vec<double>(value),
                                 vx::Vec<double>(value_error), vx::Vec<std::int32_t>(tag)});
      const double* D = integrated.signal.flat().data();
      for (std::size_t i = 0; i < n; ++i) {
        ratio[i] = w[static_cast<vx::Index>(i)] == 0 ? 0 : D[i] / w[static_cast<vx::Index>(i)];
        ratio_error[i] = w[static_cast<vx::Index>(i)] == 0 ? 0 : std::sqrt(D[i]) / w[static_cast<vx::Index>(i)];
      }
      vx::KRFtest_data_integrals(vx::Vec<const double>(ratio), vx::Vec<const double>(ratio_error), g, p.data_zero,
                                 p.data_factor, p.data_nsigma, vx::Vec<std::int32_t>(reason), vx::Vec<double>(value),
                                 vx::Vec<double>(value_error));
      break;
    }
  }
}

/// Whether the operation edits the run in place (and so needs a copy of it).
bool in_place(Op op) { return op != Op::integrate_diag; }

/// The run-file routine of each operation.
void module(Op op, Fixture& f, vx::KRTrunfile& work, KRTstatus& status) {
  switch (op) {
    case Op::unitsrebin:
      return vx::KRFunitsrebin_runfile(work, status, f.w_axis,
                                       vx::Vec<const double>(kEnergyBins.data(), static_cast<vx::Index>(kEnergyBins.size())));
    case Op::units:
      return vx::KRFunits_runfile(work, status, f.w_axis);
    case Op::mon_norm:
      return vx::KRFmon_norm_runfile(work, 1, f.mon_range, 1000, status);
    case Op::remap:
      return vx::KRFremap_runfile(work, f.remap_source, status);
    case Op::solid:
      return vx::KRFsolid_runfile(work, f.remap_source, f.white, status);
    case Op::integrate_diag: {
      vx::KRTrunfile integrated;
      vx::KRFintegrate_x_det_runfile(integrated, f.run, {kNaN, kNaN}, status);
      if (vx::failed(status)) return;
      vx::DiagResult result;
      vx::KRFdiag_runfile(integrated, f.white, diag_parameters(), result, status);
      return;
    }
  }
}

/// The operation's calls through the entry point: (operation, its arguments after the template).
struct GatewayCall {
  std::string op;
  std::vector<mxArray*> args;
};
std::vector<GatewayCall> gateway_calls(Op op, Fixture& f) {
  const auto row = [](std::vector<double> v) { return standin::row(v); };
  switch (op) {
    case Op::unitsrebin:
      return {{"unitsrebin", {f.run_mx, f.axis_mx, row(kEnergyBins)}}};
    case Op::units:
      break;  // timed at the kernel level only
    case Op::mon_norm:
      return {{"mon_norm", {f.run_mx, standin::num(1), row({f.mon_range[0], f.mon_range[1]}), standin::num(1000)}}};
    case Op::remap:
      return {{"remap", {f.run_mx, f.remap_source_mx}}};
    case Op::solid:
      return {{"solid", {f.run_mx, f.remap_source_mx, f.white_mx}}};
    case Op::integrate_diag:
      // The second call's data run is the first call's result (nullptr here).
      return {{"integrate_x_det", {f.run_mx, row({kNaN, kNaN})}},
              {"diag",
               {nullptr, f.white_mx, standin::num(0), standin::num(1e30), standin::logical(true), standin::num(0),
                standin::num(0), standin::num(0), standin::num(3), standin::num(3), standin::logical(true),
                standin::num(0.1), standin::num(3), standin::num(0.1), standin::num(3), standin::num(3),
                standin::num(10), standin::num(0), standin::object("KRTrunfile"), standin::object("KRTmap"),
                standin::object("KRTmask"), standin::object("KRTrunfile")}}};
  }
  return {};
}

void BM_reduction_kernels(benchmark::State& state, Op op) {
  Fixture& f = fixture();
  if (!f.ok_) return state.SkipWithError("no run");
  Tally tally;
  for (auto _ : state)
    if (!in_call(state, tally, [](KRTstatus&) {}, [&](KRTstatus& s) { kernels(op, f, s); })) break;
  tally.report(state, run_mb(f));
}

void BM_reduction_module(benchmark::State& state, Op op) {
  Fixture& f = fixture();
  if (!f.ok_) return state.SkipWithError("no run");
  Tally tally;
  vx::KRTrunfile work;
  for (auto _ : state) {
    const bool ok = in_call(
        state, tally,
        [&](KRTstatus& s) {
          work = vx::KRTrunfile{};
          if (in_place(op)) vx::KRFcopy(f.run, work, s);
        },
        [&](KRTstatus& s) { module(op, f, work, s); });
    if (!ok) break;
  }
  tally.report(state, run_mb(f));
}

void BM_reduction_gateway(benchmark::State& state, Op op) {
  Fixture& f = fixture();
  if (!f.ok_) return state.SkipWithError("no run");
  Tally tally;
  const std::vector<GatewayCall> calls = gateway_calls(op, f);
  mxArray* run_template = standin::object("KRTrunfile");
  mxArray* mask_template = standin::object("KRTmask");
  for (auto _ : state) {
    std::vector<mxArray*> outputs;
    bool failed = false;
    tally.time([&] {
      for (const GatewayCall& c : calls) {
        std::vector<mxArray*> in{standin::str("KRTrunfile"), standin::str(c.op),
                                 c.op == "diag" ? mask_template : run_template};
        for (mxArray* a : c.args) in.push_back(a != nullptr ? a : outputs.back());
        const standin::CallResult r = standin::call(c.op == "diag" ? 5 : 1, in);
        outputs.insert(outputs.end(), r.outputs.begin(), r.outputs.end());
        if ((failed = r.failed)) break;
      }
    });
    state.SetIterationTime(tally.last);
    for (mxArray* o : outputs) mxDestroyArray(o);
    const std::string printed = standin::take_output();
    if (failed) {
      state.SkipWithError(("the call failed: " + first_error(printed)).c_str());
      break;
    }
  }
  tally.report(state, run_mb(f));
}

/// The run file read from its MATLAB object, and sent as a new one: what every gateway of an
/// in-place operation does around its routine.
void BM_reduction_read(benchmark::State& state) {
  Fixture& f = fixture();
  if (!f.ok_) return state.SkipWithError("no run");
  Tally tally;
  for (auto _ : state) {
    vx::KRTrunfile r;
    if (!in_call(state, tally, [](KRTstatus&) {}, [&](KRTstatus& s) { vx::KRBgetObjectFromBinding(f.run_mx, r, s); }))
      break;
  }
  tally.report(state, run_mb(f));
}
void BM_reduction_send(benchmark::State& state) {
  Fixture& f = fixture();
  if (!f.ok_) return state.SkipWithError("no run");
  Tally tally;
  mxArray* templ = standin::object("KRTrunfile");
  vx::KRTrunfile r;
  for (auto _ : state) {
    const bool ok = in_call(
        state, tally,
        [&](KRTstatus& s) {
          r = vx::KRTrunfile{};
          vx::KRFcopy(f.run, r, s);
        },
        [&](KRTstatus& s) {
          mxArray* out = nullptr;
          vx::KRBsendObjectToBinding(out, templ, r, s);
        });
    if (!ok) break;
  }
  tally.report(state, run_mb(f));
}

void options(benchmark::internal::Benchmark* b) { b->UseManualTime()->Unit(benchmark::kMillisecond); }

#define VX_REDUCTION(OP)                                                              \
  BENCHMARK_CAPTURE(BM_reduction_kernels, OP, Op::OP)->Apply(options);                \
  BENCHMARK_CAPTURE(BM_reduction_module, OP, Op::OP)->Apply(options);                 \
  BENCHMARK_CAPTURE(BM_reduction_gateway, OP, Op::OP)->Apply(options)
VX_REDUCTION(unitsrebin);
BENCHMARK_CAPTURE(BM_reduction_kernels, units, Op::units)->Apply(options);
VX_REDUCTION(mon_norm);
VX_REDUCTION(remap);
VX_REDUCTION(solid);
VX_REDUCTION(integrate_diag);
BENCHMARK(BM_reduction_read)->Apply(options);
BENCHMARK(BM_reduction_send)->Apply(options);

}  // namespace
