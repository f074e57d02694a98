// Masks: lists of spectrum numbers whose counts a run leaves out. They come from mask files (lines
// of numbers and ranges), from NeXus object files, from a mask of workspaces turned into one of
// spectra, and from the detector diagnosis; the bridge builder flags every map position that holds
// a masked spectrum.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "binding/field_args.hpp"
#include "core/array.hpp"
#include "core/base.hpp"
#include "core/record.hpp"
#include "core/status.hpp"
#include "files/data_source.hpp"

namespace vx {

struct KRTmask {
  static constexpr std::string_view class_name = "KRTmask";
  /// A get output of the wrong length draws a message naming the field and is left as it was.
  static constexpr bool get_names_field = true;

  KRTbase base;
  PtrArray<std::int32_t, 1> mask_array;  // masked spectrum numbers; ascending (repeats kept) from a file

  static constexpr auto fields = field_list(field("base", &KRTmask::base), field("mask_array", &KRTmask::mask_array));
};

// Standard routines under the names other classes call.
inline bool KRFvalid_mask(const KRTmask& m) { return m.base.valid; }
inline void KRFmark_valid_mask(KRTmask& m) { m.base.valid = true; }
inline void KRFclear_valid_mask(KRTmask& m) { m.base.valid = false; }
/// Every mask is accepted.
inline void KRFcheck_mask(const KRTmask& /*m*/, KRTstatus& /*status*/) {}
void KRFcopy_mask(const KRTmask& source, KRTmask& copy, KRTstatus& status);
void KRFdestroy_mask(KRTmask& m, KRTstatus& status);
/// The mask from a NeXus file (entry "mask" unless named).
void KRFread_nexus_mask(KRTmask& m, std::string_view file_name, KRTstatus& status, std::string_view entry_name = {});

inline void KRFset_mask(KRTmask& m, KRTstatus& status, const Given<KRTmask>& given = {},
                        const KRTmask* reference = nullptr) {
  KRFset_fields(m, status, given, reference);
}
inline void KRFget_mask(const KRTmask& m, KRTstatus& status, const Wanted<KRTmask>& wanted) {
  KRFget_fields(m, status, wanted);
}
inline void KRFget_alloc_mask(const KRTmask& m, KRTstatus& status, const WantedAlloc<KRTmask>& wanted) {
  KRFget_alloc_fields(m, status, wanted);
}
/// The mask's own spectrum numbers, no copy.
inline std::span<const std::int32_t> KRFget_ptr_mask(const KRTmask& m) { return m.mask_array.flat(); }

/// The default record (entry name "unknown"), marked valid, holding the values (no array without).
void KRFcreate_mask(KRTmask& m, std::span<const std::int32_t> values, KRTstatus& status);
void KRFcreate_mask(KRTmask& m, KRTstatus& status);

/// The spectrum numbers of a mask file, ascending with repeats kept, into `values` (allocated
/// here). The open error is the only message of a file that cannot be opened; a line that cannot be
/// read ends the reading with "Error reading ASCII MASK file (KRFread_maskfile)".
void KRFread_maskfile(std::string_view file_name, PlainArray<std::int32_t, 1>& values, KRTstatus& status);
/// A mask created from the mask file's values; on an error the mask is left as it was.
void KRFfileread_mask(KRTmask& m, std::string_view file_name, KRTstatus& status);
/// The mask file named under "genericmaskfile" in the data source, when there is one.
void KRFfind_generic_mask(KRTmask& m, const KRTdata_source& source, KRTstatus& status);
/// The mask from a file of either kind: a NeXus mask object or a mask file. Reset first.
void KRFpopulate_mask(KRTmask& m, std::string_view file_name, KRTstatus& status);

}  // namespace vx
