#include "rawdata/raw_summary.hpp"

#include <array>
#include <string>
#include <vector>

#include "core/format.hpp"
#include "core/memory.hpp"

namespace vx {

namespace {

using Part = GenericRawItem::Part;

constexpr std::array kGenericItems{
    GenericRawItem{"RID", "HDR", Part::characters, 1, 8},
    GenericRawItem{"SHORT_TITLE", "HDR", Part::characters, 29, 52},
    GenericRawItem{"START_DATE", "HDR", Part::characters, 53, 63},
    GenericRawItem{"START_TIME", "HDR", Part::characters, 65, 72},
    GenericRawItem{"UA_HOURS", "HDR", Part::characters, 73, 80},
    GenericRawItem{"USER_NAME", "USER", Part::entry, 1},
    GenericRawItem{"USER_DAY1", "USER", Part::entry, 2},
    GenericRawItem{"USER_DAY2", "USER", Part::entry, 3},
    GenericRawItem{"USER_NIGHT", "USER", Part::entry, 4},
    GenericRawItem{"USER_INST", "USER", Part::entry, 5},
    GenericRawItem{"RUN_DURATION", "IRPB", Part::entry, 1},
    GenericRawItem{"RUN_SCALAR", "IRPB", Part::entry, 2},
    GenericRawItem{"GOOD_CHARGE", "RRPB", Part::entry, 8},
    GenericRawItem{"TOTAL_CHARGE", "RRPB", Part::entry, 9},
    GenericRawItem{"GOOD_FRAMES", "IRPB", Part::entry, 10},
    GenericRawItem{"TOTAL_FRAMES", "IRPB", Part::entry, 11},
    GenericRawItem{"END_DATE", "CRPB", Part::entry, 17},
    GenericRawItem{"END_TIME", "CRPB", Part::entry, 20},
    GenericRawItem{"TCHAN1", "TIM1", Part::whole},
};

/// The row of a name the summary shows.
const GenericRawItem& generic(std::string_view name) { return *KRFgeneric_raw_item(name); }

/// Characters first to last (from 1) of a text.
std::string_view characters(std::string_view text, std::int32_t first, std::int32_t last) {
  return text.substr(static_cast<std::size_t>(first - 1), static_cast<std::size_t>(last - first + 1));
}
std::string_view characters(std::string_view text, const GenericRawItem& g) { return characters(text, g.first, g.last); }
/// Entry `g.first` (from 1) of a list.
template <class T, std::size_t N>
const T& entry(const std::array<T, N>& list, const GenericRawItem& g) {
  return list[static_cast<std::size_t>(g.first - 1)];
}

void release(PtrArray<double, 1>& reals, PtrArray<std::int32_t, 1>& integers, PlainArray<Text256, 1>& texts,
             KRTstatus& status) {
  KRFdeallocDims(reals, status);
  KRFdeallocDims(integers, status);
  free_plain_array(texts, status);
}

/// The result cut to the part a generic name stands for; false when the item holds no such part.
bool narrow(const GenericRawItem& g, PtrArray<double, 1>& reals, PtrArray<std::int32_t, 1>& integers,
            PlainArray<Text256, 1>& texts, std::int32_t type, KRTstatus& status) {
  const auto one_value = [&](auto& values) {
    if (g.first > values.size()) return false;
    const auto value = values.flat()[static_cast<std::size_t>(g.first - 1)];
    KRFdeallocDims(values, status);
    KRFallocDims(values, {1}, status);
    if (values.size() != 1) return false;
    values.flat()[0] = value;
    return true;
  };
  const auto one_text = [&](const Text256& text) {
    const Text256 kept = text;
    alloc_plain_array(texts, {1}, status);
    if (!texts.allocated()) return false;
    texts.flat()[0] = kept;
    return true;
  };
  switch (g.part) {
    case Part::whole: return true;
    case Part::characters:
      return type == kRawResultText && texts.size() >= 1 && one_text(Text256(characters(texts.flat()[0].view(), g)));
    case Part::entry:
      if (type == kRawResultReal) return one_value(reals);
      if (type == kRawResultInteger) return one_value(integers);
      return g.first <= texts.size() && one_text(texts.flat()[static_cast<std::size_t>(g.first - 1)]);
  }
  return false;
}

/// The item as n values of type T in a new MATLAB-backed array: true when the read found it (error
/// code 0); otherwise the array is released again.
template <class T>
bool read_numbers(KRTraw_file& raw, const std::string& item, std::int32_t n, PtrArray<T, 1>& values,
                  KRTstatus& status) {
  KRFallocDims(values, {n}, status);
  if (failed(status)) return false;
  std::int32_t code = -1;
  KRFget_par<T>(raw, item, values.vec(), status, &code);
  if (code == kRawOk) return true;
  KRFdeallocDims(values, status);
  return false;
}

}  // namespace

const GenericRawItem* KRFgeneric_raw_item(std::string_view name) {
  const std::string_view wanted = trim_right(name);
  for (const GenericRawItem& g : kGenericItems)
    if (g.name == wanted) return &g;
  return nullptr;
}

void KRFget_generic(KRTraw_file& raw, std::string_view name, PtrArray<double, 1>& reals,
                    PtrArray<std::int32_t, 1>& integers, PlainArray<Text256, 1>& texts, std::int32_t& type,
                    KRTstatus& status) {
  std::string upper(trim_right(name));
  KRFupcase(upper);
  type = kRawResultNone;
  release(reals, integers, texts, status);
  std::int32_t n = 0;
  KRFsize_raw_i(raw, upper, n, status);
  if (failed(status)) return;

  // Reals, then integers, then texts: the first read with error code 0 is the item's type. A read
  // that reports a problem ends the search there.
  if (read_numbers(raw, upper, n, reals, status)) {
    type = kRawResultReal;
    return;
  }
  if (failed(status)) return;
  if (read_numbers(raw, upper, n, integers, status)) {
    type = kRawResultInteger;
    return;
  }
  if (failed(status)) return;
  std::int32_t code = -1;
  alloc_plain_array(texts, {n}, status);
  if (failed(status)) return;
  KRFget_par_c1<Text256::length>(raw, upper, texts.flat(), status, &code);
  if (code == kRawOk) {
    type = kRawResultText;
    return;
  }
  free_plain_array(texts, status);
  if (failed(status)) return;

  const GenericRawItem* g = KRFgeneric_raw_item(upper);
  if (g == nullptr) {
    add_error(status, "Invalid raw file parameter: " + upper + " (KRFget_generic)", kFacClass, 3);
    return;
  }
  KRFget_generic(raw, g->item, reals, integers, texts, type, status);
  if (type == kRawResultNone) return;
  if (!narrow(*g, reals, integers, texts, type, status)) {
    release(reals, integers, texts, status);
    type = kRawResultNone;
    add_error(status,
              "raw file item " + std::string(g->item) + " holds no part for " + upper + " (KRFget_generic)", kFacClass,
              3);
  }
}

void KRFhead_raw_file(std::span<KRTraw_file> raws, KRTstatus& status) {
  if (raws.empty()) return;
  // The header's user name and start date and time, which no generic name takes whole.
  constexpr std::int32_t kUserFirst = 9, kUserLast = 28, kStartFirst = 53, kStartLast = 72;
  struct Run {
    Text80 header;
    Text256 title;
    std::array<double, 32> rrpb{};
    std::array<FixedText<20>, 8> user;
    std::array<Text256, 32> crpb;
  };
  std::vector<Run> runs(raws.size());
  double total = 0;
  for (std::size_t i = 0; i < raws.size(); ++i) {
    Run& r = runs[i];
    KRFget_par_c0(raws[i], "HDR", r.header, status);
    KRFget_par_c0(raws[i], "TITL", r.title, status);
    KRFget_par_d1(raws[i], "RRPB", Vec<double>(r.rrpb), status);
    KRFget_par_c1<20>(raws[i], "USER", r.user, status);
    KRFget_par_c1<Text256::length>(raws[i], "CRPB", r.crpb, status);
    total += entry(r.rrpb, generic("GOOD_CHARGE"));
  }
  for (const Run& r : runs)
    KRFwrite_line("Run ID : " + std::string(characters(r.header.view(), generic("RID"))) + "        User: " +
                      std::string(characters(r.header.view(), kUserFirst, kUserLast)) + "  Inst: " +
                      std::string(entry(r.user, generic("USER_INST")).trimmed()),
                  status);
  const Run& first = runs.front();
  const Run& last = runs.back();
  const std::string charge =
      runs.size() == 1 ? std::string(characters(first.header.view(), generic("UA_HOURS"))) : fortran_f(total, 8, 3);
  KRFwrite_line("Protons: " + charge + " uAhrs  Date: " +
                    std::string(characters(first.header.view(), kStartFirst, kStartLast)) + " to " +
                    std::string(entry(last.crpb, generic("END_DATE")).trimmed()) + " " +
                    std::string(entry(last.crpb, generic("END_TIME")).trimmed()),
                status);
  for (const Run& r : runs) KRFwrite_line(r.title.trimmed(), status);
}

}  // namespace vx
