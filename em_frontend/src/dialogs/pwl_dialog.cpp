/*
 * Builds the PWL source setup dialog for one node. It has a step count edit, a load button,
 * display start and end time labels, a grid of steps (number, time, voltage) and a frame for
 * editing one cell. All step data lives in the PWL editor in editor_, and the dialog redraws from
 * it through showList and showRow. A multi-row selection sets the start and end times through
 * SelectRows. result() returns the steps only after Accept succeeded, and ShowPwlSetup passes that
 * result back to the caller.
 */
#include "pwl_dialog.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "qor/frontend/localization.h"
#include "qor/frontend/number_format.h"
#include "qor/widgets/main_frame.h"
#include "qor/widgets/qt_services.h"

namespace qor::em {

namespace {

using frontend::LocalText;
using widgets::SetTag;

QString text(const std::string& s) {
    return QString::fromStdString(s);
}

QLabel* Label(QWidget* parent, const char* caption, int number) {
    auto* label = new QLabel(text(LocalText(caption, number)), parent);
    SetTag(label, number);
    return label;
}

}  // namespace

PwlDialog::PwlDialog(const std::string& label, int32_t net, int32_t node,
                     std::vector<si::PwlStep> steps, frontend::FileAccess& files,
                     frontend::Messages& messages, QWidget* parent)
    : AnalyzerDialog(parent),
      editor_(net, node, std::move(steps)),
      files_(files),
      messages_(messages) {
    setObjectName("EMAPWL");
    setWindowTitle(text(LocalText("PWL Source Setup", 43126) + " Node: " + label));

    count_ = new QLineEdit(this);
    count_->setObjectName("F_Param_1");
    // countTyped_ is set only by typing, so commitCount ignores focus loss without a change and
    // runs once even though Enter also ends editing.
    connect(count_, &QLineEdit::textEdited, this, [this] { countTyped_ = true; });
    connect(count_, &QLineEdit::returnPressed, this, &PwlDialog::commitCount);
    connect(count_, &QLineEdit::editingFinished, this, &PwlDialog::commitCount);
    QPushButton* load = Button("F_FileLoad", "Load from file", 43122);
    connect(load, &QPushButton::clicked, this, &PwlDialog::loadFile);
    startTime_ = new QLabel(this);
    startTime_->setObjectName("F_StartTime");
    endTime_ = new QLabel(this);
    endTime_->setObjectName("F_EndTime");

    grid_ = new QTableWidget(1, 3, this);
    grid_->setObjectName("F_Steps");
    // Column 0 holds the step number, 1 the time and 2 the voltage; openEditor passes the clicked
    // column on to CommitCell.
    grid_->setHorizontalHeaderLabels({"Step", "Time[s]", "Voltage[V]"});
    grid_->verticalHeader()->hide();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Contiguous selection makes a multi-row selection a single block whose first and last steps
    // set the start and end times.
    grid_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    const int unit = grid_->horizontalHeader()->defaultSectionSize();
    grid_->setColumnWidth(1, 2 * unit);
    grid_->setColumnWidth(2, 2 * unit);
    connect(grid_, &QTableWidget::cellClicked, this, &PwlDialog::openEditor);
    connect(grid_, &QTableWidget::itemSelectionChanged, this, &PwlDialog::selectionChanged);

    paramFrame_ = new QGroupBox(this);
    paramFrame_->setObjectName("F_ParamF");
    paramLabel_ = new QLabel(paramFrame_);
    paramLabel_->setObjectName("F_ParamL");
    param_ = new QLineEdit(paramFrame_);
    param_->setObjectName("F_Param_0");
    connect(param_, &QLineEdit::textEdited, this, [this] { paramTyped_ = true; });
    connect(param_, &QLineEdit::returnPressed, this, &PwlDialog::commitCell);
    connect(param_, &QLineEdit::editingFinished, this, &PwlDialog::commitCell);
    auto* paramRow = new QHBoxLayout(paramFrame_);
    paramRow->addWidget(paramLabel_);
    paramRow->addWidget(param_, 1);

    QPushButton* acceptButton = Button("Com_Accept", "Accept", 99177);
    QPushButton* cancelButton = Button("Com_Cancel", "Cancel", 99388);
    connect(acceptButton, &QPushButton::clicked, this, &PwlDialog::acceptSteps);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // chooseFile can be replaced; this default reads jobDir when called, so a jobDir assigned
    // after construction is used, and it returns an empty path when the dialog is cancelled or
    // nothing is chosen.
    chooseFile = [this] {
        const QString filter = text(LocalText("PWL Values files", 43110)) + "(*.pwl)";
        QFileDialog dialog(this, text(LocalText("Select PWL Function Values file", 43111)),
                           text(jobDir), filter);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix("PWL");
        dialog.setOption(QFileDialog::ReadOnly, true);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::string();
        return dialog.selectedFiles().front().toStdString();
    };

    auto* top = new QGridLayout;
    top->addWidget(Label(this, "Steps: ", 43123), 0, 0);
    top->addWidget(count_, 0, 1);
    top->addWidget(load, 0, 2);
    top->addWidget(Label(this, "Waveform Display Start Time:", 43124), 1, 0);
    top->addWidget(startTime_, 1, 1);
    top->addWidget(Label(this, "Simulation End Time:", 43125), 2, 0);
    top->addWidget(endTime_, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(acceptButton);
    buttons->addWidget(cancelButton);
    auto* column = new QVBoxLayout(this);
    column->addLayout(top);
    column->addWidget(grid_, 1);
    column->addWidget(paramFrame_);
    column->addLayout(buttons);
    showList();
}

std::vector<si::PwlStep> PwlDialog::result() const {
    // An empty vector means the steps were not accepted.
    return accepted_ ? editor_.steps() : std::vector<si::PwlStep>{};
}

void PwlDialog::showList() {
    {
        // The count text is set with signals blocked, and countTyped_ is then cleared so the
        // refresh is never taken as user input.
        const QSignalBlocker block(count_);
        count_->setText(text(editor_.CountText()));
    }
    countTyped_ = false;
    // Grid signals are blocked during the rebuild so selectionChanged does not run; step k goes in
    // grid row k - 1, and at least one row is kept.
    const QSignalBlocker block(grid_);
    grid_->clearContents();
    grid_->setRowCount(std::max(editor_.count(), 1));
    for (int row = 1; row <= editor_.count(); ++row) showRow(row);
    paramFrame_->hide();
    // With zero steps the time labels keep their earlier text.
    if (editor_.count() > 0) {
        startTime_->setText(text(editor_.StartTimeText()));
        endTime_->setText(text(editor_.EndTimeText()));
    }
}

void PwlDialog::showRow(int row) {
    const auto texts = editor_.RowTexts(row);
    for (int c = 0; c < 3; ++c) {
        auto* item = new QTableWidgetItem(text(texts[static_cast<size_t>(c)]));
        // Step numbers are centred and the time and voltage values right-aligned.
        item->setTextAlignment((c == 0 ? Qt::AlignHCenter : Qt::AlignRight) | Qt::AlignVCenter);
        grid_->setItem(row - 1, c, item);
    }
}

void PwlDialog::commitCount() {
    if (!countTyped_) return;
    countTyped_ = false;
    // The list is redrawn only if the editor accepts the new count; the cell editor is closed
    // either way.
    if (editor_.CommitCount(count_->text().toStdString())) showList();
    paramFrame_->hide();
}

void PwlDialog::openEditor(int gridRow, int column) {
    // No editing on the blank row of an empty list, or while several rows are selected, so a click
    // that extends a selection does not open the editor.
    if (editor_.count() == 0) return;
    if (grid_->selectionModel()->selectedRows().size() > 1) return;
    grid_->selectRow(gridRow);
    // paramRow_ holds the 1-based step number: a click on grid row 0, column 2 edits the voltage
    // of step 1.
    paramRow_ = gridRow + 1;
    paramColumn_ = column;
    paramTyped_ = false;
    paramFrame_->setTitle(text(LocalText("Step: ", 43109) + frontend::DecimalText(paramRow_)));
    paramLabel_->setText(grid_->horizontalHeaderItem(column)->text());
    param_->setText(grid_->item(gridRow, column) ? grid_->item(gridRow, column)->text()
                                                 : QString());
    paramFrame_->show();
    param_->setFocus();
}

void PwlDialog::commitCell() {
    // Requires typing and a step number of at least 1; clearing paramTyped_ first makes the second
    // commit signal a no-op.
    if (!paramTyped_ || paramRow_ < 1) return;
    paramTyped_ = false;
    editor_.CommitCell(paramRow_, paramColumn_, param_->text().toStdString());
    // Grid signals are blocked while the row is redrawn.
    const QSignalBlocker block(grid_);
    showRow(paramRow_);
    paramFrame_->hide();
}

void PwlDialog::selectionChanged() {
    const auto rows = grid_->selectionModel()->selectedRows();
    // Single-row selections leave the times alone; for several rows the first and last are found
    // as the minimum and maximum, so grid rows 2 to 4 give steps 3 to 5.
    if (rows.size() < 2) return;
    int first = rows.front().row(), last = first;
    for (const QModelIndex& i : rows) {
        first = std::min(first, i.row());
        last = std::max(last, i.row());
    }
    // Grid row k holds step k + 1; the header row counts as time 0.
    if (editor_.SelectRows(first + 1, last + 1)) {
        startTime_->setText(text(editor_.StartTimeText()));
        endTime_->setText(text(editor_.EndTimeText()));
    }
}

void PwlDialog::loadFile() {
    // Nothing happens without a chooser or a chosen path, and the list is redrawn only if the load
    // succeeds.
    const std::string path = chooseFile ? chooseFile() : std::string();
    if (path.empty()) return;
    if (editor_.Load(files_, path)) showList();
}

void PwlDialog::acceptSteps() {
    // The editor checks the steps and reports through messages_; the dialog stays open on failure.
    if (!editor_.Accept(messages_)) return;
    accepted_ = true;
    accept();
}

std::vector<si::PwlStep> ShowPwlSetup(widgets::MainFrame& frame, const std::string& label,
                                      int32_t net, int32_t node, std::vector<si::PwlStep> steps) {
    // The dialog is given this local FileAccess, which lasts only until this function returns.
    frontend::FileAccess files(frame.messages());
    auto* dialog =
        new PwlDialog(label, net, node, std::move(steps), files, frame.messages(), &frame);
    dialog->jobDir = frame.values().jobDir;
    dialog->onHelp = [&frame] { frame.ShowCurrentHelp(); };
    std::vector<si::PwlStep> result;
    // finished fires on both accept and reject; result() is empty unless Accept succeeded, and the
    // handler captures result by reference.
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [&result, dialog] { result = dialog->result(); });
    frame.ShowModalDialog(dialog);
    return result;
}

}  // namespace qor::em
