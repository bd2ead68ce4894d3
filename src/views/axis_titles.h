#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
namespace brinmar::axis_titles {

// The titles the views write along their axes, each with its unit.
inline constexpr const char* wavelength = "Wavelength (nm)";
inline constexpr const char* coefficients = "a, c (1/m)";
inline constexpr const char* pressure = "Pressure (dbar)";
// The residual temperature difference, on an axis of its own beside a and c.
inline constexpr const char* residual_temperature = "Residual \u0394T (\u00b0C)";
// The time axis: a clock started from the file's start time, or time since
// the first record (hours, minutes and seconds either way; the meter's
// milliseconds are no unit a reader counts in).
inline constexpr const char* clock_time = "Time";
inline constexpr const char* elapsed_time = "Time since first record";

}  // namespace brinmar::axis_titles
