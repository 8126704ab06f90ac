/*
 * Builds the Qt dialogs for the thermal libraries and the Library menu that opens them. Each
 * dialog is a thin view over a model object (selector, viewer or compiler): a click or button
 * press goes to the model, then the dialog copies the model's lists, texts and flags back into its
 * widgets. LibraryMenu makes a fresh model on its stack for each menu choice, shows the dialog
 * modally over the frame and, after the selector, reloads the board when the chosen library set
 * changed.
 */
#include "library_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "qor/widgets/main_frame.h"
#include "qor/widgets/qt_services.h"

namespace qor::thermal {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// A named list widget holding the rows in the given order.
QListWidget* List(QWidget* parent, const char* name, const std::vector<std::string>& rows) {
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    for (const std::string& row : rows) list->addItem(q(row));
    return list;
}

// A named, numbered group box whose vertical layout holds just the one content widget.
QGroupBox* Frame(QWidget* parent, const char* name, const char* caption, int number,
                 QWidget* content) {
    auto* frame = new QGroupBox(QString::fromUtf8(caption), parent);
    frame->setObjectName(name);
    widgets::SetTag(frame, number);
    auto* column = new QVBoxLayout(frame);
    column->addWidget(content);
    return frame;
}

QLabel* Caption(QWidget* parent, const char* name, const char* text, int number) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setObjectName(name);
    widgets::SetTag(label, number);
    return label;
}

// An empty named label for a model's value; the minimum width keeps the column from collapsing
// while the text is empty.
QLabel* Value(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setMinimumWidth(160);
    return label;
}

}  // namespace

// ---- selector ------------------------------------------------------------------------------

LibrarySelectorDialog::LibrarySelectorDialog(LibrarySelector& selector, QWidget* parent)
    : AnalyzerDialog(parent), selector_(selector) {
    setObjectName("THMLSEL");
    setWindowTitle(tr("Library Selector"));
    widgets::SetTag(this, 3965);
    // The files list is filled once here; refresh rebuilds only the selected list.
    files_ = List(this, "F_Files", selector_.files());
    selected_ = List(this, "F_Selected", {});
    add_ = Button("Add", "Add", 99179);
    remove_ = Button("Remove", "Remove", 99521);
    accept_ = Button("Accept", "Accept", 99177);
    QPushButton* cancel = Button("Cancel", "Cancel", 99388);
    // Each handler passes the clicked row or the button to the model and then calls refresh, so
    // list contents and button visibility follow the model's state.
    connect(files_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        selector_.ClickFile(files_->row(item));
        refresh();
    });
    connect(selected_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        selector_.ClickSelected(selected_->row(item));
        refresh();
    });
    connect(add_, &QPushButton::clicked, this, [this] {
        selector_.Add();
        refresh();
    });
    connect(remove_, &QPushButton::clicked, this, [this] {
        selector_.Remove();
        refresh();
    });
    // Accept acts on the model and refreshes but leaves the dialog open; only Cancel closes it, by
    // rejecting.
    connect(accept_, &QPushButton::clicked, this, [this] {
        selector_.Accept();
        refresh();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* lists = new QHBoxLayout;
    lists->addWidget(Frame(this, "F_FilesFrame", "Thermal Libraries: ", 39132, files_));
    lists->addWidget(Frame(this, "F_SelectedFrame", "Selected: ", 991198, selected_));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add_);
    buttons->addWidget(remove_);
    buttons->addStretch(1);
    buttons->addWidget(accept_);
    buttons->addWidget(cancel);
    auto* column = new QVBoxLayout(this);
    column->addLayout(lists);
    column->addLayout(buttons);
    // The first refresh fills the selected list and decides which of Add, Remove and Accept are
    // shown.
    refresh();
}

void LibrarySelectorDialog::refresh() {
    const std::vector<std::string> shown = selector_.selectedShown();
    // The selected list is rebuilt only when its count or any row's text differs from the model's,
    // so an unchanged list keeps its current item: shown {"A","B"} over rows A, B leaves it alone,
    // while {"A"} clears and refills it.
    if (selected_->count() != int(shown.size()) || [&] {
            for (int i = 0; i < selected_->count(); ++i)
                if (selected_->item(i)->text() != q(shown[size_t(i)])) return true;
            return false;
        }()) {
        selected_->clear();
        for (const std::string& name : shown) selected_->addItem(q(name));
    }
    // Buttons are hidden, not disabled, when the model says they do not apply.
    add_->setVisible(selector_.addShown());
    remove_->setVisible(selector_.removeShown());
    accept_->setVisible(selector_.acceptShown());
}

// ---- viewer --------------------------------------------------------------------------------

