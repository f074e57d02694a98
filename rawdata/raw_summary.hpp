// The run summary of one or more raw files (run identifier, user, institute, charge, time span and
// titles on the command window) and the generic item names: readable names for single values of the
// header and the run parameter blocks, read by item or generic name whatever their type.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/array.hpp"
#include "core/status.hpp"
#include "core/text.hpp"
#include "rawdata/raw_file.hpp"

namespace vx {

/// Prints, for each raw file, "Run ID : ..." with user and institute; then one line of charge and
/// time span; then each title. An empty array prints nothing. Does not stop at an error.
void KRFhead_raw_file(std::span<KRTraw_file> raws, KRTstatus& status);

/// Result types of `KRFget_generic`.
enum RawResultType : std::int32_t {
  kRawResultNone = 0,  // an error was reported
  kRawResultReal = 1,
  kRawResultInteger = 2,
  kRawResultText = 3,
};

/// One generic name: the raw item it stands for and the part of it taken.
struct GenericRawItem {
  enum class Part { characters, entry, whole };
  std::string_view name;  // "GOOD_CHARGE"
  std::string_view item;  // "RRPB"
  Part part = Part::whole;
  std::int32_t first = 0;  // characters first to last of the item's text, or entry `first` (from 1)
  std::int32_t last = 0;
};

/// The table row of a generic name (the whole name compared, trailing blanks removed), or null.
const GenericRawItem* KRFgeneric_raw_item(std::string_view name);

/// The value of an item or generic name (case does not matter): tried as reals, integers, then
/// texts, the first read without an error code giving the result type; then as a generic name, its
/// item read and narrowed to the part the name stands for. Reals and integers are MATLAB-backed.
/// Neither an item nor a generic name: "Invalid raw file parameter: " ... " (KRFget_generic)".
void KRFget_generic(KRTraw_file& raw, std::string_view name, PtrArray<double, 1>& reals,
                    PtrArray<std::int32_t, 1>& integers, PlainArray<Text256, 1>& texts, std::int32_t& type,
                    KRTstatus& status);

}  // namespace vx
