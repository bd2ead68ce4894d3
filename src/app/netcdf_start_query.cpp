/*
 * Handles OK on the NetCDF start form by reading the typed start and closing the form.
 */
#include "app/netcdf_start_query.h"
// SPDX-License-Identifier: GPL-3.0-or-later
namespace brinmar {

void netcdf_start_query::B_OKClick() {
    // Parsing comes before close_with, so a throw here skips closing.
    entered = parse_start_time(E_Start);
    close_with(mr_ok);
}

}  // namespace brinmar
