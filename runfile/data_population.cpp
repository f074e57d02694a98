// Placeholder bodies.
#include "runfile/data_population.hpp"

namespace vx {

std::optional<ChunkPlan> KRFplan_chunks_data(std::span<const std::int32_t>, std::int32_t, ChunkPair, KRTstatus& status) { add_error(status, "not built (KRFplan_chunks_data)"); return std::nullopt; }
void KRFpopulate_data(KRTdata&, const DataPopulation&, KRTstatus& status) { add_error(status, "not built (KRFpopulate_data)"); }
void KRFgroup_chunk_data(KRTdata&, std::span<const std::int32_t>, KRTstatus& status, std::int32_t, std::int32_t, std::int32_t) { add_error(status, "not built"); }
void KRFunits_rebin_chunk_data(KRTdata&, const KRTspectra&, const KRTdetector&, double, double, std::int32_t, Vec<const double>, const KRTaxis&, std::int32_t, bool, KRTstatus& status, const std::array<double, 2>*) { add_error(status, "not built"); }
void KRFunits_integrate_chunk_data(KRTdata&, const KRTspectra&, const KRTdetector&, double, double, std::int32_t, std::array<double, 2>, const KRTaxis&, std::int32_t, bool, KRTstatus& status, const std::array<double, 2>*) { add_error(status, "not built"); }
void KRFunits_chunk_data(KRTdata&, std::int32_t, std::int32_t, std::int32_t, std::int32_t, double, double, const KRTaxis&, std::span<KRTdataset_2d>, KRTstatus& status, const std::array<double, 2>*) { add_error(status, "not built"); }

}  // namespace vx
