#include "views/plot_image.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

namespace brinmar {
namespace {

TEST(plot_image, the_name_decides_the_format_else_the_filter_chosen) {
    struct case_ {
        const char* name;
        const char* chosen;
        int filter;
        image_file expected;
    };
    const case_ cases[] = {
        {"png by name", "/w/time.png", 0, {"/w/time.png", image_format::png}},
        {"pdf by name beats the png filter", "/w/time.pdf", 0, {"/w/time.pdf", image_format::pdf}},
        {"svg by name in capitals", "/w/TIME.SVG", 1, {"/w/TIME.SVG", image_format::svg}},
        {"no extension, pdf filter", "/w/time", 1, {"/w/time.pdf", image_format::pdf}},
        {"no extension, svg filter", "/w/time", 2, {"/w/time.svg", image_format::svg}},
        {"another extension gets the filter's", "/w/time.dat", 0, {"/w/time.dat.png", image_format::png}},
        {"a bare extension is no name", "/w/.png", 2, {"/w/.png.svg", image_format::svg}},
        {"filter out of range: png", "/w/time", 7, {"/w/time.png", image_format::png}},
        {"negative filter: png", "/w/time", -1, {"/w/time.png", image_format::png}},
    };
    for (const auto& c : cases) EXPECT_EQ(image_file_for(c.chosen, c.filter), c.expected) << c.name;
}

TEST(plot_image, proposes_the_plot_title_as_a_file_name) {
    EXPECT_EQ(proposed_image_name("Time Plot"), "time_plot.png");
    EXPECT_EQ(proposed_image_name("Potential Water File"), "potential_water_file.png");
    EXPECT_EQ(proposed_image_name(""), "plot.png");
    EXPECT_EQ(proposed_image_name("Time Plot: a 440.2 nm, c 440.8 nm"), "time_plot_a_440.2_nm_c_440.8_nm.png");
    EXPECT_EQ(proposed_image_name("a, c vs Pressure"), "a_c_vs_pressure.png");
    EXPECT_EQ(proposed_image_name(": ,"), "plot.png");
}

TEST(plot_image, sizes_stay_within_limits) {
    EXPECT_EQ((image_size{800, 600}.within_limits()), (image_size{800, 600}));
    EXPECT_EQ((image_size{0, 20000}.within_limits()), (image_size{16, 10000}));
    EXPECT_EQ((image_size{-5, 16}.within_limits()), (image_size{16, 16}));
}

}  // namespace
}  // namespace brinmar
