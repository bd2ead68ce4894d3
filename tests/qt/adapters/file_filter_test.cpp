/*
 * Checks that to_qt_filter turns a filter of alternating description and pattern entries split by
 * "|" into Qt's form: one "Description (patterns)" per entry, joined by ";;". Each row gives our
 * string and the exact Qt string expected. Together the rows pin the rules for case doubling, "*"
 * and "*.*", blanks, and entries left without patterns.
 */
#include "qt/adapters/file_filter.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

namespace brinmar::qt {
namespace {

TEST(file_filter, translates_to_qt_form) {
    struct case_ {
        const char* name;
        const char* ours;
        const char* qts;
    };
    // Traced: "Data (*.txt;*.dat)|*.txt;*.DAT" drops its own "(*.txt;*.dat)" and keeps "Data". It
    // turns *.txt into "*.txt *.TXT" and *.DAT into "*.dat *.DAT", lower case first, joined by
    // spaces.
    const case_ cases[] = {
        // The description's own pattern list gives way to the patterns after
        // the bar; each pattern is offered in both cases.
        {"device files", "Device Files (*.dev)|*.DEV|All Files|*.*", "Device Files (*.dev *.DEV);;All Files (*)"},
        {"the dialogs' starting filter", "All Files (*.*)|*.*", "All Files (*)"},
        {"several patterns", "Data (*.txt;*.dat)|*.txt;*.DAT", "Data (*.txt *.TXT *.dat *.DAT)"},
        {"mixed case pattern", "Water Files|*.Wcf", "Water Files (*.wcf *.WCF)"},
        {"bare star", "Everything|*", "Everything (*)"},
        {"star and star dot star together", "Everything|*;*.*", "Everything (*)"},
        {"blanks around patterns", "Raw| *.bin ; ", "Raw (*.bin *.BIN)"},
        {"description without patterns at the end", "Raw|*.bin|Lonely", "Raw (*.bin *.BIN)"},
        {"entry with no pattern left", "Nothing| ;|Raw|*.bin", "Raw (*.bin *.BIN)"},
        {"empty description", "|*.bin", "(*.bin *.BIN)"},
        {"empty filter", "", ""},
        {"parenthesis inside the description", "Files (new) here|*.x", "Files (new) here (*.x *.X)"},
    };
    // The case name is streamed so that a failing row names itself.
    for (const auto& c : cases) EXPECT_EQ(to_qt_filter(c.ours), c.qts) << c.name;
}

}  // namespace
}  // namespace brinmar::qt
