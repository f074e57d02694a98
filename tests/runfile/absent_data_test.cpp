// Data of a run whose valid flag is clear are absent: every operation that takes a run's detector or
// monitor data gives, for a run whose det_data (mon_data) is not valid, the messages and the result
// it gives for a run without them, and leaves such data as they were.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "instrument/instrument_support.hpp"
#include "runfile/diagnosis.hpp"
#include "runfile/diagnosis_support.hpp"
#include "runfile/runfile_arith.hpp"
#include "runfile/runfile_normalisation.hpp"
#include "runfile/runfile_reduction.hpp"
#include "runfile/runfile_reduction_support.hpp"

namespace vx {
namespace {

using test::Doubles;
using test::Lines;
using ::testing::PrintToString;

/// What a run holds as its operations see it, as one comparable text: its valid flag and title, and
/// of each data part the datasets, workspace numbers and spectra, or "absent".
std::string held(const KRTrunfile& r) {
  // A part is read through its accessors only after its valid flag has been seen, so a run whose
  // flag was cleared and a run whose data was reset give the same text even though the first still
  // holds its arrays.
  std::ostringstream o;
  o << (KRFvalid(r) ? "valid" : "not valid") << " run \"" << r.title.trimmed() << "\"";
  // Label and pointer travel together so that both data parts go through the same code. The
  // pointers refer into `r`, and nothing is copied.
  for (const auto& [name, d] : {std::pair{"det_data", &r.det_data}, std::pair{"mon_data", &r.mon_data}}) {
    o << "; " << name << ": ";
    // Without this test, data left behind a cleared flag would show up in the text, and the
    // comparison in EveryOperationTakesDataNotValidForNone would fail for results that count as
    // equal.
    if (!KRFvalid(*d)) {
      o << "absent";
      continue;
    }
    o << PrintToString(test::values_of(*d)) << " workspaces " << PrintToString(test::ints_of(d->workspace.work_no))
      << " spectra " << PrintToString(test::ints_of(d->bridge.ws_bridge.spec_no));
  }
  return o.str();
}

// Results are compared as text because a NaN is not equal to itself. An output still holding its
// starting NaN gives the same word for both runs and so compares equal.
std::string number(double v) { return PrintToString(v); }

/// The lines an operation printed, whether it failed, and what it gave.
struct Outcome {
  Lines lines;
  bool failed = false;
  std::string result;
  // The defaulted comparison takes in all three fields, so two outcomes with the same result still
  // differ if one printed another message or set the error status.
  friend bool operator==(const Outcome&, const Outcome&) = default;
};
// GoogleTest finds this by argument-dependent lookup when a comparison of outcomes fails, so it
// has to stay in the namespace of Outcome.
[[maybe_unused]] void PrintTo(const Outcome& o, std::ostream* os) {
  *os << (o.failed ? "failed, " : "no error, ") << PrintToString(o.lines) << ", giving " << o.result;
}

/// The run an operation is given: as populated, integrated along x, remapped into pairs, or with
/// one monitor workspace.
enum class Subject { populated, integrated, remapped, one_monitor };

// One row of the table made by `operations`. `apply` may change the run it is given, so callers
// pass a copy. Anything that should take part in the comparison has to be in the returned text,
// apart from printed lines and the status, which `outcome` collects itself.
struct Operation {
  const char* name;
  Subject subject;
  /// The operation on the run, what it gives back as text.
  std::function<std::string(KRTrunfile&, KRTstatus&)> apply;
};

// SetUp builds the runs once for each test, and they then serve as masters: `subject` lends them
// as const, and operations work on copies. A change to a master would carry over into the
// operations that follow in the loop.
class AbsentData : public test::PopulatedRunTest {
 protected:
  // The base fixture is set up before anything here uses `path`, `description` or `populated_run`.
  void SetUp() override {
    PopulatedRunTest::SetUp();
    // Detector spectra 3 to 6 in pairs.
    test::write_object_file(path("pairs.nxs"), test::map_of({{1, {3, 4}}, {2, {5, 6}}}), "map");
    // Output printed up to here is taken and dropped, so that it cannot be mistaken for lines of
    // an operation under test.
    standin::take_output();
    populated = populated_run();
    pairs = source_of({{path("pairs.nxs"), "detmapfile", "undefined"}});
    // An empty list of files, handed to the two solid operations where a map source is required.
    no_map = source_of({});
    KRTstatus s;
    KRFintegrate_x_det_runfile(integrated, populated, {test::kNaN, test::kNaN}, s);
    // The remapping works in place, so it gets a copy and `populated` keeps its own workspaces.
    remapped = test::copy_of(populated);
    KRFremap_runfile(remapped, pairs, s);
    one_monitor = test::copy_of(populated);
    // Only the monitor data is replaced. The detector data of this run remains that of
    // `populated`.
    KRFcopy(test::monitors_at(description.L1, description.ei, {-1.5}, {0}), one_monitor.mon_data, s);
    standin::take_output();
    // One status runs through all the steps and is looked at once. A fatal failure in SetUp keeps
    // GoogleTest from running the test body on half-built runs.
    ASSERT_FALSE(failed(s));
  }

