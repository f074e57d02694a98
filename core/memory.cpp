#include "core/memory.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/host_wrappers.hpp"
#include "core/kinds.hpp"

namespace vx {

namespace {

constexpr std::size_t kBuckets = 9973;

struct Node {
  bool owned = false;
  MxHandle mx_array = nullptr;
  const void* start = nullptr;  // copy of the registered pointer array: start and element count
  Index count = 0;
  bool associated = false;
  bool handed_out = false;
  Node* next = nullptr;
};

struct Bucket {
  Node* head = nullptr;
  std::int32_t count = 0;
};

/// One registry per instance, alive as long as the library.
struct Registry {
  std::vector<Bucket> buckets = std::vector<Bucket>(kBuckets);
  std::size_t size = 0;
};

template <class T, int R>
Registry& registry() {
  static Registry r;
  return r;
}

std::size_t bucket_of(const void* address) {
  return static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(address) % kBuckets);
}

template <class T, int R>
bool matches(const Node& n, const PtrArray<T, R>& a) {
  const Index count = a.size();
  return n.associated && n.count == count && count != 0 && n.start == static_cast<const void*>(a.data());
}

template <class T, int R>
void cleanup_registry(KRTstatus& status) {
  Registry& reg = registry<T, R>();
  for (Bucket& b : reg.buckets) {
    std::int32_t discarded = 0;
    for (Node* n = b.head; n != nullptr;) {
      Node* next = n->next;
      delete n;
      ++discarded;
      n = next;
    }
    if (discarded != b.count) KRFstatus_add(status, kFacMemory, kError, 2, "memory stack cleanup error");
    b.head = nullptr;
    b.count = 0;
  }
  reg.size = 0;
}

std::string extents_text(std::span<const std::int32_t> e) {
  std::string s;
  for (std::size_t i = 0; i < e.size(); ++i) {
    if (i) s += ' ';
    s += std::to_string(e[i]);
  }
  return s;
}

}  // namespace

template <class T, int R>
void KRFmemory_register(const PtrArray<T, R>& array, MxHandle mx_array, bool owned) {
  Registry& reg = registry<T, R>();
  Bucket& b = reg.buckets[bucket_of(array.data())];
  ++b.count;
  b.head = new Node{owned, mx_array, array.data(), array.size(), array.associated(), false, b.head};
  ++reg.size;
}

template <class T, int R>
MemoryLookup KRFmemory_lookup(const PtrArray<T, R>& array, bool take_ownership, bool unlink) {
  Registry& reg = registry<T, R>();
  Bucket& b = reg.buckets[bucket_of(array.data())];
  Node* prev = nullptr;
  for (Node* n = b.head; n != nullptr; prev = n, n = n->next) {
    if (!matches(*n, array)) continue;
    if (take_ownership) {
      n->mx_array = KRBduplicateUnlessOwned(n->mx_array, n->owned);
      n->owned = true;
    }
    const MemoryLookup found{n->owned, n->mx_array, n->handed_out};
    if (unlink) {
      (prev ? prev->next : b.head) = n->next;
      delete n;
      --b.count;
      --reg.size;
    }
    return found;
  }
  return {};
}

template <class T, int R>
MxHandle KRFmemory_hand_out(const PtrArray<T, R>& array) {
  Registry& reg = registry<T, R>();
  Bucket& b = reg.buckets[bucket_of(array.data())];
  for (Node* n = b.head; n != nullptr; n = n->next) {
    if (!matches(*n, array)) continue;
    if (n->handed_out) return mxDuplicateArray(static_cast<const mxArray*>(n->mx_array));
    n->mx_array = KRBduplicateUnlessOwned(n->mx_array, n->owned);
    n->owned = true;
    n->handed_out = true;
    return n->mx_array;
  }
  return nullptr;
}

namespace {
struct Grant {
  const void* object;
  const std::type_info* type;
};
std::vector<Grant>& consumables() {
  static std::vector<Grant> granted;
  return granted;
}
}  // namespace

Consumable::Consumable(const void* object, const std::type_info& type) : granted_(object != nullptr) {
  if (granted_) consumables().push_back({object, &type});
}
Consumable::~Consumable() {
  if (granted_) consumables().pop_back();
}

bool is_consumable(const void* object, const std::type_info& type) {
  if (object == nullptr) return false;
  const std::vector<Grant>& granted = consumables();
  return std::any_of(granted.begin(), granted.end(),
                     [&](const Grant& g) { return g.object == object && *g.type == type; });
}

