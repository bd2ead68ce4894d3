/*
 * Constructs the data set: tsc_table starts as a copy of the built-in coefficient rows, and the
 * status helper passed in is taken over.
 */
#include "data/data_set.h"
// SPDX-License-Identifier: GPL-3.0-or-later
namespace brinmar {

HYP_Data::HYP_Data(std::unique_ptr<GenHelper> status_helper)
    : tsc_table(std::begin(mts::builtin_tsc_rows), std::end(mts::builtin_tsc_rows)),
      helper(std::move(status_helper)) {}

}  // namespace brinmar