  // The reference is to a member of the fixture, so it must not outlive the test. Callers that
  // want to change the run copy it first.
  const KRTrunfile& subject(Subject k) const {
    switch (k) {
      case Subject::integrated: return integrated;
      case Subject::remapped: return remapped;
      case Subject::one_monitor: return one_monitor;
      // This case leaves the switch for the return below, which gives the function a value on
      // every path. With no default label, a compiler can warn when an enumerator is added without
      // a case.
      case Subject::populated: break;
    }
    return populated;
  }

  /// The operation on a copy of its run, the part cleared or reset first; the cleared part must be
  /// left as it was.
  Outcome outcome(const Operation& op, KRTdata KRTrunfile::*part, bool clear) {
    // A fresh copy for each call keeps the effects of one operation away from the next, and the
    // cleared run and the reset run start from equal data.
    KRTrunfile run = test::copy_of(subject(op.subject));
    KRTstatus status;
    // The two branches are the two sides of the comparison. Clearing takes away the flag and
    // leaves the arrays in place, while destroying and resetting makes a part that holds no data
    // of its own.
    if (clear) {
      KRFclear_valid(run.*part);
    } else {
      KRFdestroy(run.*part, status);
      KRFreset(run.*part, status);
    }
    // Taken after the part was cleared or reset and before the operation runs, so any difference
    // seen afterwards is the work of the operation.
    const std::vector<test::DatasetValues> kept = test::values_of(run.*part);
    Outcome o;
    // The operation has to run before the lines and the status are read, because it produces both
    // of them.
    o.result = op.apply(run, status);
    o.lines = test::printed();
    o.failed = failed(status);
    // An operation must not turn the part valid again, for instance by marking the whole run's
    // data valid once it is done.
    EXPECT_FALSE(KRFvalid(run.*part)) << op.name;
    EXPECT_EQ(test::values_of(run.*part), kept) << op.name << ": the part not valid is left as it was";
    return o;
  }

