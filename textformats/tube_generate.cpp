// The generator of every tube bank. The steps all placements share (numbers, pixels, directions,
// widths, orientation, parameters, checks) are written once; a placement adds only where a tube's
// pixels stand, which way the tube runs, and how far apart its tubes are.
#include "textformats/tube_banks.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>

#include "kernels/array_utils.hpp"
#include "kernels/geometry.hpp"
#include "textformats/text_lines.hpp"

namespace vx {

namespace {

// A pixel this near the beam axis has no azimuth of its own; a tube axis this near the line of
// sight leaves the element's axes across the tube free; a phi-hat part of the axis this small is
// none.
constexpr double kNearAxis = 1e-10;
// Stacking and tube directions whose cosine reaches this are too near parallel to span a plane.
constexpr double kParallel = 0.9999999999;

constexpr std::string_view kUnnamed = "(unnamed detector bank)";
constexpr std::string_view kTooMany = "ERROR: Too many detectors for internal storage ";
constexpr std::string_view kInvalidCode = "ERROR: Invalid CODE type in detector bank ";
constexpr std::string_view kNoDetectors = "ERROR: No detectors read ";
constexpr std::string_view kBadPlane = "ERROR: Check definition of plane in bank ";
constexpr std::string_view kBadDstrip = "ERROR: Invalid DSTRIP angle in detector bank ";
constexpr std::string_view kNumberRange = "ERROR: Detector number outside integer range in detector bank ";
constexpr std::string_view kParamRange = "ERROR: Fourth parameter outside integer range in detector bank ";

/// A refusal's message; empty when there is none.
using Refusal = std::string_view;

Vec3 times(const Mat3& m, const Vec3& v) {
  Vec3 r;
  for (int i = 0; i < 3; ++i) r[static_cast<std::size_t>(i)] = m(i, 0) * v[0] + m(i, 1) * v[1] + m(i, 2) * v[2];
  return r;
}

Mat3 times(const Mat3& a, const Mat3& b) {
  Mat3 r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r(i, j) = a(i, 0) * b(0, j) + a(i, 1) * b(1, j) + a(i, 2) * b(2, j);
  return r;
}

Mat3 turn(void (*rotation)(double, Mat3&), double angle) {
  Mat3 m;
  rotation(angle, m);
  return m;
}

Vec3 row(const Mat3& m, int i) { return {m(i, 0), m(i, 1), m(i, 2)}; }

bool in_int32(std::int64_t v) {
  return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

/// `theta` and `phi` of a position, in degrees.
void set_direction(const Vec3& v, DetectorRecord& r) {
  const double rho = std::sqrt(v[0] * v[0] + v[1] * v[1]);
  if (rho <= kNearAxis) {
    r.theta = v[2] >= 0 ? 0 : 180;
    r.phi = 0;
    return;
  }
  r.theta = std::atan2(rho, v[2]) * kDegreesPerRadian;
  r.phi = std::atan2(v[1], v[0]) * kDegreesPerRadian;
}

/// The rotation vector, in degrees, that carries the record's frame (theta-hat, phi-hat, r-hat) onto
/// the element's axes, the unit tube axis w becoming the third and the first lying across the line
/// of sight with no negative theta-hat part.
void set_orientation(const Vec3& w, DetectorRecord& r) {
  Mat3 frame;
  KRFrotation_from_angles(r.phi / kDegreesPerRadian, r.theta / kDegreesPerRadian, frame);
  const Vec3 u{KRFdot(w, row(frame, 0)), KRFdot(w, row(frame, 1)), KRFdot(w, row(frame, 2))};
  const double rho = std::hypot(u[0], u[1]);
  Mat3 e;
  if (rho <= kNearAxis) {
    // Along the line of sight: x' is theta-hat, so no turn, or a half-turn about theta-hat.
    const double s = u[2] < 0 ? -1 : 1;
    e(0, 0) = 1, e(1, 1) = s, e(2, 2) = s;
  } else {
    // Either sign leaves x' with no negative theta-hat part when u2 is 0; rounding must not pick.
    const double sigma = u[1] < -kNearAxis ? -1 : 1;
    e(0, 0) = sigma * u[1] / rho, e(0, 1) = -sigma * u[0] / rho, e(0, 2) = 0;
    e(1, 0) = sigma * u[0] * u[2] / rho, e(1, 1) = sigma * u[1] * u[2] / rho, e(1, 2) = -sigma * rho;
    e(2, 0) = u[0], e(2, 1) = u[1], e(2, 2) = u[2];
  }
  const Vec3 a = KRFrotation_vector(e);
  r.a_x = a[0] * kDegreesPerRadian, r.a_y = a[1] * kDegreesPerRadian, r.a_z = a[2] * kDegreesPerRadian;
}

// ---------------------------------------------------------------------------------------------
// Placements. Each offers: start() once per bank, before any detector; tube(group, t) once per
// tube, before its first pixel; at(y), the pixel at y along the tube; axis(), the tube's unit
// axis; spacing(group), the widths across the tubes. start() and tube() return a refusal.

/// Tubes turned from a local frame, axis along y and centre at (0, 0, distance).
class TurnedTubes {
 public:
  explicit TurnedTubes(const TubeBank& bank) : bank_(bank) {}
  Refusal start() { return {}; }
  [[nodiscard]] Vec3 at(double y) const { return times(turn_, Vec3{0, moves_ ? y + along_ : y, bank_.distance}); }
  [[nodiscard]] Vec3 axis() const { return axis_; }
  [[nodiscard]] double spacing(const TubeGroup& g) const {
    return 2 * bank_.distance * std::tan(std::abs(g.step) / kDegreesPerRadian / 2);
  }

 protected:
  void set_turn(const Mat3& m) {
    turn_ = m;
    axis_ = times(turn_, Vec3{0, 1, 0});
  }

  const TubeBank& bank_;
  Mat3 turn_;
  Vec3 axis_{};
  bool moves_ = false;  // the tubes are moved along their axes by along_
  double along_ = 0;
};

/// Tubes on the great circle through the reference direction, each standing across the circle.
class GreatCircle : public TurnedTubes {
 public:
  using TurnedTubes::TurnedTubes;
  Refusal tube(const TubeGroup& g, std::int32_t t) {
    const double psi = g.first + (t - 1) * g.step;
    set_turn(times(times(turn(KRFrotation_z, (bank_.azimuth - 90) / kDegreesPerRadian),
                         turn(KRFrotation_x, -bank_.polar / kDegreesPerRadian)),
                   turn(KRFrotation_y, -psi / kDegreesPerRadian)));
    return {};
  }
};

/// Tubes at scattering angles about the beam, each group turned and tilted as it is arranged.
class Strips : public TurnedTubes {
 public:
  using TurnedTubes::TurnedTubes;
  Refusal tube(const TubeGroup& g, std::int32_t t) {
    const double a = (g.first + (t - 1) * g.step) / kDegreesPerRadian, azimuth = bank_.azimuth / kDegreesPerRadian;
    const double e = g.arrangement_value;
    const Mat3 tilt = turn(KRFrotation_y, a);
    moves_ = false;
    switch (g.arrangement) {
      case StripArrangement::plane:
        set_turn(times(turn(KRFrotation_z, azimuth), tilt));
        moves_ = true, along_ = e;
        break;
      case StripArrangement::arc:
        set_turn(times(times(turn(KRFrotation_z, azimuth), tilt), turn(KRFrotation_x, -e / kDegreesPerRadian)));
        break;
      case StripArrangement::dstrip: {
        // Only a sine ratio within 1 has an arcsine; NaN angles are refused with it.
        const double se = std::sin(e / kDegreesPerRadian), sa = std::sin(a);
        if (sa == 0 || !(std::abs(se) <= std::abs(sa))) return kBadDstrip;
        set_turn(times(turn(KRFrotation_z, azimuth + std::asin(se / sa)), tilt));
        break;
      }
      case StripArrangement::debye:
        set_turn(times(turn(KRFrotation_z, (bank_.azimuth + e) / kDegreesPerRadian), tilt));
        break;
    }
    return {};
  }
};

/// Parallel tubes whose centres lie in one plane, stacked across their axes.
class Plane {
 public:
  explicit Plane(const TubeBank& bank) : bank_(bank) {}

  Refusal start() {
    // The file writes each vector as (z, x, y).
    const auto xyz = [](const std::array<double, 3>& a) { return Vec3{a[1], a[2], a[0]}; };
    origin_ = xyz(bank_.origin);
    const Vec3 u = xyz(bank_.stacking), v = xyz(bank_.tube);
    const double c = KRFdot(u, v) / (KRFvector_norm(u) * KRFvector_norm(v));
    if (!(std::abs(c) < kParallel)) return kBadPlane;  // a zero direction gives NaN
    tau_ = std::tan(std::asin(c));
    double length = 0;
    Vec3 n;
    KRFunit_vector(v, w_, length);
    KRFunit_vector(KRFcross(u, v), n, length);
    KRFunit_vector(KRFcross(w_, n), m_, length);
    return {};
  }
  Refusal tube(const TubeGroup& g, std::int32_t t) {
    across_ = g.first + (t - 1) * g.step;
    shift_ = g.shift;
    return {};
  }
  [[nodiscard]] Vec3 at(double y) const {
    const double along = y + shift_ + across_ * tau_;
    Vec3 v;
    for (std::size_t i = 0; i < 3; ++i) v[i] = origin_[i] + across_ * m_[i] + along * w_[i];
    return v;
  }
  [[nodiscard]] Vec3 axis() const { return w_; }
  [[nodiscard]] static double spacing(const TubeGroup& g) { return std::abs(g.step); }

 private:
  const TubeBank& bank_;
  Vec3 origin_{}, w_{}, m_{};
  double tau_ = 0, across_ = 0, shift_ = 0;
};

// ---------------------------------------------------------------------------------------------

template <class Placement>
bool generate(BankCall& call, const TubeBank& bank, Placement& place) {
  const std::string name = bank_message_name(call.name, kUnnamed);
  const auto refuse = [&](std::string_view message) {
    KRFwrite_message(std::string(message) + name);
    return false;
  };
  if (const Refusal r = place.start(); !r.empty()) return refuse(r);

  const std::int32_t first_row = call.table.size(), free = call.table.free();
  std::int32_t count = 0;
  std::size_t k = 0;  // the bank's tube
  DetectorRecord r;
  r.offset = bank.offset, r.code = bank.code;
  r.w_x = r.w_y = bank.diameter;
  r.det_1 = bank.dead_time, r.det_2 = bank.gas_pressure, r.det_3 = bank.wall_thickness;

  for (const TubeGroup& g : bank.groups) {
    const std::int64_t n = std::abs(static_cast<std::int64_t>(g.pixels));
    const std::int64_t direction = g.pixels < 0 ? -1 : 1;
    r.f_x = r.f_y = place.spacing(g);
    for (std::int32_t t = 1; t <= g.tubes; ++t, ++k) {
      if (const Refusal refusal = place.tube(g, t); !refusal.empty()) return refuse(refusal);
      const Vec3 w = place.axis();
      // A row the bank lacks counts as zero coefficients, as missing coefficients do.
      const std::span<const double> c =
          bank.calibrated && k < bank.calibration.size() ? std::span<const double>(bank.calibration[k])
                                                         : std::span<const double>();
      const std::int64_t tube_first = g.first_det_no + static_cast<std::int64_t>(t - 1) * g.det_no_step;
      const std::int64_t param = g.first_param + static_cast<std::int64_t>(t - 1) * g.param_step;
      for (std::int64_t p = 1; p <= n; ++p) {
        if (++count > free) return refuse(kTooMany);
        const std::int64_t number = tube_first + direction * (p - 1);
        if (!in_int32(number)) return refuse(kNumberRange);
        r.det_no = static_cast<std::int32_t>(number);

        double y = 0;
        if (bank.calibrated) {
          // Only a tube of 2^31 pixels leaves 32 bits here; it fails the count, so its records go unused.
          const std::int64_t q = direction > 0 ? p : n + 1 - p;
          const PixelSpan s =
              KRFcalibrated_pixel(static_cast<std::int32_t>(q), static_cast<std::int32_t>(n), c);
          y = direction > 0 ? s.centre : -s.centre;
          r.w_z = s.width;
        } else {
          y = bank.length * static_cast<double>(2 * p - 1 - n) / static_cast<double>(2 * n);
          r.w_z = bank.length / static_cast<double>(n);
        }
        r.f_z = r.w_z;

        const Vec3 v = place.at(y);
        r.l2 = KRFvector_norm(v);
        set_direction(v, r);
        set_orientation(w, r);

        if (bank.code == 2) {
          r.det4 = 0;
        } else if (bank.code == 3) {
          if (!in_int32(param)) return refuse(kParamRange);
          r.det4 = static_cast<double>(param);
        } else {
          return refuse(kInvalidCode);
        }
        call.table.append(r);
      }
    }
  }
  if (count == 0) return refuse(kNoDetectors);
  return check_bank_numbers(call, first_row, name);
}

}  // namespace

bool GENERATE_TUBE_BANK(BankCall& call, const TubeBank& bank) {
  switch (bank.placement) {
    case TubePlacement::gcircle: {
      GreatCircle place(bank);
      return generate(call, bank, place);
    }
    case TubePlacement::plane: {
      Plane place(bank);
      return generate(call, bank, place);
    }
    case TubePlacement::strip: {
      Strips place(bank);
      return generate(call, bank, place);
    }
  }
  return false;
}

}  // namespace vx
