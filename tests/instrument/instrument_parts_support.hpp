// Helpers the instrument tests and the instrument population tests share: valid parts of an
// instrument, data sources of given rows (object names kept exactly as given), object files written
// by the library, and the console forms of fatal messages.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "binding/class_template.hpp"
#include "console_lines.hpp"
#include "core/memory.hpp"
#include "core/status.hpp"
#include "files/data_source.hpp"
#include "files/fileio.hpp"
#include "instrument/instrument.hpp"
#include "instrument/instrument_support.hpp"
#include "standin.hpp"

namespace vx::test {

/// The object marked valid.
template <class C>
C valid(C object) {
  KRFmark_valid(object);
  return object;
}

/// A valid attenuator: its check is its attenuation's, so that is a valid dataset of two bins.
inline KRTattenuator valid_attenuator() {
  const std::vector<double> x{0, 1, 2}, signal{0.5, 0.25}, error{0.05, 0.025};
  const auto grid = [](const std::vector<double>& v) {
    return Grid<const double, 1>(v.data(), {static_cast<Index>(v.size())});
  };
  KRTattenuator a;
  KRTstatus status;
  KRFcreatexye_dataset_1d(a.attenuation, grid(x), grid(signal), grid(error), status);
  EXPECT_FALSE(failed(status)) << standin::take_output();
  KRFmark_valid(a);
  return a;
}

/// A valid table of spectra 2 and 3: detector rows 1, then 2 and 3.
inline KRTspectra consistent_spectra() {
  KRTstatus status;
  KRTspectra s;
  const Ints spec_no{2, 3}, lookup{0, 1, 2}, ndet{1, 2}, det_index{1, 2}, det_no{1, 2, 3};
  KRFcreate_spectra(s, spec_no, lookup, ndet, det_index, det_no, status);
  EXPECT_FALSE(failed(status)) << standin::take_output();
  return s;
}

/// A valid detector holding only detector numbers.
inline KRTdetector numbered_detector(const Ints& numbers) {
  KRTstatus status;
  KRTdetector d;
  KRFallocDims_ext_i1(d.det_no, static_cast<std::int32_t>(numbers.size()), status);
  std::copy(numbers.begin(), numbers.end(), d.det_no.flat().begin());
  KRFmark_valid(d);
  return d;
}

/// A valid instrument of the given kind (1 chopper, 0 diffraction) over a consistent table of
/// spectra and detectors 11, 12 and 13, with a moderator at 12 m and a monochromator at 45 meV.
inline KRTinstrument valid_instrument(std::int32_t kind) {
  KRTinstrument i;
  i.name = "KESTREL";
  i.source = valid(KRTsource{});
  i.source.frequency = 50;
  i.moderator = valid(KRTmoderator{});
  i.moderator.distance = 12;
  if (kind == kInstrumentChopper) {
    i.ci = valid(KRTchopper_instrument{});
    i.ci.monochromator = valid(KRTfermi_chopper{});
    i.ci.monochromator.energy = 45;
  } else {
    i.di = valid(KRTdiffraction_instrument{});
  }
  i.inst_type = kind;
  i.spectra = consistent_spectra();
  i.detector = numbered_detector({11, 12, 13});
  KRFmark_valid(i);
  return i;
}

/// One row of a data source.
struct SourceRow {
  std::string path, datatype, object_name;
};
/// A data source of the rows as they are (no left adjustment, no lower case).
inline KRTdata_source data_source_of(const std::vector<SourceRow>& rows) {
  KRTdata_source d;
  const auto n = static_cast<Index>(rows.size());
  for (auto* list : {&d.path, &d.datatype, &d.object_name}) list->allocate({n});
  for (Index k = 0; k < n; ++k) {
    const SourceRow& r = rows[static_cast<std::size_t>(k)];
    d.path.flat()[static_cast<std::size_t>(k)] = r.path;
    d.datatype.flat()[static_cast<std::size_t>(k)] = r.datatype;
    d.object_name.flat()[static_cast<std::size_t>(k)] = r.object_name;
  }
  d.counter = static_cast<std::int32_t>(n);
  return d;
}

/// A new object file holding the object under the entry name.
template <class C>
void write_object_file(const std::string& path, C object, const std::string& entry) {
  KRTstatus status;
  KRTfileio file;
  KRFfile_open(file, path, kFileCreate, status);
  Text256 name(entry);
  KRFfile_write(object, file, name, status);
  KRFfile_close(file, status);
  EXPECT_FALSE(failed(status)) << standin::take_output();
}

}  // namespace vx::test