  /// The operations that take a run's data, with parameters under which they succeed on the run.
  std::vector<Operation> operations() const {
    const KRTdataset_2d& d = populated.det_data.datasets.flat()[0];
    // The limits come from the first detector dataset, so they lie within its x range. With x from
    // 100 to 1100, `step` is 100, `bins` is {100, 100, 1100} and the background operation gets the
    // range 100 to 300.
    const double lo = d.x.flat().front(), hi = d.x.flat().back(), step = (hi - lo) / 10;
    const Doubles bins{lo, step, hi};
    const double ei = description.ei;
    // The solid operations are handed two runs, so the text covers both, and a change to either
    // one is noticed.
    const auto run_and = [](const KRTrunfile& r, const KRTrunfile& other) { return held(r) + " | " + held(other); };
    // For operations that write their result to another run. The text describes that new run, and
    // the source run is checked by `outcome` for its absent part only.
    const auto new_run = [](void (*op)(KRTrunfile&, const KRTrunfile&, std::array<double, 2>, KRTstatus&)) {
      return [op](KRTrunfile& r, KRTstatus& s) {
        KRTrunfile out;
        op(out, r, {test::kNaN, test::kNaN}, s);
        return held(out);
      };
    };
    // For operations that change the run they are given: the text is taken from that same run
    // after the call.
    const auto in_place = [](std::function<void(KRTrunfile&, KRTstatus&)> op) {
      return [op](KRTrunfile& r, KRTstatus& s) {
        op(r, s);
        return held(r);
      };
    };
    // The result is turned into a DiagOutcome before `release`, and only that outcome is printed,
    // so nothing reads the result after it has been given back.
    const auto diag = [](const KRTrunfile& data, const KRTrunfile& van, KRTstatus& s) {
      test::DiagOutcome o;
      DiagResult result;
      KRFdiag_runfile(data, van, test::lenient_parameters(), result, s);
      o = test::outcome_of(result);
      result.release(s);
      return PrintToString(o);
    };
    return {
        {"units", Subject::populated,
         in_place([](KRTrunfile& r, KRTstatus& s) { KRFunits_runfile(r, s, test::code_axis("$w")); })},
        {"unitsrebin", Subject::populated, in_place([](KRTrunfile& r, KRTstatus& s) {
           // Lower end, step and upper end, in the same order as `bins`.
           const Doubles rebin{-400, 1, 90};
           KRFunitsrebin_runfile(r, s, test::code_axis("$w"), test::vec_of(rebin));
         })},
        {"monitor 2 offset", Subject::populated,
         [](KRTrunfile& r, KRTstatus& s) {
           // Starting from zeros gives a defined text even when the operation refuses the run and
           // writes nothing.
           std::array<double, 2> mon_ref{};
           KRFmonitor2_offset_runfile(r, mon_ref, s);
           return PrintToString(mon_ref);
         }},
        {"background", Subject::populated,
         in_place([=](KRTrunfile& r, KRTstatus& s) { KRFbackground_runfile(r, lo, lo + 2 * step, s); })},
        {"rebin_x_det", Subject::populated,
         in_place([=](KRTrunfile& r, KRTstatus& s) { KRFrebin_x_det_runfile(r, s, test::vec_of(bins)); })},
        {"rebin_x_mon", Subject::populated,
         in_place([=](KRTrunfile& r, KRTstatus& s) { KRFrebin_x_mon_runfile(r, s, test::vec_of(bins)); })},
        {"rebin_x", Subject::populated,
         in_place([=](KRTrunfile& r, KRTstatus& s) { KRFrebin_x_runfile(r, s, test::vec_of(bins)); })},
        {"regroup_x_det", Subject::populated,
         in_place([=](KRTrunfile& r, KRTstatus& s) { KRFregroup_x_det_runfile(r, bins, s); })},
        {"regroup_x_mon", Subject::populated,
         in_place([=](KRTrunfile& r, KRTstatus& s) { KRFregroup_x_mon_runfile(r, bins, s); })},
        {"regroup_x", Subject::populated,
         in_place([=](KRTrunfile& r, KRTstatus& s) { KRFregroup_x_runfile(r, bins, s); })},
        {"rebunch_x_det", Subject::populated,
         in_place([](KRTrunfile& r, KRTstatus& s) { KRFrebunch_x_det_runfile(r, 2, s); })},
        {"rebunch_x_mon", Subject::populated,
         in_place([](KRTrunfile& r, KRTstatus& s) { KRFrebunch_x_mon_runfile(r, 2, s); })},
        {"rebunch_x", Subject::populated,
         in_place([](KRTrunfile& r, KRTstatus& s) { KRFrebunch_x_runfile(r, 2, s); })},
        {"shift_x", Subject::populated, in_place([](KRTrunfile& r, KRTstatus& s) { KRFshift_x_runfile(r, 5, s); })},
        {"integrate_x_mon", Subject::populated, new_run(KRFintegrate_x_mon_runfile)},
        {"integrate_x_det", Subject::populated, new_run(KRFintegrate_x_det_runfile)},
        {"integrate_x", Subject::populated, new_run(KRFintegrate_x_runfile)},
        {"remap", Subject::populated,
         in_place([this](KRTrunfile& r, KRTstatus& s) { KRFremap_runfile(r, pairs, s); })},
        {"solid, the sample", Subject::populated,
         [this, run_and](KRTrunfile& r, KRTstatus& s) {
           // The white-beam run is a complete copy here, so the absent part belongs to the sample
           // run alone. The next entry swaps the roles.
           KRTrunfile white = test::copy_of(integrated);
           KRFsolid_runfile(r, no_map, white, s);
           return run_and(r, white);
         }},
        {"solid, the white beam", Subject::integrated,
         [this, run_and](KRTrunfile& white, KRTstatus& s) {
           // Here the run under test is the white beam and the sample is complete, which exercises
           // the second place where solid takes data.
           KRTrunfile r = test::copy_of(populated);
           KRFsolid_runfile(r, no_map, white, s);
           return run_and(r, white);
         }},
        {"tubes_to_spectra", Subject::remapped,
         [](KRTrunfile& r, KRTstatus& s) {
           // The mask starts as a default object. Its flag goes into the text, so a mask that was
           // never filled differs from a valid one without elements.
           KRTmask spectra;
           KRFtubes_to_spectra_runfile(r, test::mask_of({2}), spectra, s);
           return std::string(KRFvalid(spectra) ? "valid " : "not valid ") +
                  PrintToString(test::ints_of(spectra.mask_array));
         }},
        {"mon_norm", Subject::populated,
         in_place([=](KRTrunfile& r, KRTstatus& s) { KRFmon_norm_runfile(r, 1, {lo, hi}, 1000, s); })},
        {"peak_norm", Subject::populated,
         in_place([=](KRTrunfile& r, KRTstatus& s) { KRFpeak_norm_runfile(r, 1, ei, 1000, s); })},
        {"charge_norm", Subject::populated,
         in_place([](KRTrunfile& r, KRTstatus& s) { KRFcharge_norm_runfile(r, 1000, s); })},
        {"absolute_norm", Subject::populated,
         in_place([](KRTrunfile& r, KRTstatus& s) { KRFabsolute_norm_runfile(r, 4, s); })},
        {"corr", Subject::populated, in_place([](KRTrunfile& r, KRTstatus& s) { KRFeffic_norm_runfile(r, s); })},
        {"getei", Subject::populated,
         [=](KRTrunfile& r, KRTstatus& s) {
           // The energy goes in as the starting value and comes out as the result. If the
           // operation leaves both outputs alone, the text is that energy followed by six zeros.
           double energy = ei;
           std::array<double, 6> record{};
           KRFgetei_runfile(r, energy, record, {1, 2}, s);
           return number(energy) + " " + PrintToString(record);
         }},
        {"moncorr", Subject::one_monitor,
         [=](KRTrunfile& r, KRTstatus& s) {
           // NaN marks a result that was not written, and `number` makes it comparable.
           double counts = test::kNaN;
           KRFmoncorr_runfile(r, counts, ei, 100, s);
           return number(counts);
         }},
        {"diag, the data run", Subject::integrated,
         [this, diag](KRTrunfile& r, KRTstatus& s) { return diag(r, integrated, s); }},
        {"diag, the vanadium run", Subject::integrated,
         [this, diag](KRTrunfile& r, KRTstatus& s) { return diag(integrated, r, s); }},
        {"monovan", Subject::integrated,
         [](KRTrunfile& r, KRTstatus& s) {
           double median = test::kNaN;
           KRFmonovan_runfile(r, test::lenient_parameters(), median, s);
           return number(median);
         }},
        {"getdetdata", Subject::populated,
         [](KRTrunfile& r, KRTstatus& s) {
           // The number of datasets is enough here: their values are compared by `outcome` on the
           // run they came from.
           PlainArray<KRTdataset_2d, 1> datasets;
           KRFgetdetdata_runfile(r, datasets, s);
           return std::to_string(datasets.size());
         }},
        {"getmondata", Subject::populated,
         [](KRTrunfile& r, KRTstatus& s) {
           PlainArray<KRTdataset_2d, 1> datasets;
           KRFgetmondata_runfile(r, datasets, s);
           return std::to_string(datasets.size());
         }},
        {"plus, the first run", Subject::populated,
         [this](KRTrunfile& r, KRTstatus& s) {
           // The run under test is the first operand and the complete run the second. The minus
           // entry puts it second, so between them both operand positions meet absent data.
           KRTrunfile out;
           KRFplus_runfile(out, r, populated, s);
           return held(out);
         }},
        {"minus, the second run", Subject::populated,
         [this](KRTrunfile& r, KRTstatus& s) {
           KRTrunfile out;
           KRFminus_runfile(out, populated, r, s);
           return held(out);
         }},
        {"times a number", Subject::populated,
         [](KRTrunfile& r, KRTstatus& s) {
           KRTrunfile out;
           KRFtimes_runfile_scalar(out, r, 3, s);
           return held(out);
         }},
        {"a number over the run", Subject::populated,
         [](KRTrunfile& r, KRTstatus& s) {
           KRTrunfile out;
           KRFdivide_scalar_runfile(out, 3, r, s);
           return held(out);
         }},
        {"log", Subject::populated,
         [](KRTrunfile& r, KRTstatus& s) {
           KRTrunfile out;
           KRFlog_runfile(out, r, s);
           return held(out);
         }},
        {"deriv1x", Subject::populated,
         [](KRTrunfile& r, KRTstatus& s) {
           KRTrunfile out;
           KRFderiv1x_runfile(out, r, s);
           return held(out);
         }},
    };
  }

