/*
 * A main window that opens designs, starts analyzer components from shared libraries, and passes
 * text commands between the user and them. The kAnalyzers table names each analyzer's key,
 * library, class and menu title. StartAnalyzer loads the library once per key through
 * FrontEndLibrary, creates the component, keeps it in running_, routes its notifications to
 * notified, and marks it running in the kernel's string store. SendCommand sends typed text to one
 * or all running components. A SHUTDOWN notification later leads to release, which drops the
 * component and clears its mark. OpenDesign is refused while any analyzer runs, and the help
 * callback set in the constructor is cleared first in the destructor.
 */
#include "host_window.h"

#include <dlfcn.h>

#include <QAction>
#include <QDesktopServices>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>

#include "qor/importers/kicad.h"
#include "qor/kernel/help.h"
#include "qor/kernel/kernel.h"

namespace qor::host {

namespace {

// Ties an analyzer key to the shared library, the class name passed to its create function, and
// the menu text.
struct AnalyzerEntry {
    const char* key;
    const char* library;
    const char* className;
    const char* title;
};

constexpr AnalyzerEntry kAnalyzers[] = {
    {"QORTHERM", "libQortherm.so", "clsQortherm", "&Thermal Analyzer"},
    {"QOREMA", "libQorema.so", "clsQorema", "&Electromagnetic Analyzer"},
};

const AnalyzerEntry* FindAnalyzer(const std::string& key) {
    for (const AnalyzerEntry& a : kAnalyzers)
        if (key == a.key) return &a;
    return nullptr;
}

// Builds the name of the per-analyzer running flag, for example "QORTHERM" gives "QORTHERMMW_".
std::string RunningFlagKey(const std::string& key) {
    return key + "MW_";
}

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

bool FrontEndLibrary::Load(const std::string& path, std::string& why) {
    // Once a create function has been found, later calls return at once, so the library is opened
    // only once per FrontEndLibrary.
    if (create_) return true;
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        why = dlerror();
        return false;
    }
    // RTLD_LOCAL keeps the library's symbols out of the global namespace, so the create function
    // is reached only through this lookup.
    create_ = reinterpret_cast<frontend::CreateObjectFunction>(
        dlsym(library, frontend::kCreateObjectSymbol));
    if (!create_) {
        why = path + " publishes no classes";
        return false;
    }
    return true;
}

std::unique_ptr<frontend::HostComponent> FrontEndLibrary::Create(
    const std::string& className) const {
    if (!create_) return nullptr;
    // The component is owned through unique_ptr from here on.
    return std::unique_ptr<frontend::HostComponent>(create_(className.c_str()));
}

HostWindow::HostWindow(HostSettings settings, QWidget* parent)
    : QMainWindow(parent), settings_(std::move(settings)) {
    setObjectName("QOR32HOST");
    setWindowTitle("Qor32 Host");
    E_SetString("IniFile", settings_.profileFile.c_str());
    std::string all;
    // Publishes all analyzer keys as one comma-separated string, "QORTHERM,QOREMA".
    for (const AnalyzerEntry& a : kAnalyzers) all += (all.empty() ? "" : ",") + std::string(a.key);
    E_SetString("AllAps", all.c_str());

    QMenu* file = menuBar()->addMenu("&File");
    file->addAction("&Open Design...", this, [this] {
        const QString path =
            QFileDialog::getOpenFileName(this, "Open Design", {}, "Designs (*.qdb)");
        if (path.isEmpty()) return;
        std::string why;
        if (!OpenDesign(path.toStdString(), why)) QMessageBox::warning(this, windowTitle(), q(why));
    });
    file->addAction("&Import KiCad Board...", this, [this] {
        const QString board =
            QFileDialog::getOpenFileName(this, "Import KiCad Board", {}, "Boards (*.kicad_pcb)");
        if (board.isEmpty()) return;
        // The imported design is written next to the board with a .qdb extension, so
        // "/x/b.kicad_pcb" becomes "/x/b.qdb".
        const std::string design =
            std::filesystem::path(board.toStdString()).replace_extension(".qdb").string();
        kicad::ImportReport report;
        std::string why;
        // The design is opened only if the import succeeded, and why holds the message of
        // whichever step failed.
        if (!kicad::importBoardFile(board.toStdString(), design, report, why) ||
            !OpenDesign(design, why))
            QMessageBox::warning(this, windowTitle(), q(why));
    });
    file->addSeparator();
    file->addAction("E&xit", this, &QWidget::close);
    QMenu* analyzers = menuBar()->addMenu("&Analyzers");
    for (const AnalyzerEntry& a : kAnalyzers) {
        QAction* action = analyzers->addAction(a.title);
        // Object names take the form "M_<key>", for example "M_QOREMA", so each analyzer's menu
        // entry can be found by key.
        action->setObjectName(QString("M_%1").arg(a.key));
        connect(action, &QAction::triggered, this,
                [this, key = std::string(a.key)] { StartAnalyzer(key); });
    }
    QMenu* helpMenu = menuBar()->addMenu("&Help");
    QAction* contextHelp = helpMenu->addAction("&Context Help");
    contextHelp->setObjectName("M_ContextHelp");
    contextHelp->setCheckable(true);
    // Slot 0 of the help system table follows the checkbox as 1 or 0.
    connect(contextHelp, &QAction::toggled, this,
            [](bool on) { E_SysTable(K_SYSTABLE_HELP)[0] = on ? 1 : 0; });

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->addWidget(new QLabel("Notifications (Aname | sCommand):", central));
    log_ = new QListWidget(central);
    log_->setObjectName("NotifyLog");
    column->addWidget(log_, 1);
    auto* row = new QHBoxLayout;
    command_ = new QLineEdit(central);
    command_->setObjectName("CommandBox");
    // The placeholder shows the three accepted forms: a plain command for all analyzers,
    // "KEY:command" for one analyzer, and "F_Short=" or "F_FrmCmd=" to set hidden text.
    command_->setPlaceholderText("All,RD  |  QOREMA:All,MX  |  F_Short=+1");
    auto* send = new QPushButton("Send", central);
    send->setObjectName("SendButton");
    const auto sendNow = [this] {
        SendCommand(command_->text().toStdString());
        command_->clear();
    };
    connect(send, &QPushButton::clicked, this, sendNow);
    connect(command_, &QLineEdit::returnPressed, this, sendNow);
    row->addWidget(command_, 1);
    row->addWidget(send);
    column->addLayout(row);
    setCentralWidget(central);
    resize(560, 320);

    // The help browser has no parent, so it is a separate top-level window and the destructor
    // deletes it itself.
    help_ = new QTextBrowser;
    help_->setObjectName("HelpWindow");
    help_->setWindowTitle("Qor32 Help");
    help_->resize(400, 300);
    // The callback captures this, which is why the destructor clears it before anything else is
    // torn down.
    kernel::setHelpDisplay(
        [this](int32_t, const std::string& f, int32_t topic) { showHelp(f, topic); });
}

HostWindow::~HostWindow() {
    kernel::setHelpDisplay({});
    while (!running_.empty()) release(running_.begin()->first);
    delete help_;
}

bool HostWindow::OpenDesign(const std::string& path, std::string& why) {
    // The design cannot change underneath running analyzers, so every analyzer must be closed
    // first.
    if (!running_.empty()) {
        why = "Close the analyzers before opening another design.";
        return false;
    }
    DB_CloseDesign();
    if (DB_OpenDesign(path.c_str()) != 1) {
        why = "Can't open " + path + ": " + DB_LastError();
        return false;
    }
    setWindowTitle(q("Qor32 Host - " + std::filesystem::path(path).filename().string()));
    return true;
}

bool HostWindow::StartAnalyzer(const std::string& key) {
    const AnalyzerEntry* entry = FindAnalyzer(key);
    // An unknown key or an analyzer that is already running is refused without a message.
    if (!entry || running_.count(key)) return false;
    std::string why;
    // operator[] creates the FrontEndLibrary on first use and keeps it, so a later start reuses
    // the loaded library.
    FrontEndLibrary& library = libraries_[key];
    if (!library.Load(settings_.libraryDir + "/" + entry->library, why)) {
        QMessageBox::warning(this, windowTitle(), q(why));
        return false;
    }
    std::unique_ptr<frontend::HostComponent> object = library.Create(entry->className);
    if (!object) return false;
    frontend::HostComponent* component = object.get();
    // The component is stored before its callbacks are set and before Load runs, so a notification
    // raised during Load already finds it in running_.
    running_[key] = std::move(object);
    component->SetNotifyClass([this, key](const std::string& aname, const std::string& command) {
        notified(key, aname, command);
    });
    component->SetSeverPath(settings_.serverPath);
    // The running flag is set before Load, and Load's result is returned as is while the component
    // stays in running_.
    E_SetString(RunningFlagKey(key).c_str(), "1");
    return component->Load(0);
}

frontend::HostComponent* HostWindow::analyzer(const std::string& key) const {
    const auto it = running_.find(key);
    return it == running_.end() ? nullptr : it->second.get();
}

void HostWindow::SendCommand(const std::string& text) {
    std::string command = text;
    std::string key;
    // Only a prefix that names a known analyzer selects a target. "QOREMA:All,MX" sends "All,MX"
    // to QOREMA alone, while text such as "All:x" goes to every analyzer unchanged.
    if (const auto colon = command.find(':');
        colon != std::string::npos && FindAnalyzer(command.substr(0, colon))) {
        key = command.substr(0, colon);
        command = command.substr(colon + 1);
    }
    for (const auto& [k, component] : running_) {
        if (!key.empty() && k != key) continue;
        // "F_Short=+1" sets the hidden text "F_Short" to "+1" instead of sending a notification.
        for (const char* box : {"F_Short", "F_FrmCmd"}) {
            const std::string prefix = std::string(box) + "=";
            // rfind with position 0 only matches at the start, so this is a starts-with test.
            if (command.rfind(prefix, 0) == 0) {
                component->SetHiddenText(box, command.substr(prefix.size()));
                // The jump skips NotifyMe, so a hidden-text command is not also sent as a
                // notification.
                goto next;
            }
        }
        component->NotifyMe("", command);
    next:;
    }
}

void HostWindow::notified(const std::string& key, const std::string& aname,
                          const std::string& command) {
    log_->addItem(q(aname + " | " + command));
    log_->scrollToBottom();
    // Any command beginning with SHELL opens aname as a local file with the desktop's handler.
    if (command.rfind("SHELL", 0) == 0) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(q(aname)));
    } else if (command == "SHUTDOWN") {
        // Released once the analyzer's call has returned.
        QTimer::singleShot(0, this, [this, key] { release(key); });
    }
}

void HostWindow::release(const std::string& key) {
    const auto it = running_.find(key);
    if (it == running_.end()) return;
    // The entry is removed and the flag cleared before the component is destroyed, so the
    // component is already unlisted and unflagged while it is torn down.
    std::unique_ptr<frontend::HostComponent> object = std::move(it->second);
    running_.erase(it);
    E_SetString(RunningFlagKey(key).c_str(), "");
    object.reset();
}

void HostWindow::showHelp(const std::string& file, int topic) {
    // Only the file name and topic number are shown; the help file itself is not read.
    help_->setPlainText(q("Help file: " + file + "\nTopic: " + std::to_string(topic)));
    help_->show();
    help_->raise();
}

}  // namespace qor::host