LibraryViewerDialog::LibraryViewerDialog(LibraryViewer& viewer, QWidget* parent)
    : AnalyzerDialog(parent), viewer_(viewer) {
    setObjectName("THMLVIEW");
    setWindowTitle(tr("Library viewer"));
    widgets::SetTag(this, 99832);
    // The parts list stays empty until a library file is clicked.
    files_ = List(this, "F_Files", viewer_.files());
    parts_ = List(this, "F_Parts", {});
    package_ = Value(this, "Pan_PType");
    minimalPower_ = Value(this, "Pan_MinPower");
    maximalPower_ = Value(this, "Pan_MaxPower");
    junctionCase_ = Value(this, "Pan_JC");
    caseAir_ = Value(this, "Pan_CA");
    QPushButton* close = Button("Close", "Close", 99422);
    connect(files_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // Clicking the library already listed (same nonempty path, parts present) returns early
        // and keeps the parts and the shown details; any other file click refills the parts from
        // the model's devices and shows the details it now holds.
        const std::string before = viewer_.libraryPath();
        viewer_.ClickFile(files_->row(item));
        if (viewer_.libraryPath() == before && !before.empty() && parts_->count() != 0) return;
        parts_->clear();
        for (const std::string& name : viewer_.devices()) parts_->addItem(q(name));
        showDetails();
    });
    connect(parts_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // The model picks the device by its row; the details then show that device's values.
        viewer_.ClickDevice(parts_->row(item));
        showDetails();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* details = new QGridLayout;
    // Each caption goes in column 0 and its value label in column 1 of the same grid row, in this
    // order.
    const std::pair<QLabel*, QLabel*> rows[] = {
        {Caption(this, "L_PType", "Package type:", 3976), package_},
        {Caption(this, "L_MinPower", "Minimal power dissipation:", 3971), minimalPower_},
        {Caption(this, "L_MaxPower", "Maximal power dissipation:", 3969), maximalPower_},
        {Caption(this, "L_JC", "Junction-Case thermal resistance:", 3955), junctionCase_},
        {Caption(this, "L_CA", "Case-Air thermal resistance:", 3927), caseAir_},
    };
    int row = 0;
    for (const auto& [caption, value] : rows) {
        details->addWidget(caption, row, 0);
        details->addWidget(value, row++, 1);
    }
    auto* lists = new QHBoxLayout;
    lists->addWidget(Frame(this, "F_FilesFrame", "Thermal Libraries: ", 39132, files_));
    lists->addWidget(Frame(this, "F_PartsFrame", "Parts: ", 99563, parts_));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* column = new QVBoxLayout(this);
    column->addLayout(lists);
    column->addLayout(details);
    column->addLayout(buttons);
}

// Copies the model's five detail texts unchanged; any formatting of numbers is the model's.
void LibraryViewerDialog::showDetails() {
    const LibraryViewer::Details& d = viewer_.details();
    package_->setText(q(d.package));
    minimalPower_->setText(q(d.minimalPower));
    maximalPower_->setText(q(d.maximalPower));
    junctionCase_->setText(q(d.junctionCase));
    caseAir_->setText(q(d.caseAir));
}

// ---- compiler ------------------------------------------------------------------------------

LibraryCompilerDialog::LibraryCompilerDialog(LibraryCompiler& compiler, QWidget* parent)
    : AnalyzerDialog(parent), compiler_(compiler) {
    setObjectName("THMLCOMP");
    setWindowTitle(tr("Library compiler"));
    widgets::SetTag(this, 3963);
    folders_ = List(this, "F_Dir", {});
    files_ = List(this, "F_File", {});
    path_ = Value(this, "F_Path");
    messageLine_ = Value(this, "F_MsgLine");
    compile_ = Button("Compile", "Compile", 3934);
    QPushButton* close = Button("Close", "Close", 99422);
    // Folders open on a double-click, and the lists are refilled only when the model enters the
    // folder, so a refused entry leaves them as they are.
    connect(folders_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        if (compiler_.EnterFolder(item->text().toStdString())) fillLists();
    });
    connect(files_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        compiler_.ClickFile(files_->row(item));
        refresh();
    });
    // The wait cursor covers only the compile call and is restored before refresh reads the button
    // state and message line.
    connect(compile_, &QPushButton::clicked, this, [this] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        compiler_.Compile();
        QApplication::restoreOverrideCursor();
        refresh();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* dataFiles = new QGroupBox(tr("Data Files: "), this);
    dataFiles->setObjectName("F_DataFiles");
    widgets::SetTag(dataFiles, 3941);
    auto* lists = new QHBoxLayout;
    lists->addWidget(folders_);
    lists->addWidget(files_);
    auto* inside = new QVBoxLayout(dataFiles);
    inside->addWidget(path_);
    inside->addLayout(lists);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(compile_);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* column = new QVBoxLayout(this);
    column->addWidget(dataFiles);
    column->addWidget(messageLine_);
    column->addLayout(buttons);
    // fillLists ends with refresh, so the Compile button's state and the message line are set from
    // the start.
    fillLists();
}

