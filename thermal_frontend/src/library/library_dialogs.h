// The windows of the thermal library tools over their plain classes: the selector (THMLSEL), the
// viewer (THMLVIEW) and the compiler (THMLCOMP), and the Library menu of the thermal window that
// shows them modally and loads the board again after the selector has saved a new set.
#pragma once

#include <QObject>
#include <functional>
#include <memory>

#include "library_engine.h"
#include "library_tools.h"
#include "qor/widgets/shared_dialogs.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace qor::widgets {
class MainFrame;
}

namespace qor::thermal {

class LibrarySelectorDialog : public widgets::AnalyzerDialog {
    Q_OBJECT
  public:
    // The selector has been opened (its set begun).
    explicit LibrarySelectorDialog(LibrarySelector& selector, QWidget* parent = nullptr);

  private:
    void refresh();

    LibrarySelector& selector_;
    QListWidget* files_ = nullptr;
    QListWidget* selected_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* accept_ = nullptr;
};

class LibraryViewerDialog : public widgets::AnalyzerDialog {
    Q_OBJECT
  public:
    explicit LibraryViewerDialog(LibraryViewer& viewer, QWidget* parent = nullptr);

  private:
    void showDetails();

    LibraryViewer& viewer_;
    QListWidget* files_ = nullptr;
    QListWidget* parts_ = nullptr;
    QLabel* package_ = nullptr;
    QLabel* minimalPower_ = nullptr;
    QLabel* maximalPower_ = nullptr;
    QLabel* junctionCase_ = nullptr;
    QLabel* caseAir_ = nullptr;
};

class LibraryCompilerDialog : public widgets::AnalyzerDialog {
    Q_OBJECT
  public:
    explicit LibraryCompilerDialog(LibraryCompiler& compiler, QWidget* parent = nullptr);

  private:
    void fillLists();
    void refresh();

    LibraryCompiler& compiler_;
    QListWidget* folders_ = nullptr;
    QListWidget* files_ = nullptr;
    QLabel* path_ = nullptr;
    QLabel* messageLine_ = nullptr;
    QPushButton* compile_ = nullptr;
};

// The Library menu of a thermal window, after File: "Library Selector", "Library Viewer" and
// "Library Compiler" (items M_LibSelector, M_LibViewer, M_LibCompiler).
class LibraryMenu : public QObject {
    Q_OBJECT
  public:
    // engine: the library calls; fahrenheit: whether the window shows degrees Fahrenheit. The
    // menu belongs to the window.
    LibraryMenu(widgets::MainFrame& frame, std::unique_ptr<LibraryEngine> engine,
                std::function<bool()> fahrenheit);

    void ShowSelector();
    void ShowViewer();
    void ShowCompiler();
    // Told the item (1 selector, 2 viewer, 3 compiler) before its window shows.
    std::function<void(int item)> beforeShow;

    // The error table's code of a board that did not load again after a library change.
    static constexpr int kReloadFailedError = 4000;

  private:
    std::string libraryFolder() const;

    widgets::MainFrame& frame_;
    std::unique_ptr<LibraryEngine> engine_;
    std::function<bool()> fahrenheit_;
};

}  // namespace qor::thermal