  KRTrunfile populated, integrated, remapped, one_monitor;
  KRTdata_source pairs, no_map;
};

// For both data parts and each operation, three runs are made from the same master: one untouched,
// one with the part reset and one with only its flag cleared. The last two must agree in lines,
// status and result.
TEST_F(AbsentData, EveryOperationTakesDataNotValidForNone) {
  // Pointers to members let one loop body work on either data part, with the name alongside for
  // the failure message.
  for (const auto& [part, part_name] :
       {std::pair{&KRTrunfile::det_data, "det_data"}, std::pair{&KRTrunfile::mon_data, "mon_data"}}) {
    for (const Operation& op : operations()) {
      // The parameters make every operation work on the run as it is.
      KRTrunfile run = test::copy_of(subject(op.subject));
      KRTstatus status;
      op.apply(run, status);
      // The lines of this trial run are dropped here, or they would be counted among those of the
      // first outcome.
      test::printed();
      // Without this check, parameters that fail on any run could make both outcomes fail alike,
      // and the comparison would pass without having tested absent data.
      ASSERT_FALSE(failed(status)) << op.name;
      const Outcome without = outcome(op, part, false);
      const Outcome cleared = outcome(op, part, true);
      EXPECT_EQ(cleared, without) << op.name << " of a run whose " << part_name << " is not valid";
    }
  }
}

// The same damaged data object is checked on its own, as a valid part of the run and as a part
// whose flag is clear. Only the last must pass.
TEST_F(AbsentData, TheCheckOfARunLooksAtTheDataItHoldsOnly) {
  for (const auto& [part, part_name] :
       {std::pair{&KRTrunfile::det_data, "det_data"}, std::pair{&KRTrunfile::mon_data, "mon_data"}}) {
    SCOPED_TRACE(part_name);
    // A bridge of three workspaces and two counts of spectra fails the data object's own check.
    KRTrunfile run = test::copy_of(populated);
    KRTstatus status;
    KRFcheck(run, status);
    // The untouched run prints nothing, so the lines that follow come from the damage done next.
    ASSERT_EQ(test::printed(), Lines{});
    KRFreallocDims((run.*part).bridge.ws_bridge.work_no, {3}, true, status);
    KRFcheck(run.*part, status);
    ASSERT_TRUE(failed(status));
    const Lines own = test::printed();
    // An empty list would let the comparison with the run's check succeed on two silent checks.
    ASSERT_FALSE(own.empty());
    // Valid, it is the run's: the run's check fails with the data object's message.
    KRTstatus held;
    // A new status, since the one above has already failed and could not show that this check
    // fails by itself.
    KRFcheck(run, held);
    EXPECT_EQ(test::printed(), own);
    EXPECT_TRUE(failed(held));
    // Not valid, it is no part of the run: the run's check passes.
    KRFclear_valid(run.*part);
    // The flag is the only thing changed since the failing check, and the wrong array is still
    // there, so a pass shows that the flag decides.
    KRTstatus after;
    KRFcheck(run, after);
    EXPECT_EQ(test::printed(), Lines{});
    EXPECT_FALSE(failed(after));
  }
}

}  // namespace
}  // namespace vx