template <class T, int R>
bool KRFmemory_take_storage(PtrArray<T, R>& to, const PtrArray<T, R>& from) {
  const MemoryLookup found = KRFmemory_lookup(from, false, false);
  if (found.mx_array == nullptr || !found.owned || found.handed_out) return false;
  to.associate(from.data(), from.extents());
  return true;
}

template <class T, int R>
void KRFmemory_cleanup(KRTstatus& status) {
  cleanup_registry<T, R>(status);
}

void KRFmemory_cleanup_all(KRTstatus& status) {
  for_each_array_kind([&]<class T, int R>() { KRFmemory_cleanup<T, R>(status); });
  cleanup_registry<Text256, 1>(status);  // no list of texts is ever registered: emptied with the others
}

template <class T, int R>
std::size_t memory_registry_size() {
  return registry<T, R>().size;
}

template <class T, int R>
void KRFmemory_set_pointer(PtrArray<T, R>& array, T* address, std::span<const std::int32_t> extents) {
  array.associate(address, detail::extents_from<R>(extents));
}

template <class T, int R>
void KRFdeallocDims(PtrArray<T, R>& array, KRTstatus& /*status*/) {
  if (array.associated()) {
    MemoryLookup found = KRFmemory_lookup(array, false, true);
    // An array already stored into a result belongs to MATLAB: releasing it would destroy the result.
    if (found.owned && !found.handed_out) KRBdestroyArray(found.mx_array);
  }
  array.nullify();
}

template <class T, int R>
void KRFallocDims(PtrArray<T, R>& array, std::span<const std::int32_t> extents, KRTstatus& status) {
  MxHandle m = KRBcreateNumericArray(static_cast<int>(extents.size()), extents, array_element<T>.matlab_class);
  if (m == nullptr) {
    array.nullify();
    KRFstatus_add(status, kFacMemory, kError, 2,
                  "KRFallocDims: out of memory when allocating array dimensions " + extents_text(extents));
    return;
  }
  void* data = KRBgetData(m);
  const auto ext = detail::extents_from<R>(extents);
  // A host may give no data address for an array without elements; such an array is still valid.
  if (data == nullptr && element_count(ext) != 0) {
    array.nullify();
    KRFstatus_add(status, kFacMemory, kError, 2, "Invalid array descriptor in KRFallocDims");
    return;
  }
  KRFmemory_set_pointer(array, static_cast<T*>(data), extents);
  KRFmemory_register(array, m, true);
}

template <class T, int R>
void KRFreallocDims(PtrArray<T, R>& array, std::span<const std::int32_t> extents, bool preserve, KRTstatus& status) {
  if (!array.associated()) {
    KRFallocDims(array, extents, status);
    return;
  }
  const auto ext = detail::extents_from<R>(extents);
  Index diff = 0;
  for (int d = 0; d < R; ++d) diff += std::abs(array.extent(d) - ext[static_cast<std::size_t>(d)]);
  if (diff == 0) return;
  if (!preserve) {
    KRFdeallocDims(array, status);
    KRFallocDims(array, extents, status);
    return;
  }
  PtrArray<T, R> tmp;
  KRFallocDims(tmp, extents, status);
  if (tmp.associated()) {
    auto dst = tmp.flat();
    auto src = array.flat();
    const std::size_t k = std::min(dst.size(), src.size());
    std::copy_n(src.begin(), k, dst.begin());
    std::fill(dst.begin() + static_cast<std::ptrdiff_t>(k), dst.end(), plain_fill_value<T>());
  }
  KRFdeallocDims(array, status);
  array = tmp;
}

template <class T>
void copyToVector(std::span<const T> array, std::span<T> vector, Index n, KRTstatus& status) {
  if (static_cast<Index>(array.size()) != n || static_cast<Index>(vector.size()) < n) {
    KRFstatus_add(status, kFacMemory, kFatal, 2, "copyToVector array size invalid");
    return;
  }
  std::copy_n(array.begin(), n, vector.begin());
}

template <class T>
void copyFromVector(std::span<const T> vector, std::span<T> array, Index n, KRTstatus& status) {
  if (static_cast<Index>(array.size()) != n || static_cast<Index>(vector.size()) < n) {
    KRFstatus_add(status, kFacMemory, kFatal, 2, "copyFromVector array size invalid");
    return;
  }
  std::copy_n(vector.begin(), n, array.begin());
}

template <class T>
void copyToMemory(std::span<const T> array, T* block, Index n, KRTstatus& status) {
  copyToVector<T>(array, std::span<T>(block, static_cast<std::size_t>(n < 0 ? 0 : n)), n, status);
}

