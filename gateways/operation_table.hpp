// The operation table of the library: every operation MATLAB can call, in its fixed order, each slot
// filled with the gateway that the class list registers under its name. The names are known when
// compiling, so that every row of the class list is checked against them then, and a call finds its
// operation by binary search over the names in case-folded order.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "binding/entry.hpp"

namespace vx {

/// Every operation in table order.
inline constexpr std::array kOperationNames = std::to_array<std::string_view>({

    "KRTbase_create",
    "KRTbase_display",
    "KRTbase_check",
    "KRTbase_read",
    "KRTbase_write",
    "KRToptions_create",
    "KRToptions_display",
    "KRToptions_check",
    "KRToptions_read",
    "KRToptions_write",
    "KRTtestclass_plus",
    "KRTtestclass_display",
    "KRTtestclass_create",
    "KRTtestclass_check",
    "KRTtestclass_read",
    "KRTtestclass_write",
    "KRTtestclass_testfunc",
    "KRTtestclass_testqev",
    "KRTdataset_1d_create",
    "KRTdataset_1d_createxye",
    "KRTdataset_1d_display",
    "KRTdataset_1d_plus",
    "KRTdataset_1d_minus",
    "KRTdataset_1d_times",
    "KRTdataset_1d_divide",
    "KRTdataset_1d_power",
    "KRTdataset_1d_exp",
    "KRTdataset_1d_log",
    "KRTdataset_1d_log10",
    "KRTdataset_1d_sin",
    "KRTdataset_1d_cos",
    "KRTdataset_1d_tan",
    "KRTdataset_1d_sinh",
    "KRTdataset_1d_cosh",
    "KRTdataset_1d_tanh",
    "KRTdataset_1d_integrate",
    "KRTdataset_1d_rebunch",
    "KRTdataset_1d_rebin",
    "KRTdataset_1d_regroup",
    "KRTdataset_1d_deriv1",
    "KRTdataset_1d_deriv2",
    "KRTdataset_1d_shift",
    "KRTdataset_1d_check",
    "KRTdataset_1d_read",
    "KRTdataset_1d_write",
    "KRTdataset_1d_unspike",
    "KRTdataset_1d_array_plus",
    "KRTdataset_1d_array_minus",
    "KRTdataset_1d_array_times",
    "KRTdataset_1d_array_divide",
    "KRTdataset_1d_array_power",
    "KRTdataset_1d_make_label",
    "KRTdataset_2d_create",
    "KRTdataset_2d_createxyze",
    "KRTdataset_2d_display",
    "KRTdataset_2d_check",
    "KRTdataset_2d_plus",
    "KRTdataset_2d_minus",
    "KRTdataset_2d_times",
    "KRTdataset_2d_divide",
    "KRTdataset_2d_power",
    "KRTdataset_2d_exp",
    "KRTdataset_2d_log",
    "KRTdataset_2d_log10",
    "KRTdataset_2d_sin",
    "KRTdataset_2d_cos",
    "KRTdataset_2d_tan",
    "KRTdataset_2d_sinh",
    "KRTdataset_2d_cosh",
    "KRTdataset_2d_tanh",
    "KRTdataset_2d_integrate_x",
    "KRTdataset_2d_integrate_y",
    "KRTdataset_2d_integrate_xy",
    "KRTdataset_2d_rebin_x",
    "KRTdataset_2d_rebin_y",
    "KRTdataset_2d_rebin_xy",
    "KRTdataset_2d_regroup_x",
    "KRTdataset_2d_regroup_y",
    "KRTdataset_2d_regroup_xy",
    "KRTdataset_2d_rebunch_x",
    "KRTdataset_2d_rebunch_y",
    "KRTdataset_2d_rebunch_xy",
    "KRTdataset_2d_shift",
    "KRTdataset_2d_read",
    "KRTdataset_2d_write",
    "KRTdataset_2d_expand_arrayd1d",
    "KRTdataset_2d_expand_arrayd2d",
    "KRTdataset_2d_contract_arrayd2d",
    "KRTdataset_2d_expand_listd1d",
    "KRTdataset_2d_expand_listd2d",
    "KRTdataset_2d_deriv1x",
    "KRTdataset_2d_deriv2x",
    "KRTdataset_2d_deriv1y",
    "KRTdataset_2d_deriv2y",
    "KRTdataset_2d_unspike",
    "KRTdataset_2d_array_plus",
    "KRTdataset_2d_array_minus",
    "KRTdataset_2d_array_times",
    "KRTdataset_2d_array_divide",
    "KRTdataset_2d_array_power",
    "KRTdataset_2d_dataset_1d_X_plus",
    "KRTdataset_2d_dataset_1d_X_minus",
    "KRTdataset_2d_dataset_1d_X_times",
    "KRTdataset_2d_dataset_1d_X_divide",
    "KRTdataset_2d_dataset_1d_X_power",
    "KRTdataset_2d_dataset_1d_Y_plus",
    "KRTdataset_2d_dataset_1d_Y_minus",
    "KRTdataset_2d_dataset_1d_Y_times",
    "KRTdataset_2d_dataset_1d_Y_divide",
    "KRTdataset_2d_dataset_1d_Y_power",
    "KRTdataset_2d_arraydataset_1d_plus",
    "KRTdataset_2d_arraydataset_1d_minus",
    "KRTdataset_2d_arraydataset_1d_times",
    "KRTdataset_2d_arraydataset_1d_divide",
    "KRTdataset_2d_arraydataset_1d_power",
    "KRTdataset_2d_array_X_plus",
    "KRTdataset_2d_array_X_minus",
    "KRTdataset_2d_array_X_times",
    "KRTdataset_2d_array_X_divide",
    "KRTdataset_2d_array_X_power",
    "KRTdataset_2d_array_Y_plus",
    "KRTdataset_2d_array_Y_minus",
    "KRTdataset_2d_array_Y_times",
    "KRTdataset_2d_array_Y_divide",
    "KRTdataset_2d_array_Y_power",
    "KRTdataset_2d_make_label",
    "KRTdataset_3d_create",
    "KRTdataset_3d_check",
    "KRTdataset_3d_display",
    "KRTdataset_3d_read",
    "KRTdataset_3d_write",
    "KRTdataset_4d_create",
    "KRTdataset_4d_check",
    "KRTdataset_4d_display",
    "KRTdataset_4d_read",
    "KRTdataset_4d_write",
    "KRTdatum_array_create",
    "KRTdatum_array_display",
    "KRTdatum_array_plus",
    "KRTdatum_array_minus",
    "KRTdatum_array_times",
    "KRTdatum_array_divide",
    "KRTdatum_array_power",
    "KRTdatum_array_exp",
    "KRTdatum_array_log",
    "KRTdatum_array_sin",
    "KRTdatum_array_cos",
    "KRTdatum_array_tan",
    "KRTdatum_array_sinh",
    "KRTdatum_array_cosh",
    "KRTdatum_array_tanh",
    "KRTdatum_array_check",
    "KRTdatum_array_read",
    "KRTdatum_array_write",
    "KRTdatum_create",
    "KRTdatum_display",
    "KRTdatum_plus",
    "KRTdatum_minus",
    "KRTdatum_times",
    "KRTdatum_divide",
    "KRTdatum_power",
    "KRTdatum_exp",
    "KRTdatum_log",
    "KRTdatum_sin",
    "KRTdatum_cos",
    "KRTdatum_tan",
    "KRTdatum_sinh",
    "KRTdatum_cosh",
    "KRTdatum_tanh",
    "KRTdatum_check",
    "KRTdatum_read",
    "KRTdatum_write",
    "KRTfermi_chopper_create",
    "KRTfermi_chopper_display",
    "KRTfermi_chopper_transmission",
    "KRTfermi_chopper_transmission_odd",
    "KRTfermi_chopper_variance",
    "KRTfermi_chopper_variance_odd",
    "KRTfermi_chopper_check",
    "KRTfermi_chopper_read",
    "KRTfermi_chopper_write",
    "KRTgeometry_create",
    "KRTgeometry_display",
    "KRTgeometry_check",
    "KRTgeometry_read",
    "KRTgeometry_write",
    "KRTorientation_create",
    "KRTorientation_display",
    "KRTorientation_check",
    "KRTorientation_read",
    "KRTorientation_write",
    "KRTshape_create",
    "KRTshape_display",
    "KRTshape_check",
    "KRTshape_read",
    "KRTshape_write",
    "KRTtranslation_create",
    "KRTtranslation_display",
    "KRTtranslation_check",
    "KRTtranslation_read",
    "KRTtranslation_write",
    "KRTraw_file_create",
    "KRTraw_file_open",
    "KRTraw_file_display",
    "KRTraw_file_check",
    "KRTraw_file_geti",
    "KRTraw_file_getr",
    "KRTraw_file_getc",
    "KRTraw_file_getspectrum",
    "KRTraw_file_getspectra",
    "KRTraw_file_sumspec",
    "KRTraw_file_get_generic",
    "KRTraw_file_head",
    "KRTfileio_create",
    "KRTfileio_display",
    "KRTfileio_check",
    "KRTfileio_open",
    "KRTfileio_close",
    "KRTgroup_create",
    "KRTgroup_display",
    "KRTgroup_check",
    "KRTgroups_create",
    "KRTgroups_display",
    "KRTgroups_check",
    "KRTaxis_create",
    "KRTaxis_display",
    "KRTaxis_check",
    "KRTaxis_make_label_1d",
    "KRTaxis_make_label_2d",
    "KRTaxis_create_code",
    "KRTaxis_create_caption",
    "KRTaxis_create_caption_units",
    "KRTaxis_create_caption_units_code",
    "KRTrunfile_create",
    "KRTrunfile_display",
    "KRTrunfile_check",
    "KRTrunfile_units",
    "KRTrunfile_unitsrebin",
    "KRTrunfile_rebin_x_det",
    "KRTrunfile_rebin_x_mon",
    "KRTrunfile_rebin_x",
    "KRTrunfile_rebunch_x_det",
    "KRTrunfile_rebunch_x_mon",
    "KRTrunfile_rebunch_x",
    "KRTrunfile_regroup_x_det",
    "KRTrunfile_regroup_x_mon",
    "KRTrunfile_regroup_x",
    "KRTrunfile_integrate_x_det",
    "KRTrunfile_integrate_x_mon",
    "KRTrunfile_integrate_x",
    "KRTrunfile_shift_x",
    "KRTrunfile_background",
    "KRTrunfile_read",
    "KRTrunfile_write",
    "KRTrunfile_populate_dso",
    "KRTrunfile_remap",
    "KRTrunfile_tubes_to_spectra",
    "KRTrunfile_getei",
    "KRTrunfile_populate_mon",
    "KRTrunfile_populate_det",
    "KRTrunfile_solid",
    "KRTrunfile_mon_norm",
    "KRTrunfile_peak_norm",
    "KRTrunfile_charge_norm",
    "KRTrunfile_absolute_norm",
    "KRTrunfile_monovan",
    "KRTrunfile_corr",
    "KRTrunfile_getmondata",
    "KRTrunfile_getdetdata",
    "KRTrunfile_geteival",
    "KRTrunfile_plus",
    "KRTrunfile_minus",
    "KRTrunfile_times",
    "KRTrunfile_divide",
    "KRTrunfile_power",
    "KRTrunfile_exp",
    "KRTrunfile_log",
    "KRTrunfile_log10",
    "KRTrunfile_sin",
    "KRTrunfile_cos",
    "KRTrunfile_tan",
    "KRTrunfile_sinh",
    "KRTrunfile_cosh",
    "KRTrunfile_tanh",
    "KRTrunfile_deriv1x",
    "KRTrunfile_deriv2x",
    "KRTrunfile_diag",
    "KRTrunfile_moncorr",
    "KRTsource_create",
    "KRTsource_display",
    "KRTsource_check",
    "KRTsource_write",
    "KRTsource_read",
    "KRTmoderator_create",
    "KRTmoderator_display",
    "KRTmoderator_check",
    "KRTmoderator_read",
    "KRTmoderator_write",
    "KRTspectra_create",
    "KRTspectra_display",
    "KRTspectra_check",
    "KRTspectra_write",
    "KRTspectra_read",
    "KRTspectra_filecreator",
    "KRTdata_create",
    "KRTdata_display",
    "KRTdata_check",
    "KRTdata_read",
    "KRTdata_write",
    "KRTdetector_create",
    "KRTdetector_display",
    "KRTdetector_check",
    "KRTdetector_write",
    "KRTdetector_read",
    "KRTdetector_filecreator",
    "KRTbridge_create",
    "KRTbridge_display",
    "KRTbridge_check",
    "KRTbridge_read",
    "KRTbridge_write",
    "KRTsw_bridge_create",
    "KRTsw_bridge_display",
    "KRTsw_bridge_check",
    "KRTsw_bridge_read",
    "KRTsw_bridge_write",
    "KRTws_bridge_create",
    "KRTws_bridge_display",
    "KRTws_bridge_check",
    "KRTws_bridge_read",
    "KRTws_bridge_write",
    "KRTworkspace_create",
    "KRTworkspace_display",
    "KRTworkspace_check",
    "KRTworkspace_read",
    "KRTworkspace_write",
    "KRTeffdet_index_create",
    "KRTeffdet_index_display",
    "KRTeffdet_index_check",
    "KRTeffdet_index_read",
    "KRTeffdet_index_write",
    "KRTpeaks_create",
    "KRTpeaks_display",
    "KRTpeaks_check",
    "KRTpeaks_read",
    "KRTpeaks_write",
    "KRTchopper_instrument_create",
    "KRTchopper_instrument_display",
    "KRTchopper_instrument_check",
    "KRTchopper_instrument_read",
    "KRTchopper_instrument_write",
    "KRTaperture_create",
    "KRTaperture_display",
    "KRTaperture_check",
    "KRTaperture_write",
    "KRTaperture_read",
    "KRTattenuator_create",
    "KRTattenuator_display",
    "KRTattenuator_check",
    "KRTattenuator_write",
    "KRTattenuator_read",
    "KRTsample_create",
    "KRTsample_display",
    "KRTsample_check",
    "KRTsample_read",
    "KRTsample_write",
    "KRTlattice_create",
    "KRTlattice_display",
    "KRTlattice_check",
    "KRTlattice_read",
    "KRTlattice_write",
    "KRTmoments_create",
    "KRTmoments_display",
    "KRTmoments_check",
    "KRTmoments_read",
    "KRTmoments_write",
    "KRTdet_solid_create",
    "KRTdet_solid_display",
    "KRTdet_solid_check",
    "KRTdet_solid_read",
    "KRTdet_solid_write",
    "KRTdet_he3_create",
    "KRTdet_he3_display",
    "KRTdet_he3_check",
    "KRTdet_he3_read",
    "KRTdet_he3_write",
    "KRTuser_create",
    "KRTuser_display",
    "KRTuser_check",
    "KRTuser_read",
    "KRTuser_write",
    "KRTmap_create",
    "KRTmap_display",
    "KRTmap_check",
    "KRTmap_fileread",
    "KRTmap_write",
    "KRTmap_read",
    "KRTmask_create",
    "KRTmask_display",
    "KRTmask_check",
    "KRTmask_fileread",
    "KRTmask_write",
    "KRTmask_read",
    "KRTdata_source_create",
    "KRTdata_source_display",
    "KRTdata_source_check",
    "KRTdata_source_findpath",
    "KRTdata_source_findpaths",
    "KRTdata_source_additem",
    "KRTdata_source_delitem",
    "KRTdata_source_replaceitem",
    "KRTdata_source_read",
    "KRTdata_source_write",
    "KRTpath_create",
    "KRTpath_display",
    "KRTpath_check",
    "KRTpath_addpath",
    "KRTpath_addtoend",
    "KRTpath_addtobeg",
    "KRTpath_showpath",
    "KRTpath_delpath",
    "KRTpath_deldir",
    "KRTpath_read",
    "KRTpath_write",
    "KRThistory_create",
    "KRThistory_display",
    "KRThistory_check",
    "KRThistory_additem",
    "KRThistory_read",
    "KRThistory_write",
    "KRTinstrument_create",
    "KRTinstrument_display",
    "KRTinstrument_check",
    "KRTinstrument_read",
    "KRTinstrument_write",
    "KRTdiffraction_instrument_create",
    "KRTdiffraction_instrument_display",
    "KRTdiffraction_instrument_check",
    "KRTdiffraction_instrument_read",
    "KRTdiffraction_instrument_write",
    "KRTstring_list_create",
    "KRTstring_list_display",
    "KRTstring_list_check",
    "KRTstring_list_read",
    "KRTstring_list_write",
    "KRTstring_list_insert",
    "KRTstring_list_append",
    "KRTstring_list_replace",
    "KRTutility_filetype",
    "KRTutility_translate_read",
    "KRTutility_translate_write",
    "KRTutility_test_regrid",
    "KRTutility_getspe",
    "KRTutility_putspe",
    "KRTutility_putslice",
    "KRTutility_putcut",
    "KRTutility_getcut",
    "KRTutility_getslice",
});

/// Number of operations; the table has one more slot, an empty terminator.
inline constexpr std::size_t kOperationCount = kOperationNames.size();

namespace operation_names {

// Only the letters A to Z change: 'M' gives 'm', while digits, '_' and bytes above 127 come back
// as they are, whatever the locale. Folding to small letters also settles where '_' (95) sorts:
// before 's' (115), so KRTdata_check precedes KRTdataset_1d_check; folded to capitals, 'S' (83)
// would come first. Both folded_less and folded_key go through this function, and must, because
// operation_slot searches with the one an order that by_name sorted with the other.
constexpr char fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

/// a < b, comparing ASCII letters without regard to case.
constexpr bool folded_less(std::string_view a, std::string_view b) {
  // Pairs are compared over the common length only, since a further index would read outside the
  // shorter view.
  const std::size_t n = std::min(a.size(), b.size());
  // The first pair that differs once folded decides. For KRTmap_read and krtMASK_read that is the
  // sixth, 'p' against 's', so the map name comes first; the capitals before it count for nothing.
  for (std::size_t i = 0; i < n; ++i)
    if (fold(a[i]) != fold(b[i])) return fold(a[i]) < fold(b[i]);
  // Reached when one name is the beginning of the other or both are equal. The shorter comes
  // first: KRTdataset_1d_log (17 characters) before KRTdataset_1d_log10 (19). Equal names give
  // false in both directions, as a strict order requires and as folded_equal relies on.
  return a.size() < b.size();
}

// Equality is taken from the order itself, so it cannot disagree with the search that uses that
// order: when neither name comes before the other, they have the same length and the same folded
// characters.
constexpr bool folded_equal(std::string_view a, std::string_view b) {
  return !folded_less(a, b) && !folded_less(b, a);
}

/// A name's case-folded characters eight to a word, the first in the highest byte, zeros after the
/// last: as no name holds a zero, keys compare as their names do, eight characters at a step. The
/// compile-time sort of the names compares keys, which keeps it well within every compiler's limits.
struct FoldedKey {
  // Room for 48 characters. The longest names of the table, such as
  // KRTdataset_2d_arraydataset_1d_divide with 36, reach into the fifth word. A longer name needs a
  // larger count here; kKeyLength and the loops follow it.
  static constexpr std::size_t kWords = 6;
  // The words must start at zero: folded_key only sets bits in them, and the bytes left at zero
  // are what puts a shorter name before a longer one that begins with it.
  std::uint64_t words[kWords]{};
  // Comparing whole words as numbers gives the order of the characters because the first character
  // is in the highest byte. KRTdataset_1d_log and KRTdataset_1d_log10 agree in words 0 and 1
  // ("krtdatas", "et_1d_lo"); in word 2, "g" followed by zeros is less than "g10" followed by
  // zeros, the same answer that folded_less gives by length.
  constexpr bool operator<(const FoldedKey& other) const {
    // The loop stops at the first word that differs, or at the last word without comparing it. The
    // index therefore stays inside the array, and two equal keys end in a comparison of equal
    // words, which is false.
    std::size_t i = 0;
    while (i + 1 < kWords && words[i] == other.words[i]) ++i;
    return words[i] < other.words[i];
  }
};
// Binds the names of the table, through every_name_keyed, but not the text a caller looks up:
// operation_slot compares that text directly and builds no key from it, so it may have any length.
inline constexpr std::size_t kKeyLength = FoldedKey::kWords * 8;

/// The key of a name of at most kKeyLength characters of ASCII, none of them zero.
constexpr FoldedKey folded_key(std::string_view name) {
  // KRTmap_read becomes two used words: "krtmap_r" fills word 0, "ead" takes the three highest
  // bytes of word 1, and everything after stays zero.
  FoldedKey k;
  // The distance of the next character from the low end of its word: 56 puts it in the highest
  // byte, 0 in the lowest.
  int shift = 56;
  std::uint64_t* word = k.words;
  // Each character is folded, then widened by way of unsigned char, so that its value lies between
  // 0 and 255 and touches no byte but its own. The bits can be added with an "or" because that
  // byte is still zero.
  for (char c : name) {
    *word |= std::uint64_t{static_cast<unsigned char>(fold(c))} << shift;
    // The character just stored took the lowest byte, so the word is full and the next character
    // starts a new one at the top.
    if (shift == 0) {
      shift = 56;
      // After the 48th character this points just past the last word, which is harmless while
      // nothing more is stored. A 49th character would be written outside the key, hence the limit
      // on the length of the name.
      ++word;
    } else {
      shift -= 8;
    }
  }
  return k;
}

/// Every name of the table has a key of its own.
constexpr bool every_name_keyed() {
  for (std::string_view name : kOperationNames) {
    // Exactly kKeyLength characters still fit, as a full key needs no closing zero.
    if (name.size() > kKeyLength) return false;
    // A zero inside a name would look like its end. Above 127, folded_less, which compares plain
    // char, could order two characters differently from the keys where char is signed; within
    // ASCII both orders agree.
    for (char c : name)
      if (c == 0 || static_cast<unsigned char>(c) > 127) return false;
  }
  return true;
}
// Placed ahead of kKeys, so that a name that breaks the rule is reported in words before any key
// is computed from it.
static_assert(every_name_keyed(), "an operation name is too long for its key or not ASCII");

// Key i belongs to name i, which lets by_name and names_distinct use a slot number as the index
// into the keys.
constexpr std::array<FoldedKey, kOperationCount> keys() {
  std::array<FoldedKey, kOperationCount> k{};
  for (std::size_t i = 0; i < kOperationCount; ++i) k[i] = folded_key(kOperationNames[i]);
  return k;
}
/// The key of every slot.
inline constexpr std::array<FoldedKey, kOperationCount> kKeys = keys();

/// The slots in the order of their case-folded names.
constexpr std::array<std::uint16_t, kOperationCount> by_name() {
  // Slot numbers are sorted, not names, so kOperationNames keeps its table order and the sorted
  // order is a separate list that points into it.
  std::uint16_t slots[kOperationCount]{};
  // Starts with each slot once, in table order. The sort only exchanges entries, so the result
  // still holds each slot once. The cast to 16 bits keeps the number as long as the table has at
  // most 65536 names.
  for (std::size_t i = 0; i < kOperationCount; ++i) slots[i] = static_cast<std::uint16_t>(i);
  const FoldedKey* key = kKeys.data();
  // The comparison looks up the keys of the two slots and never compares the slot numbers
  // themselves. Sorting need not keep equal elements in place, but names_distinct rules out equal
  // keys, so there is just one possible result.
  std::sort(slots, slots + kOperationCount, [&](std::uint16_t a, std::uint16_t b) { return key[a] < key[b]; });
  std::array<std::uint16_t, kOperationCount> order{};
  std::copy(slots, slots + kOperationCount, order.begin());
  return order;
}

}  // namespace operation_names

// Position in name order to slot in table order. The first entry is the slot of KRTaperture_check,
// although the table itself begins with KRTbase_create. Adding or moving a name in the table
// renews this list at the next compilation.
inline constexpr std::array<std::uint16_t, kOperationCount> kOperationsByName = operation_names::by_name();

/// The slot whose name equals the given one without regard to ASCII case, or kOperationCount.
constexpr std::size_t operation_slot(std::string_view joined_name) {
  // Finds the first slot, in name order, whose name does not come before the given one. The
  // comparison takes a slot on the left and a text on the right, the order in which lower_bound
  // passes them. It works on the names themselves, which gives the same order as the keys that the
  // list was sorted by.
  const auto* at = std::lower_bound(kOperationsByName.begin(), kOperationsByName.end(), joined_name,
                                    [](std::uint16_t i, std::string_view n) { return operation_names::folded_less(kOperationNames[i], n); });
  // The search gives a position even when the name is not there, so the name found must still be
  // compared. "KRTmap" stops at KRTmap_check, which is not equal to it, and gives kOperationCount.
  // A name that sorts after the whole table stops at the end, and that test has to come first
  // because the end cannot be read.
  if (at == kOperationsByName.end() || !operation_names::folded_equal(kOperationNames[*at], joined_name)) return kOperationCount;
  // The entry is a slot in table order, not the position in the sorted list, so it can index
  // kOperationNames directly.
  return *at;
}

/// No two names are the same without regard to case, so that a call finds one slot at most.
constexpr bool names_distinct() {
  // Works on the sorted list, where equal keys would stand side by side. Comparing neighbours is
  // therefore enough, and no name has to be compared with all the others.
  const std::uint16_t* slot = kOperationsByName.data();
  const operation_names::FoldedKey* key = operation_names::kKeys.data();
  // Starts at 1, because each entry is compared with the one before it. The test asks for strictly
  // less, so it fails for two names that differ only in case, such as KRTmap_read and KRTMap_read.
  for (std::size_t i = 1; i < kOperationCount; ++i)
    if (!(key[slot[i - 1]] < key[slot[i]])) return false;
  return true;
}
// operation_slot returns the first match only; of two equal names, the second could never be
// called.
static_assert(names_distinct(), "two operations of the table have the same name");

/// The slot of operation `operation` of class `class_name` when the table holds it under exactly
/// that name, else kOperationCount.
constexpr std::size_t row_slot(std::string_view class_name, std::string_view operation) {
  // Twice the length of a key, so a joined name too long for this buffer is also too long to be in
  // the table.
  std::array<char, 96> joined{};
  // The 1 is for the underscore between the parts. The test comes before the copying, which has no
  // check of its own; "KRTmap" and "read" need 6 + 1 + 4 = 11 characters.
  if (class_name.size() + 1 + operation.size() > joined.size()) return kOperationCount;
  std::size_t n = 0;
  for (char c : class_name) joined[n++] = c;
  joined[n++] = '_';
  for (char c : operation) joined[n++] = c;
  // The length is given explicitly, as the zeros after the last character are not part of the
  // name. The view points into the local buffer, so only the slot number may leave the function.
  const std::string_view name(joined.data(), n);
  // Only the joined text is looked up, not where it was joined: "KRTdata_source" with "create" and
  // "KRTdata" with "source_create" give the same slot.
  const std::size_t slot = operation_slot(name);
  // The search ignores case, so the spelling is compared again here: "krtmap" with "read" finds
  // the slot of KRTmap_read but is turned down. The range test must come first, because
  // kOperationCount is no valid index into the names.
  return slot < kOperationCount && kOperationNames[slot] == name ? slot : kOperationCount;
}

/// Every operation in table order, then the terminator. Built on first use.
std::span<const Operation> operation_table();

/// The operation of the library table with the given joined name, without regard to ASCII case,
/// found by binary search; null when there is none.
const Operation* find_operation(std::string_view joined_name);

/// Registrations that found a slot already filled (empty when sound).
std::span<const std::string> registration_faults();

}  // namespace vx
