/*
 * Builds the net electrical parameters dialog over the main window's net parameter table. A grid
 * lists nets that already have a voltage and frequency, and a list shows the design's nets that
 * have none; a Set frame edits the values for whichever side's selection is current. Selecting on
 * one side clears the other. The chosen nets are kept in selected_ and highlighted in the window
 * until restoreSelected undoes it. Add or Change writes the form's values to each chosen net and
 * Delete clears them; both then rebuild the grid and the list. filling_ stops the selection
 * handlers from reacting to changes the dialog makes itself.
 */
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "qor/em/dialogs.h"
#include "qor/em/em_main_window.h"
#include "qor/frontend/localization.h"
#include "qor/frontend/text_utils.h"
#include "qor/kernel/kernel.h"
#include "qor/widgets/qt_services.h"

namespace qor::em {

using widgets::SetTag;

namespace {

// Column indices of the parameter grid; the name column is sized to 16 'D' characters.
constexpr int kNameColumn = 0, kVoltageColumn = 1, kFrequencyColumn = 2;
constexpr int kNameColumnChars = 16;

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// Looks up the net's kernel name and converts it with HostText.
std::string NetName(int32_t net) {
    return frontend::HostText(O_GetName(N_Net(net)));
}

// Net names in the order of the lists: without regard to case.
bool NameBefore(const std::string& a, const std::string& b) {
    // Compares through QString ignoring case, so "gnd" sorts before "VCC".
    return QString::compare(q(a), q(b), Qt::CaseInsensitive) < 0;
}

// Walks the net map from its first entry with a zero mask, collecting nets until the search
// returns 0.
std::vector<int32_t> DesignNets() {
    std::vector<int32_t> out;
    const int32_t map = DB_NetMap();
    int32_t cursor = OM_GetFirst(map);
    while (const int32_t net = OM_SearchMask(map, &cursor, 0, 0)) out.push_back(net);
    return out;
}

}  // namespace

NetInfoDialog::NetInfoDialog(EmMainWindow& window, QWidget* parent)
    : AnalyzerDialog(parent), window_(window) {
    setObjectName("EMAINFO");
    setWindowTitle(tr("Net Electrical parameters"));
    SetTag(this, 4343);

    auto* setNets = new QGroupBox(tr("Currently Set Net Parameters: "), this);
    SetTag(setNets, 4347);
    grid_ = new QTableWidget(0, 3, setNets);
    grid_->setObjectName("GL_List");
    grid_->setHorizontalHeaderLabels({q(frontend::LocalText("Net name:", 16146)),
                                      q(frontend::LocalText("Voltage (V)", 4320)),
                                      q(frontend::LocalText("Frequency (Hz)", 4319))});
    // Width comes from the grid font's advance for 16 'D' characters.
    grid_->setColumnWidth(
        kNameColumn, grid_->fontMetrics().horizontalAdvance(QString(kNameColumnChars, QChar('D'))));
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    delete_ = Button("F_Delete", "Delete", 99521);
    // Delete stays disabled until grid rows are selected.
    delete_->setEnabled(false);
    auto* setColumn = new QVBoxLayout(setNets);
    setColumn->addWidget(grid_);
    setColumn->addWidget(delete_);

    auto* addNets = new QGroupBox(tr("Select Net to Add: "), this);
    SetTag(addNets, 4346);
    list_ = new QListWidget(addNets);
    list_->setObjectName("L_List");
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The list's order comes from fillList's sort, not from the widget.
    list_->setSortingEnabled(false);
    auto* addColumn = new QVBoxLayout(addNets);
    addColumn->addWidget(list_);

    setFrame_ = new QGroupBox(tr("Set Parameters: "), this);
    setFrame_->setObjectName("F_SetFrm");
    SetTag(setFrame_, 4344);
    name_ = new QLabel(setFrame_);
    name_->setObjectName("F_Nname");
    voltage_ = new QLineEdit(setFrame_);
    voltage_->setObjectName("F_Voltage");
    frequency_ = new QLineEdit(setFrame_);
    frequency_->setObjectName("F_Freq");
    accept_ = Button("F_Accept", "Add", 99179);
    traceView_ = Button("F_TraceView", "ViewTraces", 4345);
    QPushButton* byDefault = Button("F_Default", "Default", 99519);
    auto* form = new QFormLayout(setFrame_);
    form->addRow(q(frontend::LocalText("Net Name:", 16146)), name_);
    form->addRow(q(frontend::LocalText("Voltage (V): ", 4360)), voltage_);
    form->addRow(q(frontend::LocalText("Frequency (Hz):", 4359)), frequency_);
    auto* setButtons = new QHBoxLayout;
    setButtons->addWidget(accept_);
    setButtons->addWidget(traceView_);
    setButtons->addWidget(byDefault);
    form->addRow(setButtons);
    // Hidden until a selection exists; showSelection shows it.
    setFrame_->hide();

    QPushButton* close = Button("F_Return", "Close", 99422);
    // With auto-default off, Enter in the voltage or frequency edit does not press any of these
    // buttons.
    for (QPushButton* b : {delete_, accept_, traceView_, byDefault, close})
        b->setAutoDefault(false);

    auto* lists = new QHBoxLayout;
    lists->addWidget(setNets, 2);
    lists->addWidget(addNets, 1);
    auto* column = new QVBoxLayout(this);
    column->addLayout(lists);
    column->addWidget(setFrame_);
    column->addWidget(close, 0, Qt::AlignRight);

    connect(list_, &QListWidget::itemSelectionChanged, this, &NetInfoDialog::listSelected);
    connect(grid_, &QTableWidget::itemSelectionChanged, this, &NetInfoDialog::gridSelected);
    for (QLineEdit* e : {voltage_, frequency_})
        connect(e, &QLineEdit::editingFinished, this, &NetInfoDialog::validate);
    connect(byDefault, &QPushButton::clicked, this, [this] {
        // The default texts go through validate like typed text, so the form holds their parsed
        // values.
        voltage_->setText("5");
        frequency_->setText("10M");
        validate();
    });
    connect(accept_, &QPushButton::clicked, this, &NetInfoDialog::acceptValues);
    connect(delete_, &QPushButton::clicked, this, &NetInfoDialog::deleteRows);
    connect(traceView_, &QPushButton::clicked, this, [this] {
        // Opens the trace view for the first chosen net; showSelection enables the button only
        // when exactly one net is chosen.
        if (!selected_.empty()) emit traceViewRequested(selected_.front());
    });
    // Highlights are restored before the dialog closes.
    connect(close, &QPushButton::clicked, this, [this] {
        restoreSelected();
        QDialog::accept();
    });
    fillGrid();
    fillList();
}

void NetInfoDialog::fillGrid() {
    // filling_ is set while the grid is rebuilt so selection changes during the rebuild do not
    // reach gridSelected; the stable sort keeps table order for names equal when case is ignored.
    filling_ = true;
    std::vector<int32_t> nets = window_.netParameters().setIndices();
    std::stable_sort(nets.begin(), nets.end(),
                     [](int32_t a, int32_t b) { return NameBefore(NetName(a), NetName(b)); });
    grid_->clearContents();
    // At least one row remains, so an empty table shows a blank row whose missing name item
    // gridSelected skips.
    grid_->setRowCount(std::max<int>(1, static_cast<int>(nets.size())));
    for (int row = 0; row < static_cast<int>(nets.size()); ++row) {
        const int32_t net = nets[static_cast<size_t>(row)];
        double v = 0, f = 0;
        window_.netParameters().get(net, v, f);
        auto* name = new QTableWidgetItem(q(NetName(net)));
        // The net id is stored in the item so handlers map rows back to nets without looking up
        // names.
        name->setData(Qt::UserRole, net);
        grid_->setItem(row, kNameColumn, name);
        grid_->setItem(row, kVoltageColumn,
                       new QTableWidgetItem(q(" " + frontend::FormatEngValue(v, "V"))));
        grid_->setItem(row, kFrequencyColumn,
                       new QTableWidgetItem(q(" " + frontend::FormatEngValue(f, "Hz"))));
    }
    filling_ = false;
}

void NetInfoDialog::fillList() {
    filling_ = true;
    std::vector<int32_t> nets;
    for (const int32_t net : DesignNets()) {
        double v = 0, f = 0;
        // Only nets for which the table has no entry are listed.
        if (!window_.netParameters().get(net, v, f)) nets.push_back(net);
    }
    std::stable_sort(nets.begin(), nets.end(),
                     [](int32_t a, int32_t b) { return NameBefore(NetName(a), NetName(b)); });
    list_->clear();
    for (const int32_t net : nets) {
        auto* item = new QListWidgetItem(q(NetName(net)), list_);
        item->setData(Qt::UserRole, net);
    }
    filling_ = false;
}

void NetInfoDialog::restoreSelected() {
    // Calls HighlightNet with 1 for each chosen net, the counterpart of the 0 passed in
    // showSelection.
    for (const int32_t net : selected_) window_.HighlightNet(1, net);
}

void NetInfoDialog::showSelection() {
    // An empty selection hides the Set frame.
    if (selected_.empty()) {
        setFrame_->hide();
        return;
    }
    for (const int32_t net : selected_) window_.HighlightNet(0, net);
    std::string shown = NetName(selected_.front());
    // With several nets, the first name is shown with a localized suffix.
    if (selected_.size() > 1) shown += frontend::LocalText(" and other selected", 4348);
    name_->setText(q(shown));
    traceView_->setEnabled(selected_.size() == 1);
    setFrame_->show();
}

void NetInfoDialog::listSelected() {
    // Drops the previous highlights and clears the grid's selection under filling_, so
    // gridSelected does not run in response.
    if (filling_) return;
    restoreSelected();
    selected_.clear();
    filling_ = true;
    grid_->clearSelection();
    filling_ = false;
    std::vector<std::string> alreadySet;
    for (QListWidgetItem* item : list_->selectedItems()) {
        const auto net = static_cast<int32_t>(item->data(Qt::UserRole).toInt());
        double v = 0, f = 0;
        // A net that already has parameters is deselected and reported in error 200 rather than
        // chosen; with two such nets A and B the report names A plus the suffix.
        if (window_.netParameters().get(net, v, f)) {
            alreadySet.push_back(item->text().toStdString());
            filling_ = true;
            item->setSelected(false);
            filling_ = false;
            continue;
        }
        selected_.push_back(net);
    }
    if (!alreadySet.empty()) {
        std::string name = alreadySet.front();
        if (alreadySet.size() > 1) name += frontend::LocalText(" and some other selected ", 4349);
        window_.messages().ReportError(200, name);
    }
    // Adding starts from zero voltage and frequency, labels the button Add and disables Delete.
    addMode_ = true;
    form_.voltage = form_.frequency = 0;
    voltage_->setText(q(form_.voltageText()));
    frequency_->setText(q(form_.frequencyText()));
    accept_->setText(q(frontend::LocalText("Add", 99179)));
    delete_->setEnabled(false);
    showSelection();
}

void NetInfoDialog::gridSelected() {
    if (filling_) return;
    restoreSelected();
    selected_.clear();
    filling_ = true;
    list_->clearSelection();
    filling_ = false;
    std::set<int> rows;
    // Rows are gathered into a set, which removes duplicates and visits them in ascending order.
    for (const QModelIndex& index : grid_->selectionModel()->selectedRows())
        rows.insert(index.row());
    int firstRow = -1;
    for (const int row : rows) {
        const QTableWidgetItem* name = grid_->item(row, kNameColumn);
        // Skips the blank placeholder row.
        if (!name || name->text().isEmpty()) continue;
        if (firstRow < 0) firstRow = row;
        selected_.push_back(static_cast<int32_t>(name->data(Qt::UserRole).toInt()));
    }
    addMode_ = false;
    delete_->setEnabled(!selected_.empty());
    accept_->setText(q(frontend::LocalText("Change", 99403)));
    // The form is loaded from the first chosen net; with several nets, Change writes these values
    // to all of them.
    if (firstRow >= 0) {
        double v = 0, f = 0;
        window_.netParameters().get(selected_.front(), v, f);
        form_.voltage = v;
        form_.frequency = f;
        voltage_->setText(q(form_.voltageText()));
        frequency_->setText(q(form_.frequencyText()));
    }
    showSelection();
}

void NetInfoDialog::validate() {
    if (!form_.Validate(voltage_->text().toStdString(), frequency_->text().toStdString()))
        emit refused();
    // The edits are refilled from the form whether or not validation passed.
    voltage_->setText(q(form_.voltageText()));
    frequency_->setText(q(form_.frequencyText()));
}

void NetInfoDialog::acceptValues() {
    // Zero voltage or frequency is refused, and focus moves to that edit; since listSelected
    // zeroes both, a new net needs both entered.
    if (form_.voltage == 0) {
        emit refused();
        voltage_->setFocus();
        return;
    }
    if (form_.frequency == 0) {
        emit refused();
        frequency_->setFocus();
        return;
    }
    // Writes the same values to every chosen net, then rebuilds both views so the nets move from
    // the list to the grid.
    restoreSelected();
    for (const int32_t net : selected_)
        window_.netParameters().set(net, form_.voltage, form_.frequency);
    selected_.clear();
    setFrame_->hide();
    fillGrid();
    fillList();
}

void NetInfoDialog::deleteRows() {
    restoreSelected();
    // Clearing each chosen net's entry moves it back from the grid to the list when both are
    // rebuilt.
    for (const int32_t net : selected_) window_.netParameters().clear(net);
    selected_.clear();
    setFrame_->hide();
    delete_->setEnabled(false);
    fillGrid();
    fillList();
}

}  // namespace qor::em
