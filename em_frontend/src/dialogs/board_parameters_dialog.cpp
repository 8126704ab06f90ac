/*
 * Builds the board parameters dialog: edits for board thickness, permittivity and copper
 * thickness, a table showing the layer sandwich, a multi-select list of layers for building a new
 * sandwich, and a hidden frame for editing one row's thickness. Every change goes through the
 * si::BoardParametersEditor in editor_, and the dialog redraws from it with showFields,
 * showSandwich or showRow instead of keeping its own copy of the data. ShowBoardParameters reads
 * the layer names from the kernel's layer table and runs the dialog. Only when the dialog is
 * accepted does it copy the editor's values and sandwich back to the caller.
 */
#include "board_parameters_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "qor/frontend/layer_table.h"
#include "qor/frontend/localization.h"
#include "qor/widgets/main_frame.h"
#include "qor/widgets/qt_services.h"

namespace qor::em {

namespace {

using frontend::LocalText;
using widgets::SetTag;

// The list holds layers 2 through 29 inclusive, 28 entries, so list index i stands for layer i +
// 2; the Make Sandwich handler passes list indices, not layer numbers, to BuildFromSelection.
constexpr int kFirstListLayer = 2, kLastListLayer = 29;

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

// Uses the same number both to look up the localized caption and as the label's tag.
QLabel* Label(QWidget* parent, const char* caption, int number) {
    auto* label = new QLabel(text(LocalText(caption, number)), parent);
    SetTag(label, number);
    return label;
}

}  // namespace

BoardParametersDialog::BoardParametersDialog(const si::BoardParameters& values,
                                             const si::LayerSandwich& sandwich,
                                             std::vector<std::string> layerNames, QWidget* parent)
    : AnalyzerDialog(parent), editor_(values, sandwich), layerNames_(std::move(layerNames)) {
    // Forces exactly 32 names: missing ones become empty strings and extras are dropped, so any
    // layer index from 0 to 31 is in range for the list loop and the editor's row texts.
    layerNames_.resize(32);
    setObjectName("EMABPARAM");
    setWindowTitle(text(LocalText("Board parameters", 3920)));
    SetTag(this, 3920);

    // Each edit commits on both Enter and focus loss; since Enter also ends editing, commitField
    // can run twice with the same text.
    const auto field = [this](const char* name, si::BoardField which) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(name);
        connect(edit, &QLineEdit::returnPressed, this,
                [this, which, edit] { commitField(which, edit); });
        connect(edit, &QLineEdit::editingFinished, this,
                [this, which, edit] { commitField(which, edit); });
        return edit;
    };
    board_ = field("F_Board_Thickness", si::BoardField::BoardThickness);
    permittivity_ = field("F_Permeability", si::BoardField::Permittivity);
    copper_ = field("F_Cu_Thickness", si::BoardField::CopperThickness);
    QPushButton* byDefault = Button("Com_Default", "Default", 99519);
    // Resets through the editor, then redraws both the fields and the sandwich, as both are read
    // back from it.
    connect(byDefault, &QPushButton::clicked, this, [this] {
        editor_.Default();
        showFields();
        showSandwich();
    });

    auto* sandwichFrame =
        new QGroupBox(text(LocalText("Trace Layers Sandwich (Top --> Bottom): ", 43131)), this);
    SetTag(sandwichFrame, 43131);
    // The table starts with one row so an empty sandwich still shows a blank line; columns are
    // layer name, thickness and ground mark, and cells are not edited in place.
    grid_ = new QTableWidget(1, 3, sandwichFrame);
    grid_->setObjectName("F_SLayer");
    grid_->setHorizontalHeaderLabels({text(LocalText("Layer", 43135)),
                                      text(LocalText("Thickness[m]", 43136)),
                                      text(LocalText("GND?", 43137))});
    grid_->verticalHeader()->hide();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Column widths are multiples of the header's default section size: 3, 2 and 1 units.
    const int unit = grid_->horizontalHeader()->defaultSectionSize();
    grid_->setColumnWidth(0, 3 * unit);
    grid_->setColumnWidth(1, 2 * unit);
    grid_->setColumnWidth(2, unit);
    connect(grid_, &QTableWidget::cellClicked, this, &BoardParametersDialog::cellClicked);
    QPushButton* allUsed = Button("F_AllUsed", "All used Trace Layers", 43133);
    connect(allUsed, &QPushButton::clicked, this, [this] {
        editor_.BuildFromTraces();
        showSandwich();
    });

