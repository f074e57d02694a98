// The detector record: default state, reference count, set, create, the three getters and the
// means over rows; subsets of rows and appending; the standard routines (check, destroy, copy, a
// NeXus round trip) and the operations as MATLAB calls them.
#include "instrument/detector.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "binding/class_template.hpp"
#include "console_lines.hpp"
#include "dataset_2d/host_support.hpp"
#include "files/fileio.hpp"
#include "instrument_support.hpp"
#include "scratch_folder.hpp"
#include "standin_classes.hpp"
#include "standin_fixture.hpp"

namespace vx {
namespace {

using test::E;
using test::kNaN;
using test::Lines;
using test::printed;

using test::Doubles;
using test::doubles_of;
using test::Ints;
using test::ints_of;
using test::rows_of;

// The template parameter E hides test::E, the builder of expected error lines, inside this helper.
// The result is an independent copy in a std::vector, so it can be compared with the Ints and
// Doubles of the expected rows in one go.
template <class E>
std::vector<E> values_of(const PlainArray<E, 1>& a) {
  return std::vector<E>(a.flat().begin(), a.flat().end());
}
template <class E>
std::vector<E> values_of(Vec<const E> v) {
  std::vector<E> out;
  for (Index i = 0; i < v.size(); ++i) out.push_back(v[i]);
  return out;
}

using Rows = test::DetectorRows;

/// Three solid detectors, and two more to append.
const Rows kThree{{1, 2, 3},  {7, 8, 9}, {0.5, 0.25, 0.125}, {1e-3, 2e-3, 3e-3}, {10, 20, 30},      {1.5, 2.5, 3.5},
                  {-5, 0, 5}, {4, 5, 6}, {1, 1, 1},          {1, 2, 3},          {0.01, 0.02, 0.03}};
// Most values carry on where kThree stops (checksum 4 and 5, theta 40 and 50), so a joined array
// shows at once whether a row was lost or moved. type_index starts again at 1.
const Rows kTwo{{4, 5},   {10, 11}, {0.75, 1}, {4e-3, 5e-3}, {40, 50},    {4.5, 5.5},
                {10, 15}, {7, 8},   {2, 2},    {1, 2},       {0.04, 0.05}};

using Fields = vx::Given<KRTdetector>;
using Outputs = Wanted<KRTdetector>;
using PlainOutputs = WantedAlloc<KRTdetector>;

/// The rows as the arguments of set, create and append.
struct RowsGiven {
  explicit RowsGiven(const Rows& r) : rows(r) {}
  // A null pointer leaves the nested field out of the arguments, which is not the same as passing
  // an object that is not valid: the first means "not given", the second is passed on and can be
  // refused. The eleven arrays are given in every case, even when one of them is empty.
  [[nodiscard]] Fields fields(const KRTgeometry* g = nullptr, const KRTdet_he3* he3 = nullptr,
                              const KRTdet_solid* solid = nullptr) const {
    Fields f;
    f.with(&KRTdetector::checksum, rows.checksum)
        .with(&KRTdetector::det_no, rows.det_no)
        .with(&KRTdetector::delay_time, rows.delay_time)
        .with(&KRTdetector::dead_time, rows.dead_time)
        .with(&KRTdetector::theta, rows.theta)
        .with(&KRTdetector::L2, rows.L2)
        .with(&KRTdetector::phi, rows.phi)
        .with(&KRTdetector::group_index, rows.group_index)
        .with(&KRTdetector::det_type, rows.det_type)
        .with(&KRTdetector::type_index, rows.type_index)
        .with(&KRTdetector::omega, rows.omega);
    if (g != nullptr) f.with(&KRTdetector::geometry, g);
    if (he3 != nullptr) f.with(&KRTdetector::det_he3, he3);
    if (solid != nullptr) f.with(&KRTdetector::det_solid, solid);
    return f;
  }
  // A copy rather than a reference, so the values live as long as this object and do not depend on
  // the Rows it was built from. Keep the RowsGiven alive while Fields made from it are in use.
  Rows rows;
};

// A failed create is reported by the non-fatal EXPECT and the table is still returned, so a test
// that goes on after such a report works with a table that may not be valid.
KRTdet_solid solid_table(const Ints& checksum, const Doubles& macro_xs) {
  KRTstatus s;
  KRTdet_solid t;
  KRFcreate_fields(
      t, vx::Given<KRTdet_solid>().with(&KRTdet_solid::checksum, checksum).with(&KRTdet_solid::macro_xs, macro_xs), s);
  EXPECT_FALSE(failed(s));
  return t;
}
KRTdet_he3 he3_table(const Ints& checksum, const Doubles& pressure, const Doubles& wall) {
  KRTstatus s;
  KRTdet_he3 t;
  KRFcreate_fields(t,
                   vx::Given<KRTdet_he3>()
                       .with(&KRTdet_he3::checksum, checksum)
                       .with(&KRTdet_he3::gas_pressure, pressure)
                       .with(&KRTdet_he3::wall_thickness, wall),
                   s);
  EXPECT_FALSE(failed(s));
  return t;
}
/// The placeholder geometry of n elements, valid.
KRTgeometry geometry_of(std::int32_t n) {
  KRTstatus s;
  KRTgeometry g;
  // One list entry per element, all of them 1. n must not be negative, since the cast to
  // std::size_t would turn it into a huge length.
  const Ints list(static_cast<std::size_t>(n), 1);
  KRFcreate_default_geometry(g, list, s);
  EXPECT_FALSE(failed(s));
  return g;
}

// Fixture for the tests that call the C++ routines directly. The tests start from made() and
// change only what they are about.
class Detector : public testing::StandinTest {
 protected:
  /// A valid detector of these rows with a solid table of three rows and a geometry of as many elements.
  KRTdetector made(const Rows& r = kThree) {
    KRTstatus s;
    KRTdetector d;
    const KRTdet_solid solid = solid_table({1, 2, 3}, {0.1, 0.2, 0.3});
    // The element count follows the length of checksum alone. Rows whose other arrays are shorter
    // or longer, as some tests use, still give a valid detector, because create stores arrays of
    // unequal length.
    const KRTgeometry g = geometry_of(static_cast<std::int32_t>(r.checksum.size()));
    const RowsGiven given(r);
    KRFcreate_fields(d, given.fields(&g, nullptr, &solid), s);
    // The streamed message is evaluated only when the expectation fails. A passing call therefore
    // leaves the console as it is, and whatever it printed would turn up in the next printed() of
    // the test.
    EXPECT_FALSE(failed(s)) << standin::take_output();
    return d;
  }
  // Shared by the calls of one test. A set or create that receives an already failed status does
  // nothing, so tests that provoke an error and then carry on use a fresh KRTstatus for the later
  // calls.
  KRTstatus status;
};

// ---------------------------------------------------------------------------------------------
// Record and reference count

TEST_F(Detector, DefaultStateFieldNamesAndReferenceCount) {
  KRTdetector d;
  EXPECT_EQ(d.base.entry_name, "unknown");
  // Initialised and valid are two separate states: a default detector has the first and not the
  // second. Many refusals below rest on that difference.
  EXPECT_TRUE(KRFinitialised(d.base));
  EXPECT_FALSE(KRFvalid(d));
  EXPECT_EQ(rows_of(d), Rows{});
  EXPECT_FALSE(d.geometry.base.valid || d.det_he3.base.valid || d.det_solid.base.valid);
  EXPECT_EQ(d.rows(), 0);
  std::vector<std::string> names;
  // The order matters as well as the names. Positions in the argument slots follow it, with base
  // at 0 and checksum at 1, and the pointer getter returns the same sequence without base.
  for_each_field(d, [&](std::string_view n, const auto&) { names.emplace_back(n); });
  EXPECT_EQ(names, (std::vector<std::string>{"base", "checksum", "det_no", "ref_count", "geometry", "delay_time",
                                             "dead_time", "theta", "L2", "phi", "group_index", "det_type", "det_he3",
                                             "det_solid", "type_index", "omega"}));
  // A constructed detector starts at 1, while KRFinit sets the count to 0. Add and release return
  // the count after the change, and release does not stop at zero: 0 becomes -1 without an error.
  EXPECT_EQ(d.ref_count, 1);
  EXPECT_EQ(KRFadd_ref_detector(d), 2);
  KRTdetector initialised;
  KRFinit(initialised, status);
  EXPECT_EQ(initialised.ref_count, 0);
  EXPECT_EQ(KRFadd_ref_detector(initialised), 1);
  EXPECT_EQ(KRFrelease_ref_detector(initialised), 0);
  EXPECT_EQ(KRFrelease_ref_detector(initialised), -1);
  EXPECT_FALSE(failed(status));
}

// ---------------------------------------------------------------------------------------------
// Set and create

TEST_F(Detector, RefusedSetsChangeNothing) {
  const KRTdetector valid = made();
  // Differs from the L2 of kThree in both length and values, so a set that wrote before refusing
  // would show up in the comparison with the rows taken beforehand.
  const Doubles l2{9, 9};
  struct Case {
    const char* what;
    bool valid_target;
    const KRTdetector* reference;
    bool earlier_error;
    Lines lines;
  };
  // Default constructed, hence initialised but not valid. The refusal is decided by the valid
  // flag, although its message speaks of an initialised object.
  const KRTdetector invalid_reference;
  const Case cases[] = {
      {"no reference, target not valid",
       false,
       nullptr,
       false,
       {E("Set can only be called on an initialised object (KRFset_detector)")}},
      {"reference not valid",
       true,
       &invalid_reference,
       false,
       {E("Reference object MUST be initialised (KRFset_detector)")}},
      {"an error before the call", true, nullptr, true, {}},
      {"an error before the call, with a valid reference", false, &valid, true, {}},
  };
  for (const Case& c : cases) {
    // Each case has its own status. When it has failed beforehand, the set returns without
    // printing, so the expected lines are empty although failed(s) is still true afterwards.
    KRTstatus s = c.earlier_error ? test::failed_status() : KRTstatus{};
    KRTdetector d = c.valid_target ? made() : KRTdetector{};
    const Rows before = rows_of(d);
    KRFset_fields(d, s, Fields().with(&KRTdetector::L2, l2), c.reference);
    EXPECT_TRUE(failed(s)) << c.what;
    EXPECT_EQ(printed(), c.lines) << c.what;
    EXPECT_EQ(rows_of(d), before) << c.what;
    EXPECT_EQ(d.base.valid, c.valid_target) << c.what;
  }
}

TEST_F(Detector, SetReplacesOnlyTheFieldsGiven) {
  KRTdetector d = made();
  const Doubles l2{4, 5, 6, 7};  // of another length: stored as it is
  KRFset_fields(d, status, Fields().with(&KRTdetector::L2, l2));
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(printed(), Lines{});
  Rows want = kThree;
  want.L2 = l2;
  EXPECT_EQ(rows_of(d), want);
  EXPECT_TRUE(d.geometry.base.valid && d.det_solid.base.valid);
  // Values that lie in the detector's own storage, the field's own and another's.
  const std::span<const double> own_tail(d.L2.data() + 1, 3);
  KRFset_fields(d, status, Fields().with(&KRTdetector::L2, own_tail));
  // Taken only after the previous set, because replacing L2 by three values may move its storage
  // and leave an older pointer dangling.
  const std::span<const double> other_head(d.L2.data(), 2);
  // theta takes its values from phi while phi itself is replaced in the same call. theta must end
  // up with the old phi {-5, 0, 5} and phi with {5, 6}, the head of L2, so the result must not
  // depend on which field is written first.
  KRFset_fields(d, status, Fields().with(&KRTdetector::theta, std::span<const double>(d.phi.flat()))
                               .with(&KRTdetector::phi, other_head));
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(doubles_of(d.L2), (Doubles{5, 6, 7}));
  EXPECT_EQ(doubles_of(d.theta), kThree.phi);
  EXPECT_EQ(doubles_of(d.phi), (Doubles{5, 6}));
}

TEST_F(Detector, SetWithAReferenceTakesEveryFieldUnlessGiven) {
  KRTdetector reference = made();
  // Raises the count of the reference to 2, so that the 1 expected in d further down can only be
  // its own count.
  KRFadd_ref_detector(reference);
  const KRTdet_he3 tubes = he3_table({1}, {10}, {0.5});
  KRFset_fields(reference, status, Fields().with(&KRTdetector::det_he3, tubes));
  // Not valid, which a set without a reference would refuse. With a valid reference the set is
  // accepted and makes the target valid.
  KRTdetector d;
  const Doubles theta{1, 2, 3};
  KRFset_fields(d, status, Fields().with(&KRTdetector::theta, theta), &reference);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(d.base.valid);
  Rows want = kThree;
  want.theta = theta;
  EXPECT_EQ(rows_of(d), want);
  EXPECT_EQ(doubles_of(reference.theta), kThree.theta);
  // The arrays are copied, not shared: changing or destroying the reference later leaves d alone.
  EXPECT_NE(d.L2.data(), reference.L2.data());
  EXPECT_TRUE(d.geometry.base.valid && d.det_he3.base.valid && d.det_solid.base.valid);
  EXPECT_EQ(d.geometry.count(), 3);
  EXPECT_EQ(doubles_of(d.det_he3.gas_pressure), Doubles{10});
  EXPECT_EQ(doubles_of(d.det_solid.macro_xs), (Doubles{0.1, 0.2, 0.3}));
  EXPECT_EQ(d.ref_count, 1) << "the reference count does not travel with a set";
  // A detector set from itself keeps what it holds.
  KRFset_fields(d, status, {}, &d);
  EXPECT_EQ(rows_of(d), want);
  // An array absent in the reference becomes absent.
  KRTdetector sparse = made();
  // The detector stays valid with one array missing. The set then has to remove the omega that d
  // already holds rather than keep the old values.
  KRFdeallocDims(sparse.omega, status);
  KRFset_fields(d, status, {}, &sparse);
  EXPECT_FALSE(d.omega.associated());
  EXPECT_FALSE(failed(status));
}

TEST_F(Detector, CreateRefusalsAndTheirOrder) {
  const KRTdet_solid solid = solid_table({1}, {0.5});
  const KRTdet_he3 he3 = he3_table({1}, {10}, {0.5});
  // A default constructed table is given but not valid, which leads to another message than
  // leaving the table out.
  const KRTdet_he3 bad_he3;
  const KRTdet_solid bad_solid;
  const KRTgeometry geometry = geometry_of(3);
  const KRTgeometry bad_geometry;
  const std::string no_table = "either KRTdet_solid or KRTdet_he3 objects MUST be present (KRFcreate_detector)";
  const std::string he3_msg = "KRTdet_he3 failure, all nested objects MUST be initialised (KRFcreate_detector)";
  const std::string solid_msg = "KRTdet_solid failure, all nested objects MUST be initialised (KRFcreate_detector)";
  const std::string geometry_msg = "KRTgeometry, all nested objects MUST be initialised (KRFcreate_detector)";
  struct Case {
    const char* what;
    const KRTgeometry* geometry;
    const KRTdet_he3* he3;
    const KRTdet_solid* solid;
    Lines lines;
  };
  // The expected lines fix the order of the checks. A missing table ends the call at once, so a
  // bad geometry beside it is not reported. Once a table is given, the nested objects are all
  // examined and each bad one adds its line, he3 before geometry. A valid he3 table does not make
  // up for a solid table that is not valid.
  const Case cases[] = {
      {"neither table", &geometry, nullptr, nullptr, {E(no_table)}},
      {"neither table nor a valid geometry", &bad_geometry, nullptr, nullptr, {E(no_table)}},
      {"geometry not valid", &bad_geometry, nullptr, &solid, {E(geometry_msg)}},
      {"he3 table and geometry not valid", &bad_geometry, &bad_he3, &solid, {E(he3_msg), E(geometry_msg)}},
      {"solid table not valid", &geometry, &he3, &bad_solid, {E(solid_msg)}},
  };
  const RowsGiven given(kTwo);
  for (const Case& c : cases) {
    // Each refusal is tried on an empty and on a filled target. In both, the rows and the valid
    // flag must come out as they went in, so create has to finish its checks before it writes.
    for (const bool was_valid : {false, true}) {
      KRTstatus s;
      KRTdetector d = was_valid ? made() : KRTdetector{};
      const Rows before = rows_of(d);
      KRFcreate_fields(d, given.fields(c.geometry, c.he3, c.solid), s);
      EXPECT_TRUE(failed(s)) << c.what;
      EXPECT_EQ(printed(), c.lines) << c.what;
      EXPECT_EQ(rows_of(d), before) << c.what;
      EXPECT_EQ(d.base.valid, was_valid) << c.what;
    }
  }
  // The arguments are acceptable this time, so the earlier error alone keeps the detector from
  // being created, and nothing is printed.
  KRTstatus s = test::failed_status();
  KRTdetector d;
  KRFcreate_fields(d, given.fields(&geometry, nullptr, &solid), s);
  EXPECT_EQ(printed(), Lines{});
  EXPECT_FALSE(d.base.valid);
}

TEST_F(Detector, CreateWithEitherTable) {
  const KRTgeometry geometry = geometry_of(2);
  const KRTdet_solid solid = solid_table({1}, {0.5});
  const KRTdet_he3 he3 = he3_table({1}, {10}, {0.5});
  const RowsGiven given(kTwo);
  for (const bool use_he3 : {false, true}) {
    // A new detector in each turn, so the table that is not given is still in its default state
    // and the check that it is not valid means something.
    KRTdetector d;
    KRFcreate_fields(d, given.fields(&geometry, use_he3 ? &he3 : nullptr, use_he3 ? nullptr : &solid), status);
    EXPECT_FALSE(failed(status));
    EXPECT_TRUE(d.base.valid);
    EXPECT_EQ(rows_of(d), kTwo);
    EXPECT_EQ(d.det_he3.base.valid, use_he3);
    EXPECT_EQ(d.det_solid.base.valid, !use_he3);
    EXPECT_TRUE(d.geometry.base.valid);
  }
  // Arrays of different lengths are stored as they are.
  Rows ragged = kTwo;
  // phi has four entries and det_no one, against a checksum of two. Create compares no lengths,
  // whereas append refuses such rows.
  ragged.phi = {1, 2, 3, 4};
  ragged.det_no = {9};
  KRTdetector d;
  const RowsGiven r(ragged);
  KRFcreate_fields(d, r.fields(&geometry, nullptr, &solid), status);
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(printed(), Lines{});
  EXPECT_EQ(rows_of(d), ragged);
}

// ---------------------------------------------------------------------------------------------
// Getters and means

TEST_F(Detector, GetFillsEachOutputByItself) {
  const KRTdetector d = made();
  // Lengths are chosen so that two outputs do not fit the three rows: det_no has 2 entries and l2
  // has 4. One is an integer and one a real array, which gives one line from each kind of getter.
  Ints checksum(3), det_no(2);
  Doubles l2(4), theta(3), phi(3, 0.0);
  KRTgeometry geometry;
  KRTdet_solid solid;
  KRFget_fields(d, status,
                Outputs()
                    .with(&KRTdetector::checksum, std::span<std::int32_t>(checksum))
                    .with(&KRTdetector::det_no, std::span<std::int32_t>(det_no))
                    .with(&KRTdetector::geometry, geometry)
                    .with(&KRTdetector::theta, std::span<double>(theta))
                    .with(&KRTdetector::L2, std::span<double>(l2))
                    .with(&KRTdetector::phi, std::span<double>(phi))
                    .with(&KRTdetector::det_solid, solid));
  // The det_no failure does not end the call: theta, phi and the nested objects that come after it
  // are still filled. A getter that stopped at the first error would leave them at their defaults.
  EXPECT_EQ(printed(), (Lines{E("supplied array must be correct length to receivearray (KRFget_integer)"),
                              E("supplied array must be correct length to receivearray (KRFget_real)")}));
  EXPECT_EQ(checksum, kThree.checksum);
  EXPECT_EQ(det_no, (Ints{0, 0}));
  // l2 started as zeros, so NaN shows that the getter overwrites a real output of the wrong
  // length. An integer output has no NaN and holds zeros instead.
  for (double v : l2) EXPECT_TRUE(std::isnan(v));
  EXPECT_EQ(theta, kThree.theta);
  EXPECT_EQ(phi, kThree.phi);
  EXPECT_TRUE(geometry.base.valid && solid.base.valid);
  EXPECT_EQ(geometry.count(), 3);
}

TEST_F(Detector, GetWithAllocationSizesEveryOutput) {
  KRTdetector d = made();
  // An array absent in the detector must give an output that is allocated with no elements, not
  // one left unallocated. The output starts with five elements, so the old length has to go as
  // well.
  KRFdeallocDims(d.checksum, status);
  PlainArray<std::int32_t, 1> checksum, type_index;
  PlainArray<double, 1> omega, delay;
  checksum.allocate({5});
  // One element against the three of the detector, so the getter has to resize this output.
  // type_index and omega start unallocated and cover the remaining case.
  delay.allocate({1});
  KRFget_alloc_fields(d, status,
                      PlainOutputs()
                          .with(&KRTdetector::checksum, &checksum)
                          .with(&KRTdetector::delay_time, &delay)
                          .with(&KRTdetector::type_index, &type_index)
                          .with(&KRTdetector::omega, &omega));
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(checksum.allocated());
  EXPECT_EQ(checksum.size(), 0);
  EXPECT_EQ(values_of(delay), kThree.delay_time);
  EXPECT_EQ(values_of(type_index), kThree.type_index);
  EXPECT_EQ(values_of(omega), kThree.omega);
}

TEST_F(Detector, PointerGetterSharesTheStorage) {
  KRTdetector d = made();
  // Fifteen names for the sixteen fields, since base is not part of the result. The binding goes
  // by position, so a change in the field order must be repeated here.
  const auto& [checksum, det_no, ref_count, geometry, delay_time, dead_time, theta, L2, phi, group_index, det_type,
               det_he3, det_solid, type_index, omega] = KRFget_ptr_fields(d);
  EXPECT_EQ(det_no.data(), d.det_no.data());
  EXPECT_EQ(L2.data(), d.L2.data());
  EXPECT_EQ(&geometry, &d.geometry);
  EXPECT_EQ(std::vector<double>(delay_time.begin(), delay_time.end()), kThree.delay_time);
  EXPECT_EQ(std::vector<double>(omega.begin(), omega.end()), kThree.omega);
  // Written through the detector and read through the getter's view, which proves one shared
  // storage. Both indices count from 0, unlike the row lists of the means and subsets, which count
  // from 1.
  d.L2(1) = 42;
  EXPECT_EQ(L2[1], 42);
  const KRTdetector empty;
  // Element 0 is checksum. An array that is absent appears as a view of size 0.
  EXPECT_EQ(std::get<0>(KRFget_ptr_fields(empty)).size(), 0U);
}

TEST_F(Detector, MeansOverListsOfRows) {
  Rows r = kThree;
  // Only checksum and L2 get a fourth row, while the other arrays keep three. The last expectation
  // of this test needs that difference.
  r.checksum = {1, 2, 3, 4};
  r.L2 = {1, 2, 3, 4};
  const KRTdetector d = made(r);
  struct Case {
    const char* what;
    Ints rows;
    double mean;  // NaN: no mean
  };
  // Rows count from 1 and a repeated row counts each time: {2, 2, 4} gives (2 + 2 + 4) / 3. One
  // bad entry spoils the whole mean, as with {1, 0}. Row 0 has no value here, although a subset
  // accepts it.
  const Case cases[] = {
      {"rows 2, 2, 4", {2, 2, 4}, (2.0 + 2.0 + 4.0) / 3.0},
      {"one row", {3}, 3.0},
      {"an empty list", {}, kNaN},
      {"row 0", {1, 0}, kNaN},
      {"a row past the end", {1, 5}, kNaN},
      {"a negative row", {-1}, kNaN},
  };
  for (const Case& c : cases) {
    const double got = KRFmean_L2_detector(d, c.rows);
    // NaN compares unequal to itself, so the cases without a mean need isnan instead of a
    // comparison with the expected value.
    if (std::isnan(c.mean))
      EXPECT_TRUE(std::isnan(got)) << c.what;
    else
      EXPECT_DOUBLE_EQ(got, c.mean) << c.what;
  }
  // Each mean reads its own field; rows 1 and 3 of three (a field shorter than the list's row: NaN).
  const Ints rows{1, 3};
  // theta gives (10 + 30) / 2 = 20, and phi gives (-5 + 5) / 2 = 0.
  EXPECT_DOUBLE_EQ(KRFmean_theta_detector(d, rows), 20.0);
  EXPECT_DOUBLE_EQ(KRFmean_phi_detector(d, rows), 0.0);
  EXPECT_DOUBLE_EQ(KRFmean_delay_time_detector(d, rows), (0.5 + 0.125) / 2);
  EXPECT_DOUBLE_EQ(KRFmean_dead_time_detector(d, rows), (1e-3 + 3e-3) / 2);
  // Row 4 exists in checksum and L2 but not in theta. The limit is the length of the field being
  // averaged, not the row count of the detector.
  EXPECT_TRUE(std::isnan(KRFmean_theta_detector(d, Ints{4})));
}

// ---------------------------------------------------------------------------------------------
// Check and destroy

TEST_F(Detector, CheckRunsTheChecksOfValidNestedObjectsOnly) {
  KRTdetector d = made();
  // A valid geometry whose one shape entry fails its own check.
  KRTshape& entry = d.geometry.shape.flat()[0];
  entry.shape_type = kShapeSphere;
  // The entry needs storage for its single dimension before the negative value can be written to
  // it.
  KRFallocDims(entry.dimensions, {1, 1}, status);
  entry.dimensions(0, 0) = -1;
  KRFcheck(d, status);
  EXPECT_EQ(printed(), Lines{E("Invalid sphere parameters - failed in KRFcheck_sphere")});
  // The bad shape stays in place and only the flag changes, so the silence that follows shows that
  // a geometry which is not valid is skipped.
  d.geometry.base.valid = false;
  // status already holds the failure from above, so the repeated checks need a new one to show
  // that they add no error of their own.
  KRTstatus clean;
  KRFcheck(d, clean);
  KRFcheck(d, clean);
  EXPECT_FALSE(failed(clean));
  EXPECT_EQ(printed(), Lines{});
}

TEST_F(Detector, DestroyReleasesArraysAndValidPartsOnly) {
  KRTdetector d = made();
  d.base.entry_name = "bank";
  KRFadd_ref_detector(d);
  const KRTdet_he3 tubes = he3_table({1}, {10}, {0.5});
  KRFset_fields(d, status, Fields().with(&KRTdetector::det_he3, tubes));
  // The arrays inside the geometry stay allocated, so its element count can tell afterwards
  // whether destroy went into it.
  d.geometry.base.valid = false;
  KRFdestroy(d, status);
  EXPECT_FALSE(failed(status));
  EXPECT_FALSE(d.base.valid);
  EXPECT_EQ(rows_of(d), Rows{});
  EXPECT_EQ(d.base.entry_name, "bank");
  // The default 1 plus the one reference added. Destroy neither waits for the count to fall nor
  // resets it, and it keeps the entry name too.
  EXPECT_EQ(d.ref_count, 2);
  EXPECT_FALSE(d.det_he3.base.valid || d.det_he3.checksum.associated());
  EXPECT_FALSE(d.det_solid.base.valid || d.det_solid.macro_xs.associated());
  EXPECT_EQ(d.geometry.count(), 3) << "a geometry that is not valid is not touched";
  // The generic destroy takes the same route.
  KRTdetector e = made();
  KRFdestroy(e, status);
  // Here the geometry was still valid, so it is destroyed with the rest, unlike the one above.
  EXPECT_FALSE(e.base.valid || e.geometry.base.valid || e.L2.associated());
}

// ---------------------------------------------------------------------------------------------
// Subsets

TEST_F(Detector, SubsetsOfRows) {
  Rows r = kThree;
  r.L2 = {1.5, 2.5, 3.5};
  r.det_no = {7, 8, 9};
  const KRTdetector d = made(r);
  // Rows count from 1, and 0 is a permitted entry that stands for no row: it yields 1 in integer
  // and real outputs alike. L2 {1.5, 2.5, 3.5} therefore gives {3.5, 1.0, 1.5}, in the order of
  // the list.
  const Ints list{3, 0, 1};
  PlainArray<double, 1> l2, omega, untouched;
  PlainArray<std::int32_t, 1> det_no, type_index;
  untouched.allocate({2});
  KRFget_subset_detector(d, status, list,
                         PlainOutputs()
                             .with(&KRTdetector::det_no, &det_no)
                             .with(&KRTdetector::L2, &l2)
                             .with(&KRTdetector::type_index, &type_index)
                             .with(&KRTdetector::omega, &omega));
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(printed(), Lines{});
  EXPECT_EQ(values_of(l2), (Doubles{3.5, 1.0, 1.5}));
  EXPECT_EQ(values_of(det_no), (Ints{9, 1, 7}));
  EXPECT_EQ(values_of(type_index), (Ints{3, 1, 1}));
  EXPECT_EQ(values_of(omega), (Doubles{0.03, 1.0, 0.01}));
  EXPECT_EQ(untouched.size(), 2);
  // An output that already has the list's length keeps its storage.
  const double* storage = l2.data();
  KRFget_subset_detector(d, status, Ints{2, 2, 2}, PlainOutputs().with(&KRTdetector::L2, &l2));
  EXPECT_EQ(l2.data(), storage);
  EXPECT_EQ(values_of(l2), (Doubles{2.5, 2.5, 2.5}));
  // An empty list gives empty outputs.
  KRFget_subset_detector(d, status, Ints{},
                         PlainOutputs().with(&KRTdetector::det_no, &det_no).with(&KRTdetector::L2, &l2));
  EXPECT_TRUE(l2.allocated() && det_no.allocated());
  EXPECT_EQ(l2.size() + det_no.size(), 0);
  EXPECT_FALSE(failed(status));
}

TEST_F(Detector, SubsetRefusesRowsOutsideTheFieldsAskedFor) {
  Rows r = kThree;
  r.L2 = {1.5, 2.5};  // shorter than the other arrays
  const KRTdetector d = made(r);
  struct Case {
    const char* what;
    Ints list;
    bool ask_l2;
    std::string line;  // empty: accepted
  };
  // Each list is checked against the length of each field asked for. {0, -2, 9} reports only -2,
  // as 0 is permitted and the first bad entry ends the search. {3, 1} fits the three rows of theta
  // but not the two of L2, so the line names L2.
  const Case cases[] = {
      {"a row past the end",
       {1, 4},
       false,
       "row list entry 4 outside 0 to 3, the rows of theta (KRFget_subset_detector)"},
      {"a negative row",
       {0, -2, 9},
       false,
       "row list entry -2 outside 0 to 3, the rows of theta (KRFget_subset_detector)"},
      {"a row the shorter field lacks",
       {3, 1},
       true,
       "row list entry 3 outside 0 to 2, the rows of L2 (KRFget_subset_detector)"},
      {"rows every field holds", {2, 0, 1}, true, ""},
  };
  for (const Case& c : cases) {
    KRTstatus s;
    PlainArray<double, 1> theta, l2;
    // One element holding 77, a length and a value that no accepted case produces. Either a resize
    // or a write before the refusal would be noticed.
    theta.allocate({1});
    theta.flat()[0] = 77;
    // A null output pointer means that the field is not asked for, so its shorter length does not
    // limit the list.
    KRFget_subset_detector(
        d, s, c.list,
        PlainOutputs().with(&KRTdetector::theta, &theta).with(&KRTdetector::L2, c.ask_l2 ? &l2 : nullptr));
    if (c.line.empty()) {
      EXPECT_FALSE(failed(s)) << c.what;
      EXPECT_EQ(values_of(theta), (Doubles{20, 1, 10})) << c.what;
      EXPECT_EQ(values_of(l2), (Doubles{2.5, 1, 1.5})) << c.what;
      continue;
    }
    // In the case where only L2 is too short, theta passes its own check and still keeps its 77.
    // All the checks must therefore come before the first write.
    EXPECT_EQ(printed(), Lines{E(c.line)}) << c.what;
    EXPECT_EQ(values_of(theta), Doubles{77}) << c.what << ": no output changed";
    EXPECT_FALSE(l2.allocated()) << c.what;
  }
}

// ---------------------------------------------------------------------------------------------
// Appending

TEST_F(Detector, AppendAddsRowsAndShiftsTheIndexArrays) {
  KRTdetector d = made();
  const KRTdet_solid before_solid = d.det_solid;
  // Covers the three old rows and the two new ones. A geometry that is given replaces the
  // detector's own and is not joined to it, so the caller supplies one for the complete set.
  const KRTgeometry five = geometry_of(5);
  const RowsGiven given(kTwo);
  Ints first{0, 2}, second{1, 2};
  KRFappend_detector(d, first, second, given.fields(&five), status);
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(printed(), Lines{});
  // The first argument is taken by value, so the insertion works on a copy and the constants stay
  // unchanged.
  const auto join = [](auto a, const auto& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const Rows want{join(kThree.checksum, kTwo.checksum),
                  join(kThree.det_no, kTwo.det_no),
                  join(kThree.delay_time, kTwo.delay_time),
                  join(kThree.dead_time, kTwo.dead_time),
                  join(kThree.theta, kTwo.theta),
                  join(kThree.L2, kTwo.L2),
                  join(kThree.phi, kTwo.phi),
                  join(kThree.group_index, kTwo.group_index),
                  join(kThree.det_type, kTwo.det_type),
                  join(kThree.type_index, kTwo.type_index),
                  join(kThree.omega, kTwo.omega)};
  // type_index is joined as given, {1, 2, 3, 1, 2}. Only the two index arrays passed beside the
  // rows are shifted.
  EXPECT_EQ(rows_of(d), want);
  // Entries are raised by the three rows already present, and 0 stays 0: {0, 2} becomes {0, 5} and
  // {1, 2} becomes {4, 5}.
  EXPECT_EQ(first, (Ints{0, 5}));
  EXPECT_EQ(second, (Ints{4, 5}));
  EXPECT_EQ(d.rows(), 5);
  EXPECT_EQ(d.geometry.count(), 5);
  EXPECT_FALSE(d.det_he3.base.valid) << "an absent table leaves the detector's as it was";
  EXPECT_EQ(doubles_of(d.det_solid.macro_xs), doubles_of(before_solid.macro_xs));
  // A table given replaces the detector's whole; a detector appended to itself.
  const KRTdet_he3 tubes = he3_table({1, 2}, {10, 11}, {0.5, 0.6});
  KRTdetector e = made();
  // The rows to append are views of the detector's own arrays. Append must read them before it
  // replaces the storage they lie in, or the second half would come from released memory.
  Fields self;
  self.with(&KRTdetector::checksum, std::span<const std::int32_t>(e.checksum.flat()))
      .with(&KRTdetector::det_no, std::span<const std::int32_t>(e.det_no.flat()))
      .with(&KRTdetector::L2, std::span<const double>(e.L2.flat()))
      .with(&KRTdetector::det_he3, tubes);
  Ints none;
  KRFappend_detector(e, none, none, self, status);
  EXPECT_FALSE(failed(status));
  EXPECT_EQ(ints_of(e.det_no), (Ints{7, 8, 9, 7, 8, 9}));
  EXPECT_EQ(doubles_of(e.L2), (Doubles{1.5, 2.5, 3.5, 1.5, 2.5, 3.5}));
  EXPECT_EQ(ints_of(e.type_index), (Ints{1, 2, 3, 0, 0, 0})) << "arrays not given get zeros";
  // Index 4 counts from 0 and is the fifth of six rows, thus one of those appended. A real array
  // that is not given is filled with NaN where an integer one gets zeros.
  EXPECT_TRUE(std::isnan(e.theta(4)));
  EXPECT_EQ(doubles_of(e.det_he3.gas_pressure), (Doubles{10, 11}));
  EXPECT_EQ(e.geometry.count(), 3) << "no geometry given: the detector keeps its own";
}

TEST_F(Detector, AppendToADetectorThatIsNotValidCreatesIt) {
  const KRTdet_solid solid = solid_table({1}, {0.5});
  const KRTgeometry two = geometry_of(2);
  const RowsGiven given(kTwo);
  Ints first{0, 2}, second{1, 2};
  KRTdetector d;
  // There are no old rows to extend, so the call goes through create and follows its rules. A
  // missing table is refused here, while a valid detector accepts the same arguments.
  KRFappend_detector(d, first, second, given.fields(&two), status);
  EXPECT_EQ(printed(), Lines{E("either KRTdet_solid or KRTdet_he3 objects MUST be present (KRFcreate_detector)")});
  EXPECT_FALSE(d.base.valid);
  EXPECT_EQ(rows_of(d), Rows{});
  EXPECT_EQ(first, (Ints{0, 2}));
  EXPECT_EQ(second, (Ints{1, 2}));
  // status has failed by now and would stop the second attempt before it began.
  KRTstatus s;
  KRFappend_detector(d, first, second, given.fields(&two, nullptr, &solid), s);
  EXPECT_FALSE(failed(s));
  EXPECT_TRUE(d.base.valid);
  EXPECT_EQ(rows_of(d), kTwo);
  // With no rows before the new ones there is nothing to shift by.
  EXPECT_EQ(second, (Ints{1, 2})) << "the index arrays are not touched";
}

TEST_F(Detector, AppendRefusesArraysThatDoNotHoldTheRows) {
  struct Case {
    const char* what;
    Rows rows;
    bool without_checksum;
    std::string line;
  };
  Rows short_l2 = kTwo, long_phi = kTwo, short_type = kTwo;
  short_l2.L2 = {1};
  long_phi.phi = {1, 2, 3};
  // Given but empty, which differs from not given: this is refused as 0 entries against 2, while
  // an array left out is filled with a default.
  short_type.type_index = {};
  // The length of checksum is the number of rows to append, and the other arrays given are
  // measured against it. Without a checksum there is no row count, so the call is refused.
  const Case cases[] = {
      {"a short L2", short_l2, false, "L2 of 1 entries against a checksum of 2 (KRFappend_detector)"},
      {"a long phi", long_phi, false, "phi of 3 entries against a checksum of 2 (KRFappend_detector)"},
      {"an empty type_index", short_type, false,
       "type_index of 0 entries against a checksum of 2 (KRFappend_detector)"},
      {"no checksum", kTwo, true, "checksum of the rows to append not given (KRFappend_detector)"},
  };
  for (const Case& c : cases) {
    KRTstatus s;
    KRTdetector d = made();
    const RowsGiven given(c.rows);
    Fields f = given.fields();
    // Slot 0 belongs to base and slot 1 to checksum. Resetting it leaves the argument out
    // altogether rather than giving an empty array.
    if (c.without_checksum) std::get<1>(f.slots()).reset();
    // A shift would turn these into {0, 4} and {4, 5}, so the comparison below shows that a
    // refusal comes before the index arrays are touched.
    Ints first{0, 1}, second{1, 2};
    KRFappend_detector(d, first, second, f, s);
    EXPECT_EQ(printed(), Lines{E(c.line)}) << c.what;
    EXPECT_EQ(rows_of(d), kThree) << c.what;
    EXPECT_EQ(first, (Ints{0, 1})) << c.what;
    EXPECT_EQ(second, (Ints{1, 2})) << c.what;
  }
  // Index arrays in the detector's own storage are refused too.
  KRTstatus s;
  KRTdetector d = made();
  const RowsGiven given(kTwo);
  // The rows themselves are acceptable, so the overlap is the only ground for refusal. Append
  // shifts the index arrays in place and also replaces the detector's arrays, and the two must not
  // be the same memory.
  KRFappend_detector(d, d.group_index.flat(), {}, given.fields(), s);
  EXPECT_EQ(printed(), Lines{E("index arrays lie in the detector's own arrays (KRFappend_detector)")});
  EXPECT_EQ(rows_of(d), kThree);
}

// ---------------------------------------------------------------------------------------------
// Standard routines

TEST_F(Detector, CopyTakesEveryFieldOfAValidSourceButTheReferenceCount) {
  KRTdetector source = made();
  source.base.entry_name = "bank";
  // The source now counts 2, so the 1 found in the copy shows that the count is not carried over.
  KRFadd_ref_detector(source);
  KRTdetector copy;
  KRFcopy(source, copy, status);
  EXPECT_FALSE(failed(status));
  EXPECT_TRUE(copy.base.valid);
  EXPECT_EQ(copy.base.entry_name, "bank");
  EXPECT_EQ(rows_of(copy), kThree);
  EXPECT_NE(copy.theta.data(), source.theta.data());
  EXPECT_TRUE(copy.geometry.base.valid && copy.det_solid.base.valid);
  EXPECT_EQ(copy.ref_count, 1);
  // An invalid source gives its base part only.
  KRTdetector invalid;
  invalid.base.entry_name = "other";
  // The target still holds the rows of the first copy. Its name and valid flag are replaced while
  // its arrays stay, so a detector that is not valid may hold old rows.
  KRFcopy(invalid, copy, status);
  EXPECT_FALSE(copy.base.valid);
  EXPECT_EQ(copy.base.entry_name, "other");
  EXPECT_EQ(rows_of(copy), kThree);
}

TEST_F(Detector, NexusRoundTrip) {
  test::ScratchFolder folder("detector");
  const std::string name = folder.path("detector.nxs");
  KRTdetector d = made();
  d.base.entry_name = "bank";
  // Both tables are present in this detector, so the file has to carry the two side by side and
  // the reader has to restore both.
  const KRTdet_he3 tubes = he3_table({1, 2}, {10, 11}, {0.5, 0.6});
  KRFset_fields(d, status, Fields().with(&KRTdetector::det_he3, tubes));
  KRTfileio file;
  KRFfile_open(file, name, kFileCreate, status);
  // Passed in blank: the write puts the name it used, "detector", into it. That is separate from
  // the entry name "bank", which is read back with the record.
  Text256 blank;
  KRFfile_write(d, file, blank, status);
  // Closed before the read, which opens the file again by its name.
  KRFfile_close(file, status);
  // An ASSERT, because reading back a file that was not written would only produce failures that
  // hide the cause.
  ASSERT_FALSE(failed(status)) << standin::take_output();
  EXPECT_EQ(blank, "detector");
  KRTdetector back;
  KRFread_nexus(back, name, status);
  ASSERT_FALSE(failed(status)) << standin::take_output();
  EXPECT_TRUE(back.base.valid);
  EXPECT_EQ(back.base.entry_name, "bank");
  EXPECT_EQ(rows_of(back), kThree);
  EXPECT_EQ(back.ref_count, 1);
  EXPECT_TRUE(back.geometry.base.valid && back.det_he3.base.valid && back.det_solid.base.valid);
  EXPECT_EQ(back.geometry.count(), 3);
  EXPECT_EQ(doubles_of(back.det_he3.wall_thickness), (Doubles{0.5, 0.6}));
}

// ---------------------------------------------------------------------------------------------
// The operations as MATLAB calls them

class DetectorGateways : public testing::StandinTest {
 protected:
  void SetUp() override {
    // The common set-up comes first, then the detector class is defined, so that the tests can
    // build objects by its name.
    StandinTest::SetUp();
    testing::define_standin_class<KRTdetector>();
  }
};

TEST_F(DetectorGateways, CreateCheckAndTheZeroSizeRefusal) {
  mxArray* in = standin::object("KRTdetector");
  // Only two properties are set, and no table among them. The operation is still expected to
  // return a valid object, whereas KRFcreate_fields refuses a call in which neither table is
  // given.
  mxSetProperty(in, 0, "det_no", standin::i32row({11, 12}));
  mxSetProperty(in, 0, "L2", standin::row({2.5, 3.5}));
  auto r = test::call_op("KRTdetector", "create", {standin::object("KRTdetector"), in});
  ASSERT_FALSE(r.failed) << standin::take_output();
  const mxArray* made = r.outputs.at(0);
  // The property helper is called with index 1 for the single element, while mxSetProperty above
  // takes 0 for it.
  EXPECT_TRUE(mxIsLogicalScalarTrue(testing::property(testing::property(made, 1, "base"), 1, "valid")));
  const mxArray* l2 = testing::property(made, 1, "L2");
  ASSERT_TRUE(mxIsDouble(l2) && mxGetNumberOfElements(l2) == 2);
  EXPECT_EQ(mxGetPr(l2)[1], 3.5);
  // Discards what has been printed so far, since the last expectation of the test compares the
  // complete output with one line.
  standin::take_output();
  // The check receives a duplicate, so the object held in the outputs of the create call is not
  // handed over itself.
  auto c = test::call_op("KRTdetector", "check", {mxDuplicateArray(made)});
  ASSERT_FALSE(c.failed);
  EXPECT_EQ(*static_cast<const std::int32_t*>(mxGetData(c.outputs.at(0))), 0);
  // An object array without elements has no record to display, so the operation must fail with its
  // own message instead of reading a first element.
  auto z = test::call_op("KRTdetector", "display", {standin::object("KRTdetector", 0)}, 0);
  EXPECT_TRUE(z.failed);
  EXPECT_EQ(printed(), Lines{E("0 size array (KRBdisplay)")});
}

}  // namespace
}  // namespace vx
