/*
 * Six entry points each fix a placement, a position-sensitive flag and a keyword; one shared
 * routine puts them in a fresh bank, parses, then generates.
 */
#include "textformats/tube_banks.hpp"

namespace vx {

bool READ_TUBE_BANK(BankCall& call, TubePlacement placement, bool psd, std::string_view keyword) {
  TubeBank bank;
  bank.placement = placement;
  bank.psd = psd;
  // Only a view is stored, so the keyword's characters must outlive this call.
  bank.keyword = keyword;
  // A failed parse short-circuits to false, so the generator never gets a partly filled bank.
  return PARSE_TUBE_BANK(call, bank) && GENERATE_TUBE_BANK(call, bank);
}

bool READ_PSD_TUBE_PLANE(BankCall& call) { return READ_TUBE_BANK(call, TubePlacement::plane, true, kPsdTubePlane); }
bool READ_PSD_TUBE_STRIP(BankCall& call) { return READ_TUBE_BANK(call, TubePlacement::strip, true, kPsdTubeStrip); }
bool READ_PSD_TUBE_GCIRCLE(BankCall& call) {
  return READ_TUBE_BANK(call, TubePlacement::gcircle, true, kPsdTubeGcircle);
}
bool READ_TUBE_PLANE(BankCall& call) { return READ_TUBE_BANK(call, TubePlacement::plane, false, kTubePlane); }
bool READ_TUBE_STRIP(BankCall& call) { return READ_TUBE_BANK(call, TubePlacement::strip, false, kTubeStrip); }
bool READ_TUBE_GCIRCLE(BankCall& call) { return READ_TUBE_BANK(call, TubePlacement::gcircle, false, kTubeGcircle); }

}  // namespace vx
