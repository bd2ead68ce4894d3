// Numbers as text and back, the same in every locale.
// SPDX-License-Identifier: GPL-3.0-or-later
#include "instrument/number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <string>

namespace brinmar {
namespace {

// A field is a number only when all of it is: the cases are the misreadings
// a prefix reader makes of real files (a letter l or O typed for a digit, a
// decimal comma) and the values no file should hold.
TEST(WholeNumber, TheWholeTextOrNothing) {
    struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"14.7483", 14.7483}, {"-0.5", -0.5},        {"+2", 2.0},          {"1e-3", 0.001},   {".5", 0.5},
        {"5.", 5.0},          {"l4.7483", {}},       {"14.67O0", {}},      {"33,5500", {}},   {"", {}},
        {" 1", {}},           {"1 ", {}},            {"1e999", {}},        {"-1e999", {}},    {"inf", {}},
        {"nan", {}},          {"0x10", {}},          {"+-1", {}},          {"--1", {}},       {"1e", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(whole_number(c.text), c.value) << '"' << c.text << '"';
}

TEST(WholeNumber, ReadsAPointUnderADecimalCommaLocale) {
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "scripts/setup generates de_DE.UTF-8";
    const auto value = whole_number("21.5");
    const std::string written = fixed_text(21.5, 1) + " " + general_text(0.125, 6) + " " + shortest_text(0.1);
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_EQ(value, 21.5);
    EXPECT_EQ(written, "21.5 0.125 0.1");
}

TEST(NotANumber, NamesWhereAndWhat) {
    EXPECT_EQ(not_a_number_text("cast.ctd, line 12, column 3", "l4.7483"),
              "cast.ctd, line 12, column 3: \"l4.7483\" is not a number.");
    // A NUL would end the message where the user reads it.
    EXPECT_EQ(not_a_number_text("noise.dat, line 3, column 1", std::string("1\0" "2\x7f", 4)),
              "noise.dat, line 3, column 1: \"1?2?\" is not a number.");
    EXPECT_EQ(not_a_number_text("Temperature (C)", std::string(50, '9') + "x"),
              "Temperature (C): \"" + std::string(40, '9') + "...\" is not a number.");
}

TEST(TakeInteger, ScanfConversions) {
    struct {
        const char* text;
        int base;
        std::optional<std::int64_t> value;
        const char* rest;
    } cases[] = {
        {"  42 C", 10, 42, " C"},         {"0x530001DD\t;", 16, 0x530001DD, "\t;"}, {"530001dd", 16, 0x530001DD, ""},
        {"0217", 10, 217, ""},            {"0217", 0, 0217, ""},                    {"0x1f", 0, 31, ""},
        {"-12", 10, -12, ""},             {"x", 10, {}, "x"},                       {"0x", 16, 0, "x"},
        {"99999999999999999999", 10, {}, "99999999999999999999"},
    };
    for (const auto& c : cases) {
        std::string_view text = c.text;
        EXPECT_EQ(take_integer(text, c.base), c.value) << c.text;
        EXPECT_EQ(text, c.rest) << c.text;
    }
}

TEST(NumberWriting, PaddedAndShortest) {
    EXPECT_EQ(zero_padded_text(7, 3), "007");
    EXPECT_EQ(zero_padded_text(1234, 3), "1234");
    EXPECT_EQ(shortest_text(715.2), "715.2");
    EXPECT_EQ(shortest_text(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(fixed_text(-0.05, 1), "-0.1");  // its binary value lies just beyond -0.05
}

}  // namespace
}  // namespace brinmar
