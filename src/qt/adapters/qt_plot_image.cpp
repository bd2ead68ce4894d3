// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of a qt_plot: files, the clipboard and the context menu that
// offers them.

#include <utility>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QSvgGenerator>
#include <qcustomplot.h>

#include "qt/adapters/qt_plot.h"

namespace brinmar::qt {

// The menu and both actions are parented to this plot, so they are deleted with it.
void qt_plot::build_context_menu() {
    context_menu_ = new QMenu(this);
    context_menu_->setObjectName(QStringLiteral("PlotMenu"));
    save_image_action_ = context_menu_->addAction(QStringLiteral("Save Image\u2026"));
    save_image_action_->setObjectName(QStringLiteral("A_SaveImage"));
    copy_action_ = context_menu_->addAction(QStringLiteral("Copy"));
    copy_action_->setObjectName(QStringLiteral("A_Copy"));
    save_image_action_->setEnabled(false);

    // A default-constructed function would throw if called, hence the check even though the item
    // is disabled then.
    connect(save_image_action_, &QAction::triggered, this, [this] {
        if (save_image_) save_image_();
    });
    connect(copy_action_, &QAction::triggered, this, [this] { copy_to_clipboard(); });

    // CustomContextMenu makes a right click emit customContextMenuRequested with a position in the
    // plot's coordinates, which popup needs in global ones.
    custom_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(custom_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { context_menu_->popup(custom_->mapToGlobal(at)); });
}

void qt_plot::offer_save_image(std::function<void()> save_image) {
    save_image_ = std::move(save_image);
    // Giving an empty function disables the item again.
    save_image_action_->setEnabled(static_cast<bool>(save_image_));
}

// Tracking normally waits for the queued replot, and a hidden plot never draws. Applying it here
// and replotting at once makes the picture show the final ranges.
void qt_plot::prepare_picture() {
    apply_tracking();
    custom_->replot(QCustomPlot::rpImmediateRefresh);
}

QSize qt_plot::picture_size() const { return custom_->size(); }

QString qt_plot::title_text() const { return title_->text(); }

bool qt_plot::write_png(const QString& path, int width, int height) {
    prepare_picture();
    return custom_->savePng(path, width, height);
}

bool qt_plot::write_pdf(const QString& path, int width, int height) {
    prepare_picture();
    return custom_->savePdf(path, width, height);
}

bool qt_plot::write_svg(const QString& path, int width, int height) {
    prepare_picture();
    QSvgGenerator svg;
    svg.setFileName(path);
    // At 96 dpi, width and height count pixels, and the view box of the same size maps the drawing
    // one to one.
    svg.setResolution(96);
    svg.setSize(QSize(width, height));
    svg.setViewBox(QRect(0, 0, width, height));
    svg.setTitle(title_text());
    QCPPainter painter;
    // begin fails when the file cannot be opened; then nothing is written.
    if (!painter.begin(&svg)) return false;
    // Vectorized mode with no caching draws layers as vector paths rather than cached pixmaps.
    painter.setMode(QCPPainter::pmVectorized);
    painter.setMode(QCPPainter::pmNoCaching);
    custom_->toPainter(&painter, width, height);
    return painter.end();
}

void qt_plot::copy_to_clipboard() {
    prepare_picture();
    // Without a size, toPixmap uses the plot's current size, the same as picture_size.
    QGuiApplication::clipboard()->setImage(custom_->toPixmap().toImage());
}

}  // namespace brinmar::qt