    auto* selectFrame = new QGroupBox(text(LocalText("Select Layers: ", 43134)), this);
    SetTag(selectFrame, 43134);
    layers_ = new QListWidget(selectFrame);
    layers_->setObjectName("F_Layer");
    layers_->setSelectionMode(QAbstractItemView::MultiSelection);
    for (int l = kFirstListLayer; l <= kLastListLayer; ++l)
        layers_->addItem(text(layerNames_[static_cast<size_t>(l)]));
    QPushButton* make = Button("F_Add", "Make Sandwich", 43132);
    // Collects the selected list indices (0 to 27) and redraws the sandwich only if the editor
    // accepts the selection.
    connect(make, &QPushButton::clicked, this, [this] {
        std::vector<int> selected;
        for (int i = 0; i < layers_->count(); ++i)
            if (layers_->item(i)->isSelected()) selected.push_back(i);
        if (editor_.BuildFromSelection(selected)) showSandwich();
    });

    paramFrame_ = new QGroupBox(this);
    paramFrame_->setObjectName("F_ParamF");
    paramLabel_ = new QLabel(paramFrame_);
    paramLabel_->setObjectName("F_ParamL");
    param_ = new QLineEdit(paramFrame_);
    param_->setObjectName("F_Param");
    // textEdited fires only on user typing, not on setText, so commitRow can skip focus loss when
    // nothing was typed and leave the row as it was.
    connect(param_, &QLineEdit::textEdited, this, [this] { paramTyped_ = true; });
    connect(param_, &QLineEdit::returnPressed, this, &BoardParametersDialog::commitRow);
    connect(param_, &QLineEdit::editingFinished, this, &BoardParametersDialog::commitRow);
    auto* paramRow = new QHBoxLayout(paramFrame_);
    paramRow->addWidget(paramLabel_);
    paramRow->addWidget(param_, 1);
    // Hidden until a thickness cell is clicked in cellClicked.
    paramFrame_->hide();

