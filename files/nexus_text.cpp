/*
 * Moves lists of fixed-length texts between memory and two-dimensional byte items, and reads an
 * item's units. Writing prepares the item, adds units while it is open, then stores the rows,
 * which closes it. Reading confirms the item first, which leaves it open for the transfer.
 */
#include "files/nexus_text.hpp"

#include "files/nexus_item.hpp"

namespace vx::detail {

namespace {
constexpr const char* kUnits = "units";
}

int write_text_rows(OpenFile& f, std::string_view name, const char* rows, Index length, Index count,
                    const std::string* units) {
  NXhandle h = f.handle;
  nexus::Shape shape;
  shape.rank = 2;
  shape.dims = {count, length, 0, 0};
  nexus::Prepared p;
  if (!nexus::prepare_item(f, trim_right(name), NX_INT8, shape, p)) return 0;
  int type = 0, len = 0;
  // A reused item that already has units keeps them, even when the caller passes different ones.
  if (units != nullptr && !nexus::find_attribute(f, p.path, kUnits, type, len)) {
    // Empty units are stored as one blank, so they read back as " ".
    const std::string u = units->empty() ? std::string(" ") : *units;
    if (!nexus::nexus_written(f, [&] { return NXputattr(h, kUnits, u.data(), static_cast<int>(u.size()), NX_CHAR); })) {
      // put_item, which otherwise closes the item, is not reached here.
      nexus::end_item(f, p.path);
      return 0;
    }
  }
  return nexus::put_item(f, p, NX_INT8, shape, rows) ? 1 : 0;
}

int read_text_rows(OpenFile& f, std::string_view name, TextRows& rows, bool* absent) {
  nexus::ItemInfo info;
  const nexus::Confirm c = nexus::confirm_item(f, trim_right(name), NX_INT8, 2, info);
  if (absent != nullptr) *absent = c == nexus::Confirm::absent;
  if (c != nexus::Confirm::ok) return 0;
  // The used dimensions count, not the stored ones: an item of 5 rows rewritten with 2 gives 2.
  rows.count = static_cast<Index>(info.used.dims[0]);
  rows.length = static_cast<Index>(info.used.dims[1]);
  rows.bytes.assign(static_cast<std::size_t>(rows.count * rows.length), ' ');
  // Bytes are taken as they are: a zero byte does not end a text.
  return nexus::read_item(f, info, NX_INT8, rows.bytes.data()) ? 1 : 0;
}

int read_units(OpenFile& f, std::string_view name, std::string& units) {
  NXhandle h = f.handle;
  const std::string n(trim_right(name));
  // The path must be taken before the item is opened.
  const std::string path = nexus::item_path(h, n);
  if (NXopendata(h, n.c_str()) != NX_OK) return 0;
  int type = 0, len = 0;
  bool ok = nexus::find_attribute(f, path, kUnits, type, len) && type == NX_CHAR && len >= 0;
  if (ok) {
    std::string buf(static_cast<std::size_t>(len) + 1, '\0');
    int size = len + 1;
    ok = NXgetattr(h, kUnits, buf.data(), &size, &type) == NX_OK;
    // Stops at the first null: "mm" stored with length 4 gives 2 characters.
    if (ok) units.assign(buf.data(), std::min<std::size_t>(static_cast<std::size_t>(len), std::char_traits<char>::length(buf.data())));
  }
  NXclosedata(h);
  return ok ? 1 : 0;
}

OpenFile* list_file(const KRTfileio& file, std::string_view routine, KRTstatus& status) {
  return nexus::item_file(file, routine, status);
}

void report_list(const KRTfileio& file, std::string_view routine, std::string_view name, KRTstatus& status) {
  nexus::item_error(file, routine, name, true, status);
}

}  // namespace vx::detail
