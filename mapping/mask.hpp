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
  static constexpr ClassFlags flags{.get_names_field = true};

  KRTbase base;
  PtrArray<std::int32_t, 1> mask_array;  // masked spectrum numbers; ascending (repeats kept) from a file

  static constexpr auto fields = field_list(
      field("base", &KRTmask::base).evident(),
      field("mask_array", &KRTmask::mask_array)
          .holds("the masked spectrum numbers, in any order (from a mask file ascending, repeats kept): a population "
                 "or a remap leaves each out of the workspace that its map puts it in, and spectrum numbers that the "
                 "run does not hold are ignored, with no message; the mask that diag gives, and diag's hard mask, "
                 "hold workspace numbers, the hard mask's in the order of the run's workspaces"));
};

/// The layout of a mask file in words, for its help (the line rules and the lists of spectrum numbers
/// are those of mapping/spectrum_lines.hpp).
inline constexpr std::string_view kMaskFileLayout =
    "There is no count and there are no blocks: every data line holds a list of spectrum numbers, and the lists of "
    "all lines together are the mask, sorted ascending, a number given twice kept twice; a file of no numbers masks "
    "nothing.";
/// A mask file as a user writes one: the help prints it, and the tests read it back.
inline constexpr std::string_view kMaskFileExampleCaption =
    "spectra 4, 6 and 40 to 42 masked (with the map of help KRTmap, workspace 1 keeps spectrum 3 alone and "
    "workspace 2 spectrum 5)";
inline constexpr std::string_view kMaskFileExample =
    "! spectra to leave out\n"
    "4\n"
    "6, 40-42     ! a range stands for every number in it\n";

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