    QPushButton* acceptButton = Button("Com_Accept", "Accept", 99177);
    QPushButton* cancelButton = Button("Com_Cancel", "Cancel", 99388);
    connect(acceptButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* fields = new QGridLayout;
    fields->addWidget(Label(this, "Board thickness [m]:", 4357), 0, 0);
    fields->addWidget(board_, 0, 1);
    fields->addWidget(Label(this, "Permittivity of the board:", 4356), 1, 0);
    fields->addWidget(permittivity_, 1, 1);
    fields->addWidget(Label(this, "Total Cu thickness [m]:", 4345), 2, 0);
    fields->addWidget(copper_, 2, 1);
    fields->addWidget(byDefault, 2, 2);
    auto* sandwichColumn = new QVBoxLayout(sandwichFrame);
    sandwichColumn->addWidget(grid_, 1);
    sandwichColumn->addWidget(allUsed);
    auto* selectColumn = new QVBoxLayout(selectFrame);
    selectColumn->addWidget(layers_, 1);
    selectColumn->addWidget(make);
    auto* frames = new QHBoxLayout;
    frames->addWidget(sandwichFrame, 2);
    frames->addWidget(selectFrame, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(acceptButton);
    buttons->addWidget(cancelButton);
    auto* column = new QVBoxLayout(this);
    column->addLayout(fields);
    column->addLayout(frames, 1);
    column->addWidget(paramFrame_);
    column->addLayout(buttons);

    // Fills every widget from the editor's starting state.
    showFields();
    showSandwich();
}

void BoardParametersDialog::showFields() {
    // Blocks the three edits' signals while their texts are replaced.
    const QSignalBlocker b1(board_), b2(permittivity_), b3(copper_);
    board_->setText(text(editor_.FieldText(si::BoardField::BoardThickness)));
    permittivity_->setText(text(editor_.FieldText(si::BoardField::Permittivity)));
    copper_->setText(text(editor_.FieldText(si::BoardField::CopperThickness)));
}

void BoardParametersDialog::showSandwich() {
    // At least one row is kept, so 0 sandwich entries give one blank row and 5 entries give 5
    // rows; clearContents drops the old items before each row is redrawn.
    const int rows = static_cast<int>(editor_.sandwich().size());
    grid_->setRowCount(std::max(rows, 1));
    grid_->clearContents();
    for (int r = 0; r < rows; ++r) showRow(r);
}

void BoardParametersDialog::showRow(int row) {
    // The editor supplies the layer, thickness and ground texts for the row, using layerNames_ for
    // names; each call creates fresh items that replace the old ones.
    const auto texts = editor_.Row(static_cast<size_t>(row), layerNames_);
    const auto cell = [&](int column, const std::string& s, Qt::Alignment align) {
        auto* item = new QTableWidgetItem(text(s));
        item->setTextAlignment(align | Qt::AlignVCenter);
        grid_->setItem(row, column, item);
    };
    cell(0, texts.layer, Qt::AlignLeft);
    cell(1, texts.thickness, Qt::AlignRight);
    cell(2, texts.ground, Qt::AlignHCenter);
}

void BoardParametersDialog::commitField(si::BoardField field, QLineEdit* edit) {
    // After the commit the edits get the editor's texts back, so rejected or reformatted input is
    // replaced by what the editor holds, and the sandwich is redrawn from it as well.
    editor_.CommitField(field, edit->text().toStdString());
    showFields();
    showSandwich();
}

void BoardParametersDialog::cellClicked(int row, int column) {
    // Ignores the blank placeholder row and anything past the sandwich, e.g. a click on row 0 when
    // the sandwich is empty.
    if (row < 0 || static_cast<size_t>(row) >= editor_.sandwich().size()) return;
    const bool copper = editor_.sandwich()[static_cast<size_t>(row)].isCopper();
    // The thickness column opens the row editor for any row, copper or not, with a caption from
    // SandwichRowCaption, the column header as label and the cell's current text.
    if (column == 1) {
        paramRow_ = row;
        paramTyped_ = false;
        const std::string caption =
            si::SandwichRowCaption(editor_.sandwich(), static_cast<size_t>(row), layerNames_);
        paramFrame_->setTitle(text(caption));
        paramLabel_->setText(grid_->horizontalHeaderItem(1)->text());
        param_->setText(grid_->item(row, 1) ? grid_->item(row, 1)->text() : QString());
        paramFrame_->show();
        param_->setFocus();
        return;
    }
    // For non-copper rows, clicks outside the thickness column only close the row editor.
    if (!copper) {
        paramFrame_->hide();
        return;
    }
    // For copper rows, column 0 selects the row and column 2 toggles its ground mark, redrawing
    // the row only when the editor reports a change.
    if (column == 0) grid_->selectRow(row);
    if (column == 2 && editor_.ToggleGround(static_cast<size_t>(row))) showRow(row);
}

void BoardParametersDialog::commitRow() {
    // Runs only after typing and once a row has been chosen; clearing paramTyped_ first makes the
    // second of returnPressed and editingFinished a no-op.
    if (!paramTyped_ || paramRow_ < 0) return;
    paramTyped_ = false;
    editor_.CommitRowThickness(static_cast<size_t>(paramRow_), param_->text().toStdString());
    // Redraws the row, the whole sandwich and the fields, all read back from the editor, then
    // closes the row editor.
    showRow(paramRow_);
    showSandwich();
    showFields();
    paramFrame_->hide();
}

bool ShowBoardParameters(widgets::MainFrame& frame, si::BoardParameters& values,
                         si::LayerSandwich& sandwich) {
    // Reads the layer table from the kernel and takes each layer's name in index order.
    frontend::LayerTable table;
    table.ReadFromKernel();
    std::vector<std::string> names;
    for (int l = 0; l < frontend::LayerTable::kLayers; ++l) names.push_back(table[l].name);
    auto* dialog = new BoardParametersDialog(values, sandwich, std::move(names), &frame);
    dialog->onHelp = [&frame] { frame.ShowCurrentHelp(); };
    bool accepted = false;
    // The handler captures values, sandwich and accepted by reference, so it must run before this
    // function returns; nothing is written back on cancel.
    QObject::connect(dialog, &QDialog::accepted, dialog, [&, dialog] {
        values = dialog->editor().values();
        sandwich = dialog->editor().sandwich();
        accepted = true;
    });
    frame.ShowModalDialog(dialog);
    return accepted;
}

}  // namespace qor::em
