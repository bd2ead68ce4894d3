#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
// The licence every program of Brinmar is given under, in one place: the
// About box shows it, and each program's --version can print it.
// QCustomPlot, which the window links, is GPL-3.0 too.

namespace brinmar {

inline constexpr const char* licence_spdx = "GPL-3.0-or-later";
inline constexpr const char* copyright_text = "Copyright 2026 the Brinmar developers";
inline constexpr const char* licence_text =
    "Licence GPL-3.0-or-later: the GNU General Public License, version 3 or (at your option) any later version. "
    "Brinmar is free software: you may pass it on and change it under that licence. It comes with no warranty, "
    "to the extent permitted by law.";

}  // namespace brinmar
