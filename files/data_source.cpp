#include "files/data_source.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "core/memory.hpp"

namespace vx {

namespace {

constexpr std::string_view kRemoved = "REMOVED";

Index rows(const DataSourceList& list) { return list.allocated() ? list.size() : 0; }

/// What the check tests, each true when it holds.
struct Soundness {
  bool path_allocated;
  bool datatype_allocated;
  bool datatype_as_long_as_path;
  bool datatype_as_long_as_object_name;
  bool counter_within_lists;  // 0 to the length of the shortest list

  [[nodiscard]] bool sound() const {
    return path_allocated && datatype_allocated && datatype_as_long_as_path && datatype_as_long_as_object_name &&
           counter_within_lists;
  }
};

Index shortest_list(const KRTdata_source& s) {
  return std::min({rows(s.path), rows(s.datatype), rows(s.object_name)});
}

Soundness assess(const KRTdata_source& s) {
  return {s.path.allocated(), s.datatype.allocated(), rows(s.datatype) == rows(s.path),
          rows(s.datatype) == rows(s.object_name), s.counter >= 0 && s.counter <= shortest_list(s)};
}

/// The datatype as lookups compare it: cut to 256 characters, lower case, left-adjusted.
Text256 lookup_datatype(std::string_view datatype) {
  Text256 t(datatype);
  KRFlocase(t);
  KRFleft_justify(t);
  return t;
}

/// An object name or a datatype as an item holds it: cut to 256 characters, left-adjusted.
Text256 left_adjusted(std::string_view text) {
  Text256 t(text);
  KRFleft_justify(t);
  return t;
}

/// A path is stored whole or not at all: a cut path would name another file.
bool path_fits(std::string_view path, std::string_view routine, KRTstatus& status) {
  const std::size_t n = trim(path).size();
  if (n <= Text256::length) return true;
  add_error(status, "path of " + std::to_string(n) + " characters is longer than the " +
                        std::to_string(Text256::length) + " an item holds (" + std::string(routine) + ")");
  return false;
}

/// Row i (0-based) of a list.
Text256& row(DataSourceList& list, Index i) { return list.flat()[static_cast<std::size_t>(i)]; }
const Text256& row(const DataSourceList& list, Index i) { return list.flat()[static_cast<std::size_t>(i)]; }

/// The rows (0-based) of the items of the normalised datatype, in item order. The data source has
/// passed the check, so every item lies within the lists.
std::vector<Index> items_of(const KRTdata_source& s, const Text256& wanted, bool first_only) {
  std::vector<Index> found;
  for (Index i = 0; i < s.counter; ++i) {
    if (row(s.datatype, i) == wanted) {
      found.push_back(i);
      if (first_only) break;
    }
  }
  return found;
}

/// Whether an item can be appended: the lists are made afresh (no path list, or no item yet), or
/// they are sound, so that the new row lies within them once they have grown.
bool appendable(const KRTdata_source& s) { return !s.path.allocated() || s.counter == 0 || assess(s).sound(); }

/// Appends the normalised item to an appendable data source.
void append(KRTdata_source& s, const Text256& path, const Text256& datatype, const Text256& object_name,
            KRTstatus& status) {
  const std::int32_t counter = s.path.allocated() ? s.counter : 0;
  if (counter == 0) {
    for (DataSourceList* list : {&s.path, &s.datatype, &s.object_name})
      alloc_plain_array(*list, {kDataSourceGrowth}, status);  // blank rows
  } else if (rows(s.path) == counter) {
    for (DataSourceList* list : {&s.path, &s.datatype, &s.object_name})
      realloc_plain_array(*list, {counter + kDataSourceGrowth}, true, status);  // new rows hold "NaN"
  }
  if (shortest_list(s) <= counter) return;  // the allocation failed and said so
  s.counter = counter + 1;
  row(s.path, counter) = path;
  row(s.datatype, counter) = datatype;
  row(s.object_name, counter) = object_name;
}

}  // namespace

bool KRFcheck_data_source(const KRTdata_source& source, KRTstatus& status) {
  const Soundness s = assess(source);
  if (!s.path_allocated) add_error(status, "path list unallocated (KRFcheck_data_source)");
  if (!s.datatype_allocated) add_error(status, "datatype list unallocated (KRFcheck_data_source)");
  if (!s.datatype_as_long_as_path) add_error(status, "lengths of arrays incompatible (KRFcheck_data_source)");
  if (!s.datatype_as_long_as_object_name) add_error(status, "lengths of arrays incompatible (KRFcheck_data_source)");
  // Items are rows of the lists: a counter past them would read and write beyond their ends.
  if (!s.counter_within_lists)
    add_error(status, "counter " + std::to_string(source.counter) + " outside the lists of " +
                          std::to_string(shortest_list(source)) + " rows (KRFcheck_data_source)");
  return s.sound();
}

void KRFfindpath_data_source(const KRTdata_source& source, std::string_view datatype, Text256& path,
                             Text256& object_name, bool& found, KRTstatus& status, std::int32_t* position) {
  found = false;
  KRFcheck_data_source(source, status);
  if (failed(status)) return;
  path = Text256();
  const std::vector<Index> first = items_of(source, lookup_datatype(datatype), true);
  if (first.empty()) {
    if (position != nullptr) *position = 0;
    return;
  }
  path = row(source.path, first[0]);
  object_name = row(source.object_name, first[0]);
  found = true;
  if (position != nullptr) *position = static_cast<std::int32_t>(first[0] + 1);
}

void KRFfindpaths_data_source(const KRTdata_source& source, std::string_view datatype, DataSourceList& paths,
                              DataSourceList& object_names, bool& found, KRTstatus& status) {
  found = false;
  KRFcheck_data_source(source, status);
  if (failed(status)) return;
  const std::vector<Index> items = items_of(source, lookup_datatype(datatype), false);
  if (items.empty()) return;
  // Filled aside: the outputs may be the source's own lists.
  DataSourceList p, o;
  const auto n = static_cast<std::int32_t>(items.size());
  alloc_plain_array(p, {n}, status);
  alloc_plain_array(o, {n}, status);
  if (!p.allocated() || !o.allocated()) return;
  for (std::size_t k = 0; k < items.size(); ++k) {
    row(p, static_cast<Index>(k)) = row(source.path, items[k]);
    row(o, static_cast<Index>(k)) = row(source.object_name, items[k]);
  }
  paths = std::move(p);
  object_names = std::move(o);
  found = true;
}

void KRFadditem_data_source(KRTdata_source& source, std::string_view path, std::string_view datatype,
                            std::string_view object_name, KRTstatus& status) {
  if (!path_fits(path, "KRFadditem_data_source", status)) return;
  if (!appendable(source)) {
    KRFcheck_data_source(source, status);
    return;
  }
  append(source, Text256(trim(path)), lookup_datatype(datatype), left_adjusted(object_name), status);
  KRFcheck_data_source(source, status);
}

void KRFdelitem_data_source(KRTdata_source& source, std::string_view datatype, KRTstatus& status) {
  if (source.counter == 0) {
    add_error(status, "cannot delete entry from empty dso object (KRFdelitem_data_source)", kFacClass, 3);
    return;
  }
  if (!KRFcheck_data_source(source, status)) return;
  const std::vector<Index> first = items_of(source, lookup_datatype(datatype), true);
  if (first.empty()) return;  // no such item: nothing to do, nothing to report
  row(source.path, first[0]) = kRemoved;
  row(source.datatype, first[0]) = Text256();
  row(source.object_name, first[0]) = Text256();
}

void KRFreplaceitem_data_source(KRTdata_source& source, std::string_view path, std::string_view datatype,
                                std::string_view object_name, KRTstatus& status) {
  if (!path_fits(path, "KRFreplaceitem_data_source", status)) return;
  const Text256 new_path(trim(path));
  const Text256 type = left_adjusted(datatype);
  const Text256 name = left_adjusted(object_name);
  Text256 old_path, old_name;
  bool found = false;
  std::int32_t position = 0;
  KRFfindpath_data_source(source, type.view(), old_path, old_name, found, status, &position);
  if (found) {
    row(source.path, position - 1) = new_path;
    row(source.object_name, position - 1) = name;
  } else {
    // Lists that are not allocated take the item (the lookup has reported them); lists that the
    // lookup found unsound otherwise take nothing.
    if (!appendable(source)) return;
    append(source, new_path, lookup_datatype(type.view()), name, status);
  }
  KRFcheck_data_source(source, status);
}

}  // namespace vx
