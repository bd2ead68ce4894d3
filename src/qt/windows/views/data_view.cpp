/*
 * Builds the selected-data view: the plot on top, and below it a fixed-size table beside a column
 * of command buttons and the note. Each button click first writes the table's highlight into the
 * model's SG_List, then runs the model's handler through the runner, then redraws every control
 * from the model. attach_data and refresh redraw through a draw_controls_after guard, which also
 * runs when the model's call leaves through a failure. draw_controls copies the model's grid into
 * the table cells, widens the columns to fit, and sets each button's enabled and visible state.
 */
#include "qt/windows/views/data_view.h"
// SPDX-License-Identifier: GPL-3.0-or-later
#include <utility>

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "qt/adapters/qt_text.h"
#include "qt/adapters/widget_names.h"

namespace brinmar::qt {

namespace {

QString text(const char* utf8) { return QString::fromUtf8(utf8); }

// Gathers the view's plot and the caller's dialogs, message boxes, modal host, water maker and
// post-processing choices into the toolkit TFr_Data is built with.
data_frame_toolkit frame_toolkit(ui::plot& plot, const data_view_toolkit& toolkit) {
    return {plot,
            toolkit.SaveDialog1,
            toolkit.message_boxes,
            toolkit.modal,
            toolkit.make_water,
            toolkit.scattering_choice,
            toolkit.scattering_wavelength};
}

QTableWidget* make_list() {
    // Starts with one row; draw_controls sets the real row count from the model.
    auto* list = named<QTableWidget>("SG_List", 1, string_grid::ColCount);
    list->setHorizontalHeaderLabels(
        {text(TFr_Data::spectra_label), text(TFr_Data::time_label), text(TFr_Data::depth_label)});
    list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    list->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    list->verticalHeader()->setVisible(false);
    // Row height is the font height plus 6 pixels, so each row holds one line of text.
    list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 6);
    for (int column = 0; column < string_grid::ColCount; ++column)
        list->setColumnWidth(column, string_grid::column_width);
    // ContiguousSelection allows a single rectangle only, which is why write_highlight reads just
    // the first range.
    list->setSelectionMode(QAbstractItemView::ContiguousSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Cells are never edited in place; their text only ever comes from the model.
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setWordWrap(false);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Wide enough for the three columns and the vertical scroll bar.
    const int frame = 2 * list->frameWidth();
    list->setFixedWidth(string_grid::ColCount * string_grid::column_width + frame +
                        list->verticalScrollBar()->sizeHint().width());
    list->setFixedHeight(data_view::list_height);
    return list;
}

}  // namespace

// view_plot comes before TFr_Data in the base list, so the plot already exists when TFr_Data
// receives it. The widgets are made before run_ is moved in, and draw_controls at the end shows
// the model's starting state.
data_view::data_view(data_view_toolkit toolkit, handler_runner run, QWidget* parent)
    : QWidget(parent),
      TFr_Data(frame_toolkit(view_plot::plot, toolkit)),
      widgets{
          make_list(),
          named<QPushButton>("B_SaveSelected", text(save_selected_caption)),
          named<QPushButton>("B_RemoveSelected", text(remove_selected_caption)),
          named<QPushButton>("B_RemoveAll", text(remove_all_caption)),
          named<QPushButton>("B_SaveWater", text(save_water_caption)),
          named<QPushButton>("B_SaveDev", text(save_dev_caption)),
          named<QPushButton>("B_STD", text(std_caption)),
          named<QLabel>("L_Note", text(note_label)),
      },
      run_(std::move(run)) {
    view_plot::plot.setObjectName(QStringLiteral("iPlot1"));
    // Picks come from the other views; this plot only shows them.
    view_plot::plot.set_toolbar_buttons(true, false);
    widgets.L_Note->setWordWrap(true);

    bind(widgets.B_SaveSelected, &TFr_Data::B_SaveSelectedClick);
    bind(widgets.B_RemoveSelected, &TFr_Data::B_RemoveSelectedClick);
    bind(widgets.B_RemoveAll, &TFr_Data::B_RemoveAllClick);
    bind(widgets.B_SaveWater, &TFr_Data::B_SaveWaterClick);
    bind(widgets.B_SaveDev, &TFr_Data::B_SaveDevClick);
    bind(widgets.B_STD, &TFr_Data::B_STDClick);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {widgets.B_SaveSelected, widgets.B_RemoveSelected, widgets.B_RemoveAll,
                                widgets.B_SaveWater, widgets.B_SaveDev, widgets.B_STD})
        buttons->addWidget(button);
    buttons->addWidget(widgets.L_Note);
    buttons->addStretch(1);

