#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

namespace brinmar {

// "Save Image..." of every plot: what is written, where and how large.

enum class image_format { png, pdf, svg };

// The save dialog's filter; its entries in the order of image_format.
inline constexpr const char* image_filter =
    "PNG Image (*.png)|*.png|PDF Document (*.pdf)|*.pdf|SVG Drawing (*.svg)|*.svg";
inline constexpr const char* save_image_caption = "Save Image";

struct image_file {
    std::string path;
    image_format format;

    friend bool operator==(const image_file&, const image_file&) = default;
};

// The file to write for the path the save dialog returned and the filter
// entry chosen there: a name ending in ".png", ".pdf" or ".svg" (in any case)
// is written in that format whatever the filter; any other name is written in
// the chosen filter's format (PNG for an index out of range) with that
// format's extension appended.
image_file image_file_for(const std::string& chosen, int filter_index);

// The name proposed for a plot titled `plot_title`: the title's letters,
// digits, points and hyphens in lower case, every run of other characters as
// one '_' ("Time Plot: a 440.2 nm" gives "time_plot_a_440.2_nm.png"),
// "plot.png" for a plot without title.
std::string proposed_image_name(const std::string& plot_title);

// Width and height of the picture: pixels of a PNG or SVG, points of a PDF
// page. Each side is kept within [min_side, max_side].
struct image_size {
    int width = 0;
    int height = 0;

    static constexpr int min_side = 16;
    static constexpr int max_side = 10000;

    image_size within_limits() const;
    friend bool operator==(const image_size&, const image_size&) = default;
};

}  // namespace brinmar
