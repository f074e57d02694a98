// The operation engine: one walk over an object's fields does one of eight jobs (display, MATLAB
// read and write, set and get by name, NeXus read and write, init). The job and the position of the
// walk travel in a `KRToperation`; every class's field visitor is generic code over its field list
// (binding/visit.hpp), and the typed field visitors do the per-field work of each mode.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <variant>

#include "core/host.hpp"
#include "binding/wrapped.hpp"
#include "core/status.hpp"
#include "core/text.hpp"
#include "files/fileio.hpp"

namespace vx {

/// Levels a walk can descend; the deepest object tree of the library needs 8.
inline constexpr int kMaxDepth = 10;

struct KRTdisplay_target {
  Text256 title;
};

/// MATLAB read: slot d holds the MATLAB value whose fields are read at depth d. A slot that holds a
/// copy made for the walk (a property or a cell read) is released when its level is left.
struct KRTmatlab_read_target {
  std::array<const MxArray*, kMaxDepth> slot{};
  std::array<bool, kMaxDepth> copy{};
};

/// MATLAB write: as for read, plus the template that fills an empty slot (always empty here). A
/// level whose value is a copy of a property is stored back into its parent when it is left.
struct KRTmatlab_write_target {
  std::array<MxArray*, kMaxDepth> slot{};
  std::array<bool, kMaxDepth> copy{};
  MxArray* templ = nullptr;
};

struct KRTset_by_name_target {
  KRTwrapped value;
  Text256 name;
};

struct KRTget_by_name_target {
  KRTwrapped* result = nullptr;
  Text256 name;
};

struct KRTfile_target {
  KRTfileio file;
  Text256 entry_name;
};
struct KRTfile_read_target : KRTfile_target {};
struct KRTfile_write_target : KRTfile_target {};

struct KRTinit_target {
  std::int32_t value = 0;
};

/// The state of one walk. Exactly one mode is present while a walk runs.
struct KRToperation {
  std::int32_t depth = 0;
  std::array<std::int32_t, kMaxDepth> field_counter{};
  std::array<std::int32_t, kMaxDepth> element_index{};
  std::variant<std::monostate, KRTdisplay_target, KRTmatlab_read_target, KRTmatlab_write_target,
               KRTset_by_name_target, KRTget_by_name_target, KRTfile_read_target, KRTfile_write_target,
               KRTinit_target>
      mode;
  /// Levels refused beyond kMaxDepth: everything inside them is skipped.
  std::int32_t refused_levels = 0;

  template <class M>
  [[nodiscard]] bool is() const {
    return std::holds_alternative<M>(mode);
  }
  template <class M>
  M* as() {
    return std::get_if<M>(&mode);
  }
  [[nodiscard]] bool active() const { return refused_levels == 0; }
  std::int32_t& counter() { return field_counter[static_cast<std::size_t>(depth - 1)]; }
  std::int32_t& element() { return element_index[static_cast<std::size_t>(depth - 1)]; }
};

// Mode setters: each clears the operation, sets its mode and restarts the position at depth 1.
void KRBsetOperationDisplay(KRToperation& op, std::string_view title, KRTstatus& status);
void KRBsetOperationMatlabRead(KRToperation& op, const KRTmatlab_read_target& target, KRTstatus& status);
void KRBsetOperationMatlabWrite(KRToperation& op, const KRTmatlab_write_target& target, KRTstatus& status);
void KRBsetOperationSet(KRToperation& op, const KRTset_by_name_target& target, KRTstatus& status);
void KRBsetOperationGet(KRToperation& op, const KRTget_by_name_target& target, KRTstatus& status);
void KRBsetOperationFileRead(KRToperation& op, const KRTfile_target& target, KRTstatus& status);
void KRBsetOperationFileWrite(KRToperation& op, const KRTfile_target& target, KRTstatus& status);
void KRBsetOperationInit(KRToperation& op, std::int32_t value, KRTstatus& status);
/// Frees the mode and sets depth 0; the counters and indexes stay.
void KRBclearOperation(KRToperation& op, KRTstatus& status);
bool KRBoperationIsFile(const KRToperation& op);

/// Enters a nested object (a non-blank name opens a level in every mode but init).
void KRBoperationBegin(KRToperation& op, std::string_view class_name, std::string_view field_name,
                       KRTstatus& status);
/// Leaves it.
void KRBoperationEnd(KRToperation& op, std::string_view field_name, KRTstatus& status);
/// The number of elements an array of objects is to have in this mode (count is in and out).
void KRBoperationArray(KRToperation& op, std::string_view class_name, std::string_view field_name,
                       std::int32_t& count, KRTstatus& status);

KRTmatlab_read_target KRBcopyHandle(const MxArray* handle);
KRTmatlab_write_target KRBmatlabWriteTarget(MxArray* handle);

/// The MATLAB value of the current level (read and write modes).
const MxArray* current_read_slot(KRToperation& op);
MxArray*& current_write_slot(KRToperation& op);

}  // namespace vx