// Rebuilds both lists and the path from the model's current folder; runs at start and after each
// folder the model enters.
void LibraryCompilerDialog::fillLists() {
    folders_->clear();
    for (const std::string& name : compiler_.folders()) folders_->addItem(q(name));
    files_->clear();
    for (const std::string& name : compiler_.files()) files_->addItem(q(name));
    path_->setText(q(compiler_.folder()));
    refresh();
}

// The Compile button is enabled only when the model allows it; the message line shows the model's
// latest message.
void LibraryCompilerDialog::refresh() {
    compile_->setEnabled(compiler_.compileEnabled());
    messageLine_->setText(q(compiler_.messageLine()));
}

// ---- the menu ------------------------------------------------------------------------------

LibraryMenu::LibraryMenu(widgets::MainFrame& frame, std::unique_ptr<LibraryEngine> engine,
                         std::function<bool()> fahrenheit)
    : QObject(&frame),
      frame_(frame),
      engine_(std::move(engine)),
      fahrenheit_(std::move(fahrenheit)) {
    setObjectName("LibraryMenu");
    QMenu* menu = frame.Menu("&Library");
    // The Library menu follows the File menu.
    QMenuBar* bar = frame.menuBar();
    // The scan stops at the File menu when the next action is not already this menu's, then moves
    // this menu's action before that next one; if File is last or Library already follows it,
    // nothing moves.
    const QList<QAction*> menus = bar->actions();
    for (int i = 0; i + 1 < menus.size(); ++i) {
        QMenu* m = menus[i]->menu();
        if (m && m->objectName() == "M_File" && menus[i + 1] != menu->menuAction()) {
            bar->removeAction(menu->menuAction());
            bar->insertMenu(menus[i + 1], menu);
            break;
        }
    }
    // Adds one named, numbered item whose trigger calls the given member of this menu.
    const auto item = [&](const char* name, const char* caption, int number,
                          void (LibraryMenu::*show)()) {
        QAction* a = menu->addAction(QString::fromUtf8(caption));
        a->setObjectName(name);
        widgets::SetTag(a, number);
        connect(a, &QAction::triggered, this, show);
    };
    item("M_LibSelector", "Library Selector", 3965, &LibraryMenu::ShowSelector);
    item("M_LibViewer", "Library Viewer", 99832, &LibraryMenu::ShowViewer);
    item("M_LibCompiler", "Library Compiler", 3963, &LibraryMenu::ShowCompiler);
}

std::string LibraryMenu::libraryFolder() const {
    return ExistingFolder(frame_.values().libDir, frame_.values().profileFile);
}

void LibraryMenu::ShowSelector() {
    // beforeShow, when set, learns which dialog opens: 1 the selector, 2 the viewer, 3 the
    // compiler.
    if (beforeShow) beforeShow(1);
    // The model lives on this stack frame and the dialog keeps a reference to it; when Open fails,
    // no dialog is shown.
    LibrarySelector selector(*engine_, frame_.messages(), libraryFolder());
    if (!selector.Open()) return;
    auto* dialog = new LibrarySelectorDialog(selector, &frame_);
    dialog->onHelp = [this] { frame_.ShowCurrentHelp(); };
    frame_.ShowModalDialog(dialog);
    // The selector is closed after the dialog returns and before librariesChanged is asked.
    selector.Close();
    // The new set applies once the board is loaded again.
    if (selector.librariesChanged()) frame_.ReloadBoard(kReloadFailedError);
}

void LibraryMenu::ShowViewer() {
    if (beforeShow) beforeShow(2);
    // Without a fahrenheit callback the viewer is told false.
    LibraryViewer viewer(*engine_, libraryFolder(), fahrenheit_ && fahrenheit_());
    auto* dialog = new LibraryViewerDialog(viewer, &frame_);
    dialog->onHelp = [this] { frame_.ShowCurrentHelp(); };
    frame_.ShowModalDialog(dialog);
}

void LibraryMenu::ShowCompiler() {
    if (beforeShow) beforeShow(3);
    // The compiler gets the library folder and, as a second folder, the job directory resolved the
    // same way from the start-up values.
    LibraryCompiler compiler(*engine_, frame_.messages(), libraryFolder(),
                             ExistingFolder(frame_.values().jobDir, frame_.values().profileFile));
    // The compiler's beeps sound through the frame.
    compiler.onBeep = [this] { frame_.Beep(); };
    auto* dialog = new LibraryCompilerDialog(compiler, &frame_);
    dialog->onHelp = [this] { frame_.ShowCurrentHelp(); };
    frame_.ShowModalDialog(dialog);
}

}  // namespace qor::thermal
