/*
 * Builds the "Continue Saving?" box: a wrapped status label and a wrapped question above two
 * side-by-side buttons whose captions wrap inside them. The buttons' row gets stretch 1 and the
 * buttons expand vertically, so any extra height goes to them. Each click goes to the matching
 * TF_ContSaving handler through run_handler.
 */
#include "qt/windows/dialogs/continue_saving_window.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "qt/windows/dialogs/window_size.h"
#include "qt/adapters/widget_names.h"

namespace brinmar::qt {

namespace {

// A push button's own text never wraps; a label inside it does, and the
// button grows to hold the label's lines.
class wrapping_button : public QPushButton {
public:
    // The button's own text stays empty and the caption lives in the label, so the accessible name
    // is the only place that carries the caption for assistive tools.
    explicit wrapping_button(const QString& caption) {
        setAccessibleName(caption);
        label_ = new QLabel(caption);
        label_->setWordWrap(true);
        label_->setAlignment(Qt::AlignCenter);
        // Mouse events pass through the label to the button beneath it, so clicking on the caption
        // still presses the button.
        label_->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(label_);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    }

    // Takes the larger of what the label's lines need and what a plain button wants, so a short
    // caption still gets at least a normal button's size.
    QSize sizeHint() const override { return layout()->sizeHint().expandedTo(QPushButton::sizeHint()); }
    QSize minimumSizeHint() const override {
        return layout()->minimumSize().expandedTo(QPushButton::minimumSizeHint());
    }
    bool hasHeightForWidth() const override { return true; }
    // The height follows the given width through the layout, so a narrower button gets the height
    // of its extra wrapped lines.
    int heightForWidth(int width) const override { return layout()->totalHeightForWidth(width); }

private:
    QLabel* label_;
};

}  // namespace

continue_saving_window::continue_saving_window(TF_ContSaving& form, QWidget* parent)
    : modal_window(form, parent), question_(form) {
    setObjectName(QStringLiteral("F_ContSaving"));
    setWindowTitle(QString::fromUtf8(TF_ContSaving::caption));

    auto* status = named<QLabel>("L_Status", QString::fromUtf8(TF_ContSaving::status_label));
    status->setWordWrap(true);
    auto* question = named<QLabel>("L_Question", QString::fromUtf8(TF_ContSaving::question_label));
    question->setWordWrap(true);

    B_JustSave = new wrapping_button(QString::fromUtf8(TF_ContSaving::just_save_caption));
    B_JustSave->setObjectName(QStringLiteral("B_JustSave"));
    B_KeepSaving = new wrapping_button(QString::fromUtf8(TF_ContSaving::keep_saving_caption));
    B_KeepSaving->setObjectName(QStringLiteral("B_KeepSaving"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(B_JustSave);
    buttons->addWidget(B_KeepSaving);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(status);
    layout->addWidget(question);
    // Stretch 1 lets this row take the window's extra height.
    layout->addLayout(buttons, 1);

    // Smaller would clip the texts.
    setMinimumSize(resize_for_contents(*this, {initial_width, initial_height}));

    connect(B_JustSave, &QPushButton::clicked, this,
            [this] { run_handler([this] { question_.B_JustSaveClick(); }); });
    connect(B_KeepSaving, &QPushButton::clicked, this,
            [this] { run_handler([this] { question_.B_KeepSavingClick(); }); });
}

}  // namespace brinmar::qt
