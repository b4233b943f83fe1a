// Default raw-run loader of the 2-D unit; a program that defines its own
// sasas wins at link time. The run is read by numrd, so QEV_DATA_PATH,
// QEV_INSTRUMENT and QEV_DEBUG apply. What it hands back:
//   inst           the instrument of the identification line;
//   rsx1, rsx2     its two identification texts (10 and 20 characters);
//   aux1           the number of text characters of the run;
//   rsxt           the run's text, up to 512 characters, blanks after;
//   aux2           the number of values of real parameter block 1;
//   rawpar         real parameter block 1, values 1 to 128, zeros after:
//                  the instrument parameters repar reads (positions 3 to 74);
//   n, data        the counts of all spectra, as 32-bit integers.
// A run with more counts than the map arrays hold (maxarr word 4) is refused
// with a message; ierr is numrd's status otherwise.
#include <algorithm>
#include <cstring>
#include <vector>

#include "detector/mapfile.h"
#include "platform/link.h"
#include "records/format.h"
#include "reducelib/detector.h"
#include "reducelib/raw.h"
#include "text/field.h"

extern "C" RL_DEFAULT void sasas_(int32_t* ierr, const int32_t* irun, char* inst,
                                             char* rsx1, char* rsx2, int32_t* aux1, char* rsxt,
                                             int32_t* aux2, float* rawpar, int32_t* n, float* data,
                                             size_t inst_len, size_t rsx1_len, size_t rsx2_len,
                                             size_t rsxt_len) {
  // numrd fills its arrays up to the raw unit's limits, whatever the file.
  const auto limit = [](int k) { return static_cast<size_t>(std::max(maxtof_.lim[k], 0)); };
  std::vector<char> text(std::max<size_t>(limit(0), 1), ' ');
  std::vector<float> r1(std::max<size_t>(limit(1), 1)), r2(r1.size()), r3(r1.size());
  std::vector<int32_t> ip(r1.size());
  std::vector<int32_t> counts(std::max<size_t>(limit(3), 1));
  char id4[4], id10[10], id20[20];
  int32_t ntext = 0, nrp1 = 0, nrp2 = 0, nrp3 = 0, nipar = 0, nlast = 0, ncount = 0;

  numrd_(ierr, irun, id4, id10, id20, &ntext, text.data(), &nrp1, r1.data(), &nrp2, r2.data(),
         &nrp3, r3.data(), &nipar, ip.data(), &nlast, &ncount, counts.data(), 4, 10, 20, 1);

  *n = 0;
  if (*ierr != 0) return;  // the dispatcher's cleared state stays as it is
  rl::Field(inst, static_cast<int>(inst_len)).set({id4, 4});
  rl::Field(rsx1, static_cast<int>(rsx1_len)).set({id10, 10});
  rl::Field(rsx2, static_cast<int>(rsx2_len)).set({id20, 20});
  *aux1 = ntext;
  *aux2 = nrp1;
  // rsxt is passed as one-character cells: its extent is that of the block.
  rl::Field(rsxt, 512).set({text.data(), std::min<size_t>(limit(0), 512)});
  const size_t np = std::min<size_t>(limit(1), rl::detector::kRawPars);
  std::fill_n(rawpar, rl::detector::kRawPars, 0.0f);
  std::copy_n(r1.begin(), np, rawpar);

  if (ncount > maxarr_.ncell) {
    rl::rec::write_unit(ttyio_.lunout,
                        "(' SASAS: run ',i6,' has ',i6,' cells, more than the map holds')",
                        {rl::rec::I(int32_t{*irun}), rl::rec::I(int32_t{ncount})});
    *ierr = -1;
    return;
  }
  *n = ncount;
  if (ncount > 0) std::memcpy(data, counts.data(), sizeof(int32_t) * static_cast<size_t>(ncount));
}