    auto* lower = new QHBoxLayout;
    lower->addWidget(widgets.SG_List);
    lower->addLayout(buttons, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(&plot(), 1);
    layout->addLayout(lower);

    draw_controls();
}

void data_view::bind(QPushButton* button, void (TFr_Data::*handler)()) {
    // The order matters: the highlight is written first so the handler works on the rows the user
    // sees, and the redraw comes last so the list and buttons show what the handler changed. The
    // member pointer is called on this view's TFr_Data part.
    connect(button, &QPushButton::clicked, this, [this, handler] {
        write_highlight();
        run_through(run_, [this, handler] { (this->*handler)(); });
        draw_controls();
    });
}

void data_view::attach_data(HYP_Data* d) {
    // The guard's destructor redraws the controls after the model's attach_data, also when that
    // call fails.
    const draw_controls_after drawn(*this);
    TFr_Data::attach_data(d);
}

void data_view::refresh() {
    const draw_controls_after drawn(*this);
    TFr_Data::refresh();
}

// With no highlight the model's Selection is emptied; otherwise it gets the first range's top and
// bottom rows, whatever its columns. For example, cells highlighted from row 2 to row 4 give {2,
// 4}. Row is the current cell's row, or -1 when there is no current item.
void data_view::write_highlight() {
    const QList<QTableWidgetSelectionRange> highlighted = widgets.SG_List->selectedRanges();
    if (highlighted.isEmpty()) {
        SG_List.Selection = {};
    } else {
        // The list lets the user highlight one rectangle only.
        SG_List.Selection = {highlighted.front().topRow(), highlighted.front().bottomRow()};
    }
    SG_List.Row = widgets.SG_List->currentRow();
}

void data_view::draw_controls() {
    QTableWidget& list = *widgets.SG_List;
    // Shrinking drops the surplus rows together with their items. Added rows start without items,
    // so missing items are created below, while existing ones are reused.
    list.setRowCount(SG_List.RowCount);
    for (int row = 0; row < SG_List.RowCount; ++row) {
        for (int column = 0; column < string_grid::ColCount; ++column) {
            const QString cell = to_qstring(SG_List.cell(column, row));
            QTableWidgetItem* item = list.item(row, column);
            if (item == nullptr) {
                item = new QTableWidgetItem;
                // These flags leave out ItemIsEditable, so cells can be selected but not edited.
                item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
                list.setItem(row, column, item);
            }
            item->setText(cell);
            // The tooltip shows the full text when it does not fit the column.
            item->setToolTip(cell);
        }
    }
    // A range's times ("99500.000000 - 100750.000000") are wider than the
    // design width; a column is never narrower than that width.
    for (int column = 0; column < string_grid::ColCount; ++column) {
        // Each column is first fitted to its contents, then held at least at the design width.
        list.resizeColumnToContents(column);
        if (list.columnWidth(column) < string_grid::column_width)
            list.setColumnWidth(column, string_grid::column_width);
    }
    // The buttons take their enabled and visible state from the model's push_button states.
    draw(*widgets.B_SaveSelected, B_SaveSelected);
    draw(*widgets.B_RemoveSelected, B_RemoveSelected);
    draw(*widgets.B_RemoveAll, B_RemoveAll);
    draw(*widgets.B_SaveWater, B_SaveWater);
    draw(*widgets.B_SaveDev, B_SaveDev);
    draw(*widgets.B_STD, B_STD);
}

}  // namespace brinmar::qt
