/*
 * Builds a read-only help window that explains the scattering corrections, one section per entry
 * of TForm1::sections. The constructor takes the caption, heading, method names, example settings
 * and the option text from TForm1, and pairs each section by index with a fixed explanation and a
 * set of object names from this file. The labels it creates for each section are kept in
 * `sections`, so other code can read or change them later. The page sits in a scroll area, and the
 * starting size is the design size, cut down to fit the screen.
 */
#include "qt/windows/dialogs/scattering_help_window.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstddef>
#include <iterator>
#include <type_traits>

#include <QFrame>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include "app/scattering_explanation.h"
#include "qt/adapters/widget_names.h"

namespace brinmar::qt {

namespace {

// Subtracted from both sides of the screen's free area, so the frame and the title bar still fit
// on the screen.
constexpr int frame_allowance = 60;  // pixels

// Shown once under the heading, before the first section.
constexpr const char* introduction =
    "A reflecting-tube absorption meter does not collect all of the light that is scattered out of its "
    "beam. Light scattered at large angles (nominally from about 41 to 180 degrees with a quartz tube) "
    "leaves the tube and is counted as absorbed. This \"scattering error\" makes the meter overestimate "
    "absorption. Each of the methods below removes it on its own assumptions; choose the one whose "
    "assumptions best fit the water you measured.";

// One text per section of TForm1::sections, in its order.
constexpr const char* explanations[] = {
    "Assumes that nothing in the water absorbs in the near infrared, so that the absorption measured "
    "there is scattering error alone, and that the scattering error is the same at all wavelengths. The "
    "value at the reference wavelength is subtracted from the whole absorption spectrum, which makes the "
    "corrected absorption at the reference wavelength zero.\n"
    "Assumptions:\n"
    "\u2022 There is no absorption at the reference wavelength.\n"
    "\u2022 The scattering error does not change with wavelength.",

    "Removes a fixed fraction of the scattering coefficient b from the absorption. About 0.14 (14 %) "
    "suits waters dominated by biological particles, about 0.18 (18 %) waters dominated by suspended "
    "sediments. Since b = c \u2212 a, this method uses both the a and the c measurement and so is noisier "
    "than baseline subtraction, which uses a alone; each a channel is paired with the c channel at the "
    "nearest neighbouring wavelength.",

    "Assumes that there is no absorption at the reference wavelength and scales the rest of the "
    "spectrum by b: at each wavelength the value at the reference wavelength is subtracted, multiplied "
    "by that wavelength's b over the b at the reference wavelength. Since b = c \u2212 a, it uses both the "
    "a and the c measurement. It is the most error-prone of the four methods, but the most accurate when "
    "its assumptions hold.\n"
    "Assumptions:\n"
    "\u2022 There is no absorption at the reference wavelength.\n"
    "\u2022 The scattering error has the spectral shape of b.",

    "Proportional subtraction after R\u00f6ttgers, McKee & Wo\u017aniak (2013), Methods in Oceanography 7, "
    "21\u201339. The absorption at the reference wavelength is not taken to be zero: it is estimated from "
    "the measured one by the authors' empirical relation a(715) = 0.212 \u00d7 a\u2098(715)^1.135. The "
    "attenuation is divided by the attenuation tube's acceptance factor e_c (0.56) before b is formed, "
    "since that tube also counts some light scattered into small angles as transmitted. The difference "
    "between the measured and the estimated absorption at the reference wavelength is then removed in "
    "proportion to b, as in proportional subtraction; it too uses both a and c.\n"
    "Assumptions:\n"
    "\u2022 The empirical relation, derived for coastal waters, holds for the water measured.\n"
    "\u2022 The scattering error has the spectral shape of b.",
};

// Object names of each section's labels.
struct section_names {
    // Object name of the heading label that holds the method's name.
    const char* method;
    // Object name of the label that holds the example setting.
    const char* setting;
    // Object name of the option label. It is read only for sections whose keep_positive is set, so
    // the nullptr entries below depend on the second and fourth sections leaving keep_positive
    // unset.
    const char* option;
};
// Indexed in step with explanations and TForm1::sections; the static_asserts in the constructor
// check that all three have the same length.
constexpr section_names names[] = {
    {"L_Baseline", "L_BaselineSetting", "L_BaselineOption"},
    {"L_Proportion", "L_ProportionSetting", nullptr},
    {"L_Proportional", "L_ProportionalSetting", "L_ProportionalOption"},
    {"L_Rottgers", "L_RottgersSetting", nullptr},
};

// Wraps long text and lets the user select it with the mouse, but not edit it. The caller owns the
// label once it is added to a layout.
QLabel* paragraph(const char* text) {
    auto* label = new QLabel(QString::fromUtf8(text));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// A sunken horizontal line that separates one section from the next.
QFrame* rule() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// Takes the font by value, so the label's own font only changes when the caller calls setFont. For
// example, a 10 pt font at scale 1.5 becomes 15 pt bold.
QFont scaled_bold(QFont font, double scale) {
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * scale);
    return font;
}

}  // namespace

// Qt::Window makes this a top-level window even when it has a parent, so it is not drawn inside
// the parent widget.
scattering_help_window::scattering_help_window(QWidget* parent) : QWidget(parent, Qt::Window) {
    // Adding a section to TForm1 without adding an explanation here, a names entry and a place in
    // `sections` stops the build.
    static_assert(std::size(TForm1::sections) == std::size(explanations));
    static_assert(std::size(TForm1::sections) == std::size(names));
    static_assert(std::size(TForm1::sections) == std::extent_v<decltype(sections)>);
    setObjectName(QStringLiteral("F_Scattering"));
    setWindowTitle(QString::fromUtf8(TForm1::caption));

    auto* page = new QWidget;
    auto* content = new QVBoxLayout(page);

    auto* heading = named<QLabel>("L_Heading", QString::fromUtf8(TForm1::heading));
    heading->setFont(scaled_bold(heading->font(), 1.5));
    content->addWidget(heading);
    content->addWidget(paragraph(introduction));

    // Each pass adds a rule, the method heading, the setting, the optional option line and the
    // explanation, in that order.
    for (std::size_t i = 0; i < std::size(TForm1::sections); ++i) {
        const TForm1::section& section = TForm1::sections[i];
        section_texts& texts = sections[i];
        content->addWidget(rule());

        texts.method = named<QLabel>(names[i].method, QString::fromUtf8(section.radio_caption));
        texts.method->setFont(scaled_bold(texts.method->font(), 1.15));
        content->addWidget(texts.method);

        texts.setting = paragraph("");
        texts.setting->setObjectName(QString::fromLatin1(names[i].setting));
        // Joins the label, the value and the unit with spaces. trimmed() removes the trailing
        // space when the unit is empty, for example "Reference Wavelength:", "715", "nm" gives
        // "Reference Wavelength: 715 nm".
        texts.setting->setText(QStringLiteral("%1 %2 %3")
                                   .arg(QString::fromUtf8(section.edit_label), QString::fromUtf8(section.edit_text),
                                        QString::fromUtf8(section.unit))
                                  .trimmed());
        content->addWidget(texts.setting);

        // Sections without keep_positive leave nullptr here, as the header promises callers.
        texts.option = nullptr;
        if (section.keep_positive) {
            texts.option = paragraph("");
            texts.option->setObjectName(QString::fromLatin1(names[i].option));
            texts.option->setText(QStringLiteral("Option: ") + QString::fromUtf8(TForm1::keep_positive_caption));
            content->addWidget(texts.option);
        }

        content->addWidget(paragraph(explanations[i]));
    }
    // Keeps the sections at the top when the page is taller than its content.
    content->addStretch(1);

    auto* scroll = new QScrollArea;
    // The page takes the viewport's width, so wrapped labels reflow when the window is resized and
    // only vertical scrolling is needed.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(page);
    auto* layout = new QVBoxLayout(this);
    // Without margins the scroll area fills the whole window.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    // For example, with 800 x 600 pixels free on the screen, 736 x 600 becomes 736 x 540. If
    // screen() returns null, the design size is used unchanged.
    QSize size(initial_width, initial_height);
    // Room for the title bar, the frame and a desktop panel.
    if (const QScreen* on = screen())
        size = size.boundedTo(on->availableGeometry().size() - QSize(frame_allowance, frame_allowance));
    resize(size);
}

}  // namespace brinmar::qt