template <class T>
void copyFromMemory(const T* block, std::span<T> array, Index n, KRTstatus& status) {
  copyFromVector<T>(std::span<const T>(block, static_cast<std::size_t>(n < 0 ? 0 : n)), array, n, status);
}

MxHandle KRBcreateNumericArray(int ndims, std::span<const std::int32_t> dims, std::string_view class_name) {
  const int id = KRBclassIDFromClassName(class_name);
  if (id == 0) return nullptr;
  std::int64_t d[8] = {1, 0, 0, 0, 0, 0, 0, 0};
  int nd = ndims;
  if (ndims == 1) {
    d[0] = 1;
    d[1] = dims.empty() ? 0 : dims[0];
    nd = 2;
  } else {
    nd = std::min(ndims, 8);
    for (int i = 0; i < nd; ++i) d[i] = i < static_cast<int>(dims.size()) ? dims[static_cast<std::size_t>(i)] : 0;
  }
  return krCreateNumericArray(nd, d, static_cast<mxClassID>(id));
}

int KRBclassIDFromClassName(std::string_view class_name) {
  return krClassIDFromClassName(KRBtoCString(class_name).c_str());
}

int krClassIDFromClassName(const char* name) {
  if (std::strcmp(name, "double") == 0) return mxDOUBLE_CLASS;
  if (std::strcmp(name, "char") == 0) return mxCHAR_CLASS;
  if (std::strcmp(name, "int32") == 0) return mxINT32_CLASS;
  mexPrintf("%s%s\n", "Error in krClassIDFromClassName - ", name);
  return 0;
}

void KRBdestroyArray(MxHandle& handle) {
  if (handle == nullptr) return;
  mxDestroyArray(static_cast<mxArray*>(handle));
  handle = nullptr;
}

void* KRBgetData(MxHandle handle) { return mxGetData(static_cast<const mxArray*>(handle)); }

MxHandle KRBduplicateUnlessOwned(MxHandle handle, bool owned) {
  if (owned) return handle;
  return mxDuplicateArray(static_cast<const mxArray*>(handle));
}

void KRFpeek_integer(const void* address, std::int32_t& value) { std::memcpy(&value, address, sizeof value); }

int KRFcall_start() { return 0; }

void KRFcall_end(KRTstatus& status) {
  KRFmemory_cleanup_all(status);
  KRFstatus_flush(status);
  KRFstatus_reset(status);
}

// Every kind's routines, made here for the other files.
#define VX_MEMORY_INSTANCE(T, R)                                                                         \
  template void KRFmemory_register<T, R>(const PtrArray<T, R>&, MxHandle, bool);                        \
  template MemoryLookup KRFmemory_lookup<T, R>(const PtrArray<T, R>&, bool, bool);                      \
  template MxHandle KRFmemory_hand_out<T, R>(const PtrArray<T, R>&);                                     \
  template bool KRFmemory_take_storage<T, R>(PtrArray<T, R>&, const PtrArray<T, R>&);                    \
  template void KRFmemory_cleanup<T, R>(KRTstatus&);                                                    \
  template std::size_t memory_registry_size<T, R>();                                                    \
  template void KRFmemory_set_pointer<T, R>(PtrArray<T, R>&, T*, std::span<const std::int32_t>);        \
  template void KRFdeallocDims<T, R>(PtrArray<T, R>&, KRTstatus&);                                      \
  template void KRFallocDims<T, R>(PtrArray<T, R>&, std::span<const std::int32_t>, KRTstatus&);         \
  template void KRFreallocDims<T, R>(PtrArray<T, R>&, std::span<const std::int32_t>, bool, KRTstatus&);
VX_EVERY_ARRAY_KIND(VX_MEMORY_INSTANCE)
#undef VX_MEMORY_INSTANCE

#define VX_MEMORY_COPIES(T, NAME, LETTER, ...)                                               \
  template void copyToVector<T>(std::span<const T>, std::span<T>, Index, KRTstatus&);        \
  template void copyFromVector<T>(std::span<const T>, std::span<T>, Index, KRTstatus&);      \
  template void copyToMemory<T>(std::span<const T>, T*, Index, KRTstatus&);                  \
  template void copyFromMemory<T>(const T*, std::span<T>, Index, KRTstatus&);
VX_EVERY_ARRAY_ELEMENT(VX_MEMORY_COPIES)
#undef VX_MEMORY_COPIES

}  // namespace vx
