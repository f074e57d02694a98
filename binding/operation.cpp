#include "binding/operation.hpp"

#include <string>

#include "binding/objects.hpp"
#include "binding/transfer.hpp"
#include "core/host_wrappers.hpp"
#include "core/record.hpp"
#include "files/nexus_groups.hpp"

namespace vx {

namespace {

template <class M>
void set_mode(KRToperation& op, M target, KRTstatus& status) {
  KRBclearOperation(op, status);
  op.mode = std::move(target);
  op.depth = 1;
  op.field_counter[0] = 0;
  op.element_index[0] = 1;
  op.refused_levels = 0;
}

std::size_t level(std::int32_t depth) { return static_cast<std::size_t>(depth - 1); }

/// An object is read from a struct, an object or a cell array of its fields' values. Any other
/// value found for it is no object: refused when it is not empty (an empty value is none given).
/// True when the value may be read as the object or objects of the class.
bool object_value_taken(const MxArray* parent, const MxArray* value, std::string_view class_name,
                        std::string_view field_name, std::string_view routine, KRTstatus& status) {
  if (value == nullptr || KRBisRecord(value) || krIsCell(value) != 0) return true;
  const std::string classes = std::string(class_name) + ", struct or cell";
  KRBrefuseFieldValue(parent, value, {"Object field '", classes, routine}, field_name, status);
  return false;
}

/// Arrays of objects enter their level with the short class name ("mask"), objects with the full one
/// ("KRTmask"); the value of an array is judged by KRBoperationArray, which knows its count.
bool enters_object(std::string_view class_name) { return short_class_name(class_name) != class_name; }

}  // namespace

void KRBsetOperationDisplay(KRToperation& op, std::string_view title, KRTstatus& status) {
  set_mode(op, KRTdisplay_target{Text256(title)}, status);
}
void KRBsetOperationMatlabRead(KRToperation& op, const KRTmatlab_read_target& target, KRTstatus& status) {
  set_mode(op, target, status);
}
void KRBsetOperationMatlabWrite(KRToperation& op, const KRTmatlab_write_target& target, KRTstatus& status) {
  set_mode(op, target, status);
}
void KRBsetOperationSet(KRToperation& op, const KRTset_by_name_target& target, KRTstatus& status) {
  set_mode(op, target, status);
}
void KRBsetOperationGet(KRToperation& op, const KRTget_by_name_target& target, KRTstatus& status) {
  set_mode(op, target, status);
}
void KRBsetOperationFileRead(KRToperation& op, const KRTfile_target& target, KRTstatus& status) {
  set_mode(op, KRTfile_read_target{target}, status);
}
void KRBsetOperationFileWrite(KRToperation& op, const KRTfile_target& target, KRTstatus& status) {
  set_mode(op, KRTfile_write_target{target}, status);
}
void KRBsetOperationInit(KRToperation& op, std::int32_t value, KRTstatus& status) {
  set_mode(op, KRTinit_target{value}, status);
}

void KRBclearOperation(KRToperation& op, KRTstatus& /*status*/) {
  op.mode = std::monostate{};
  op.depth = 0;
  op.refused_levels = 0;
}

bool KRBoperationIsFile(const KRToperation& op) {
  return op.is<KRTfile_read_target>() || op.is<KRTfile_write_target>();
}

KRTmatlab_read_target KRBcopyHandle(const MxArray* handle) {
  KRTmatlab_read_target t;
  t.slot[0] = handle;
  return t;
}

KRTmatlab_write_target KRBmatlabWriteTarget(MxArray* handle) {
  KRTmatlab_write_target t;
  t.slot[0] = handle;
  return t;
}

const MxArray* current_read_slot(KRToperation& op) { return op.as<KRTmatlab_read_target>()->slot[level(op.depth)]; }
MxArray*& current_write_slot(KRToperation& op) { return op.as<KRTmatlab_write_target>()->slot[level(op.depth)]; }

void KRBoperationBegin(KRToperation& op, std::string_view class_name, std::string_view field_name,
                       KRTstatus& status) {
  const bool named = !trim_right(field_name).empty();
  if (!op.active()) {
    if (named) ++op.refused_levels;
    return;
  }
  if (!named) {
    if (op.is<KRTdisplay_target>() && op.depth <= 1)
      KRFwrite_line_indented(trim_right(class_name), op.depth, " ", status);
    return;
  }
  if (op.is<KRTinit_target>()) return;  // init walks at one level
  // A deeper tree than the record can hold is refused, never overrun.
  if (op.depth >= kMaxDepth) {
    add_error(status, "object nesting deeper than 10 levels at field " + std::string(trim_right(field_name)) +
                          " (KRBoperationBegin)",
              kFacBinding);
    ++op.refused_levels;
    return;
  }
  op.counter() += 1;
  const std::size_t here = level(op.depth);
  if (op.is<KRTdisplay_target>()) {
    if (op.depth <= 1) {
      std::string line = " " + std::string(trim_right(field_name)) + " = " + std::string(trim_right(class_name));
      KRFwrite_line_indented(line, op.depth, "-", status);
    }
  } else if (auto* r = op.as<KRTmatlab_read_target>()) {
    const MxArray* parent = r->slot[here];
    const MxArray* value = KRBgetFromParent(parent, field_name, 0, op.element(), op.counter(), status);
    const bool copy = value != nullptr && KRBgetGivesCopy(parent, field_name, op.counter());
    if (enters_object(class_name) &&
        !object_value_taken(parent, value, class_name, field_name, "KRBoperationBegin", status)) {
      // Nothing is read at the level below: its fields keep their values.
      if (copy) mxDestroyArray(const_cast<MxArray*>(value));
      r->slot[here + 1] = nullptr;
      r->copy[here + 1] = false;
    } else {
      r->slot[here + 1] = value;
      r->copy[here + 1] = copy;
    }
  } else if (auto* w = op.as<KRTmatlab_write_target>()) {
    MxArray* parent = w->slot[here];
    w->slot[here + 1] = createBindingFieldIfNeeded(parent, field_name, op.element(), status);
    w->copy[here + 1] = w->slot[here + 1] != nullptr && KRBisObject(parent);
  } else if (auto* fw = op.as<KRTfile_write_target>()) {
    // Whatever else stands at the name goes: the group is the object written, read back as such.
    KRBfileMakeWay(fw->file, field_name, class_name, status);
    KRBfileMakeGroup(fw->file, field_name, class_name);
    KRBfileOpenGroup(fw->file, field_name, class_name);
  } else if (auto* fr = op.as<KRTfile_read_target>()) {
    KRBfileOpenGroup(fr->file, field_name, class_name);
  }
  op.depth += 1;
  op.counter() = 0;
  op.element() = 1;
}

void KRBoperationEnd(KRToperation& op, std::string_view field_name, KRTstatus& status) {
  if (trim_right(field_name).empty()) return;
  if (op.refused_levels > 0) {
    --op.refused_levels;
    return;
  }
  if (op.is<KRTinit_target>() || op.depth <= 1) return;
  op.depth -= 1;
  const std::size_t here = level(op.depth);
  if (auto* r = op.as<KRTmatlab_read_target>()) {
    // A copy made for this level is ours: release it now rather than at the end of the call.
    if (r->copy[here + 1] && r->slot[here + 1] != nullptr) mxDestroyArray(const_cast<MxArray*>(r->slot[here + 1]));
    r->slot[here + 1] = nullptr;
    r->copy[here + 1] = false;
  } else if (auto* w = op.as<KRTmatlab_write_target>()) {
    // A nested value read from a property is a copy: store the filled copy back, so that the write
    // reaches exactly the element it names, then release it (the property holds its own copy).
    MxArray* child = w->slot[here + 1];
    if (w->copy[here + 1] && child != nullptr) {
      KRBsetField(w->slot[here], op.element(), field_name, child);
      mxDestroyArray(child);
    }
    w->slot[here + 1] = nullptr;
    w->copy[here + 1] = false;
  } else if (auto* fw = op.as<KRTfile_write_target>()) {
    KRBfileCloseGroup(fw->file, field_name);
  } else if (auto* fr = op.as<KRTfile_read_target>()) {
    KRBfileCloseGroup(fr->file, field_name);
  }
}

void KRBoperationArray(KRToperation& op, std::string_view class_name, std::string_view field_name,
                       std::int32_t& count, KRTstatus& status) {
  if (!op.active()) return;
  const bool named = !trim_right(field_name).empty();
  if (auto* fr = op.as<KRTfile_read_target>()) {
    count = 0;
    if (!named) return;
    for (std::int32_t k = 1; k <= kMaxStoredElements; ++k) {
      Text256 cls;
      bool found = false;
      KRBfindGroup(fr->file, KRBelementGroupName(field_name, k), cls, found, status);
      if (!found) break;
      count = k;
    }
  } else if (auto* r = op.as<KRTmatlab_read_target>()) {
    const MxArray* parent = r->slot[level(op.depth)];
    if (!named) {
      count = static_cast<std::int32_t>(KRBnumberOfElements(parent, status));
      return;
    }
    MxArray* value = KRBgetFromParent(parent, field_name, 0, op.element(), op.counter() + 1, status);
    const std::int64_t n =
        object_value_taken(parent, value, class_name, field_name, "KRBoperationArray", status)
            ? KRBnumberOfElements(value, status)
            : 0;
    if (value != nullptr && KRBgetGivesCopy(parent, field_name, op.counter() + 1)) mxDestroyArray(value);
    count = n > kMaxStoredElements * 100LL ? 0 : static_cast<std::int32_t>(n);
  } else if (auto* w = op.as<KRTmatlab_write_target>()) {
    if (!named) return;
    MxArray* array = KRBcreateClassArray(class_name, count, status);
    MxArray*& parent = w->slot[level(op.depth)];
    if (array == nullptr) array = mxCreateDoubleMatrix(0, 0, mxREAL);  // the field holds an empty value
    const bool copied = KRBisObject(parent);
    KRBputIntoBinding(parent, field_name, 0, op.element(), 0, array, status);
    if (copied) mxDestroyArray(array);  // the property holds its own copy
  } else if (auto* fw = op.as<KRTfile_write_target>()) {
    // Element groups are numbered with five digits: a longer array cannot be stored.
    if (count > kMaxStoredElements) {
      add_error(status, "array " + std::string(trim_right(field_name)) + " has more than 99999 elements to store (KRBoperationArray)",
                kFacBinding);
      count = 0;
      return;
    }
    // Written over a longer array, the entry must read back as this one alone.
    if (named) KRBfileRemoveElements(fw->file, field_name, count, status);
  }
}

}  // namespace vx
