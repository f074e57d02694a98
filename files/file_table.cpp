#include "files/file_table.hpp"

#include <vector>

#include "core/checked_key.hpp"
#include "files/fileio.hpp"

namespace vx {

namespace {

// Key layout in the handle block; every other word stays 0.
constexpr std::size_t kWordMarker = 0;
constexpr std::size_t kWordSlot = 1;
constexpr std::size_t kWordGeneration = 2;
constexpr std::size_t kWordCheck = 3;
constexpr std::int32_t kMarker = 0x4E584F46;  // "FOXN"

struct Table {
  std::vector<OpenFile> slots;
  KeySeries keys;
};

Table& table() {
  static Table t;
  return t;
}

}  // namespace

OpenFile& file_table_insert(KRTfileio& file, void* handle) {
  Table& t = table();
  std::size_t slot = 0;
  while (slot < t.slots.size() && t.slots[slot].handle != nullptr) ++slot;
  if (slot == t.slots.size()) t.slots.emplace_back();
  const std::int32_t generation = t.keys.next();
  t.slots[slot] = OpenFile{};
  t.slots[slot].handle = handle;
  t.slots[slot].generation = generation;

  file.file_id.fill(0);
  file.file_id[kWordMarker] = kMarker;
  file.file_id[kWordSlot] = static_cast<std::int32_t>(slot) + 1;
  file.file_id[kWordGeneration] = generation;
  file.file_id[kWordCheck] = t.keys.check_word(file.file_id[kWordSlot], generation);
  return t.slots[slot];
}

OpenFile* file_table_find(const KRTfileio& file) {
  const auto& id = file.file_id;
  if (id[kWordMarker] != kMarker) return nullptr;
  const std::int32_t slot = id[kWordSlot];
  const std::int32_t generation = id[kWordGeneration];
  Table& t = table();
  if (id[kWordCheck] != t.keys.check_word(slot, generation)) return nullptr;
  if (slot < 1 || static_cast<std::size_t>(slot) > t.slots.size()) return nullptr;
  OpenFile& f = t.slots[static_cast<std::size_t>(slot) - 1];
  if (f.handle == nullptr || f.generation != generation) return nullptr;
  return &f;
}

void* file_table_remove(KRTfileio& file) {
  void* handle = nullptr;
  if (OpenFile* f = file_table_find(file)) {
    handle = f->handle;
    *f = OpenFile{};
  }
  file.file_id.fill(0);
  return handle;
}

std::vector<void*> file_table_take_all() {
  std::vector<void*> handles;
  for (OpenFile& f : table().slots) {
    if (f.handle != nullptr) handles.push_back(f.handle);
    f = OpenFile{};
  }
  return handles;
}

std::size_t file_table_open_count() {
  std::size_t n = 0;
  for (const OpenFile& f : table().slots)
    if (f.handle != nullptr) ++n;
  return n;
}

}  // namespace vx
