/*
 * Shows the trace table of one net in a read-only grid and keeps it in step with a
 * si::TraceInfoView. Choosing a propagating node in the combo box, or toggling accumulated values,
 * changes the view; showTable then rebuilds every cell and takes the window caption from the
 * table. The copy button asks for the delimiter through askTab and puts the view's clipboard text
 * for the design name on the system clipboard. ShowTraceInfo reads that name from the open
 * database and shows the dialog modally over the main frame.
 */
#include "trace_info_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "qor/frontend/localization.h"
#include "qor/frontend/text_utils.h"
#include "qor/kernel/kernel.h"
#include "qor/widgets/main_frame.h"
#include "qor/widgets/qt_services.h"

namespace qor::em {

namespace {

using frontend::LocalText;
using widgets::SetTag;

// Columns from this index on hold values. They are centred in the header and right-aligned in the
// cells, while the columns before them are left-aligned.
constexpr int kFirstValueColumn = 3;

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

TraceInfoDialog::TraceInfoDialog(int32_t net, const std::string& netName,
                                 const si::TraceViewOptions& options, std::string designName,
                                 QWidget* parent)
    : AnalyzerDialog(parent), view_(net, netName, options), designName_(std::move(designName)) {
    // The caption names the net and the view; it is set by the table, not localized by tag.
    setObjectName("EMATINFO");

    const si::TraceRow header = si::TraceTableHeader();
    grid_ = new QTableWidget(1, si::kTraceColumns, this);
    grid_->setObjectName("GL_List");
    grid_->verticalHeader()->hide();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const int unit = grid_->horizontalHeader()->defaultSectionSize();
    for (int c = 0; c < si::kTraceColumns; ++c) {
        auto* item = new QTableWidgetItem(text(header[static_cast<size_t>(c)]));
        item->setTextAlignment(c >= kFirstValueColumn ? Qt::AlignHCenter : Qt::AlignLeft);
        grid_->setHorizontalHeaderItem(c, item);
        // Widths are multiples of the default section size: four for the first two columns, two
        // for the rest.
        grid_->setColumnWidth(c, (c < 2 ? 4 : 2) * unit);
    }

    auto* nodeLabel = new QLabel(text(LocalText("Select Propagating Node: ", 4367)), this);
    SetTag(nodeLabel, 4367);
    nodes_ = new QComboBox(this);
    nodes_->setObjectName("F_Nodes");
    for (const si::NodeChoice& n : view_.nodes()) nodes_->addItem(text(n.text));
    // No node is chosen at first, so the table starts without a propagation walk; a user's pick
    // fires activated.
    nodes_->setCurrentIndex(-1);
    connect(nodes_, &QComboBox::activated, this, [this](int index) {
        // The grid is rebuilt only when the view accepts the index.
        if (view_.SelectNode(index)) showTable();
    });
    accumulated_ = new QCheckBox(text(LocalText("Accumulated values", 4368)), this);
    accumulated_->setObjectName("F_Acc");
    SetTag(accumulated_, 4368);
    connect(accumulated_, &QCheckBox::toggled, this, [this](bool on) {
        view_.SetAccumulated(on);
        showTable();
    });

    QPushButton* copy = Button("F_CopyGrid", "Copy to ClipBoard", 1652);
    connect(copy, &QPushButton::clicked, this, &TraceInfoDialog::copyGrid);
    QPushButton* close = Button("C_OK", "Close", 99422);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // The default question. A caller may replace askTab, and copyGrid uses tabs when askTab is
    // empty.
    askTab = [this] {
        return QMessageBox::question(this, text(LocalText("Electromagnetic Analyzer", 4337)),
                                     text(LocalText("Tab as delimeter?", 433)),
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };

    auto* controls = new QHBoxLayout;
    controls->addWidget(nodeLabel);
    controls->addWidget(nodes_, 1);
    controls->addWidget(accumulated_);
    controls->addStretch(1);
    controls->addWidget(copy);
    controls->addWidget(close);
    auto* column = new QVBoxLayout(this);
    column->addWidget(grid_, 1);
    column->addLayout(controls);
    resize(10 * unit + 40, 420);
    // Filled once here, so the caption and rows are set before the dialog is first shown.
    showTable();
}

void TraceInfoDialog::showTable() {
    setWindowTitle(text(view_.table().caption));
    const std::vector<si::TraceRow> rows = view_.table().shownRows();
    // The old items go before the row count changes; every cell then gets a new item, which the
    // grid owns.
    grid_->clearContents();
    grid_->setRowCount(static_cast<int>(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < si::kTraceColumns; ++c) {
            auto* item = new QTableWidgetItem(text(rows[r][static_cast<size_t>(c)]));
            item->setTextAlignment((c >= kFirstValueColumn ? Qt::AlignRight : Qt::AlignLeft) |
                                   Qt::AlignVCenter);
            grid_->setItem(static_cast<int>(r), c, item);
        }
    }
}

void TraceInfoDialog::copyGrid() {
    // The current cell is saved here and set back after the question and the clipboard write.
    const int row = grid_->currentRow(), column = grid_->currentColumn();
    const bool tab = askTab ? askTab() : true;
    QClipboard* clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text(view_.Clipboard(designName_, tab)));
    grid_->setCurrentCell(row, column);
}

void ShowTraceInfo(widgets::MainFrame& frame, int32_t net, const std::string& netName,
                   const si::TraceViewOptions& options) {
    const std::string designName = frontend::HostText(O_GetName(DB_DataBase()));
    auto* dialog = new TraceInfoDialog(net, netName, options, designName, &frame);
    // The help callback holds the frame by reference; the dialog is created as the frame's child.
    dialog->onHelp = [&frame] { frame.ShowCurrentHelp(); };
    frame.ShowModalDialog(dialog);
}

}  // namespace qor::em
