/*
 * Builds the About box: a sunken panel with the program's icon beside a column of labels whose
 * texts are TAboutBox1's constants, over a centred OK button. The box is sized once from its
 * contents and then fixed, and each showing moves it to the centre of the screen it is on. A click
 * on OK goes to the form's OKButtonClick through run_handler.
 */
#include "qt/windows/dialogs/about_window.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

#include "qt/windows/dialogs/window_size.h"
#include "qt/adapters/widget_names.h"

namespace brinmar::qt {

namespace {

// Edge of the icon in pixels. The label is fixed to this square and scales its pixmap to fill it,
// so an icon of any size shows at 64 by 64.
constexpr int icon_pixels = 64;

}  // namespace

about_window::about_window(TAboutBox1& form, QWidget* parent) : modal_window(form, parent), box_(form) {
    setObjectName(QStringLiteral("AboutBox1"));
    setWindowTitle(QString::fromUtf8(TAboutBox1::caption));

    ProgramIcon = named<QLabel>("ProgramIcon");
    QIcon icon = QApplication::windowIcon();
    // Without an application icon, windowIcon is null and the style's stock computer icon is used,
    // so the label never stays empty.
    if (icon.isNull()) icon = style()->standardIcon(QStyle::SP_ComputerIcon);
    ProgramIcon->setPixmap(icon.pixmap(icon_pixels, icon_pixels));
    ProgramIcon->setScaledContents(true);
    ProgramIcon->setFixedSize(icon_pixels, icon_pixels);

    ProductName = named<QLabel>("ProductName", QString::fromUtf8(TAboutBox1::ProductName));
    // QWidget::font returns a copy, so the bold font has to be set back on the label.
    QFont name_font = ProductName->font();
    name_font.setBold(true);
    ProductName->setFont(name_font);
    Version = named<QLabel>("Version", QString::fromUtf8(TAboutBox1::Version));
    Comments = named<QLabel>("Comments", QString::fromUtf8(TAboutBox1::Comments));
    Comments->setWordWrap(true);
    Copyright = named<QLabel>("Copyright", QString::fromUtf8(TAboutBox1::Copyright));
    Licence = named<QLabel>("Licence", QString::fromUtf8(TAboutBox1::Licence));
    Licence->setWordWrap(true);

    OKButton = named<QPushButton>("OKButton", QString::fromUtf8(TAboutBox1::ok_caption));
    OKButton->setDefault(true);

    auto* panel = named<QFrame>("Panel1");
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);
    auto* texts = new QVBoxLayout;
    texts->addWidget(ProductName);
    texts->addWidget(Version);
    texts->addWidget(Comments);
    texts->addWidget(Copyright);
    texts->addWidget(Licence);
    texts->addStretch(1);
    auto* inside = new QHBoxLayout(panel);
    // AlignTop keeps the icon level with the product name rather than centred beside the taller
    // text column.
    inside->addWidget(ProgramIcon, 0, Qt::AlignTop);
    inside->addLayout(texts, 1);

    auto* buttons = new QHBoxLayout;
    // Equal stretches on both sides centre the OK button.
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel, 1);
    layout->addLayout(buttons);

    // The size is computed from the contents, starting from the initial size, and then fixed, so
    // the user cannot resize the box.
    setFixedSize(resize_for_contents(*this, {initial_width, initial_height}));

    connect(OKButton, &QPushButton::clicked, this, [this] { run_handler([this] { box_.OKButtonClick(); }); });
}

void about_window::showEvent(QShowEvent* event) {
    // screen() may be null before the window is placed, and then the position is left alone.
    // Example: on a 1920 by 1040 work area the centre is (959, 519), and the 297 by 213 box's
    // centre is (148, 106), so it moves to (811, 413).
    if (QScreen* shown_on = screen()) move(shown_on->availableGeometry().center() - rect().center());
    modal_window::showEvent(event);
}

}  // namespace brinmar::qt
