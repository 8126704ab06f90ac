/*
 * Adds printing and clipboard items to the main frame's File menu and carries them out. Items go
 * before the menu's first existing action, and each one shows a context help topic before acting.
 * Printing reads the board extent, widens it by the frames of the symbols and labels now shown,
 * and passes that area and a drawing callback to the frame's Printing object, with progress
 * messages on the frame's message line.
 */
#include "qor/widgets/file_menu.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPrinter>

#include "qor/frontend/print_pages.h"
#include "qor/widgets/board_view.h"
#include "qor/widgets/main_frame.h"
#include "qor/widgets/printing.h"

namespace qor::widgets {

namespace {

// The display state of the isotherms (EM: isolines), the one that shows the temporary labels.
constexpr int kIsothermDisplay = 4;

// An item put before another (the printing items go before the analyzer's and "E&xit").
QAction* FileItem(QMenu* menu, QAction* before, const char* name, const char* text, int number) {
    auto* a = new QAction(QString::fromUtf8(text), menu);
    a->setObjectName(name);
    SetTag(a, number);
    menu->insertAction(before, a);
    return a;
}

}  // namespace

FileMenu::FileMenu(MainFrame& frame) : frame_(frame) {
    buildItems(frame.fileMenu());
}

void FileMenu::buildItems(QMenu* menu) {
    // The kernel's print-scale set-up shows its dialog over Qt.
    InstallPrintScaleDialog();
    // The help topics of the items: the EM window's (1, 4), (1, 5), (1, 6); the thermal window
    // sets (1, 1) for the clipboard copy only.
    const bool em = frame_.analyzer() == frontend::Analyzer::Em;
    // value(0) gives nullptr for an empty menu, and insertAction then appends, so the items still
    // appear.
    QAction* before = menu->actions().value(0);
    const auto topic = [this](int item) {
        // Item 0 shows no help, so the thermal window shows a topic only for the clipboard copy.
        if (frame_.help_ && item) frame_.help_->ShowContextHelp(1, item, 0, 0);
    };
    QAction* setup = FileItem(menu, before, "M_PrinterSetup", "Printer &Setup", 3983);
    QObject::connect(setup, &QAction::triggered, &frame_, [this, topic, em] {
        topic(em ? 4 : 0);
        PrinterSetup();
    });
    QAction* print = FileItem(menu, before, "M_Print", "&Print", 9965);
    // Rechecked each time the menu opens, so Print is enabled only while printers are present.
    print->setEnabled(false);
    QObject::connect(menu, &QMenu::aboutToShow, &frame_,
                     [print] { print->setEnabled(MainFrame::PrintersPresent()); });
    QObject::connect(print, &QAction::triggered, &frame_, [this, topic, em] {
        topic(em ? 5 : 0);
        // Each print uses a fresh high-resolution printer; copies and orientation come from
        // Printing.
        QPrinter printer(QPrinter::HighResolution);
        PrintPicture(printer);
    });
    QAction* copy = FileItem(menu, before, "M_CopyScreen", "Copy Screen to Clipboard", 99492);
    copy->setShortcut(QKeySequence("Ctrl+C"));
    copy->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(copy, &QAction::triggered, &frame_, [this, topic, em] {
        topic(em ? 6 : 1);
        CopyScreen();
    });
}

bool FileMenu::PrinterSetup() {
    return frame_.printing().Setup(&frame_);
}

std::vector<KRect> FileMenu::ShownFrames() const {
    std::vector<KRect> frames;
    const auto addItems = [&frames](int32_t array, int32_t mask) {
        const int32_t count = OA_GetCount(array);
        // Positions are 1-based. With a mask, position jumps to the next matching item found from
        // there, and 0 ends the scan.
        for (int32_t position = 1; position <= count; ++position) {
            if (mask) {
                position = OA_SearchMask(array, position, mask);
                if (!position) break;
            }
            KRect r{};
            if (I_FrameItem(array, position, &r)) frames.push_back(r);
        }
    };
    const frontend::ViewState& state = frame_.view()->state();
    const AuxiliarySymbols& symbols = frame_.view()->symbols();
    if (state.notes && symbols.notes) addItems(S_SymbolItemArray(symbols.notes), 0);
    if (state.copper && symbols.copper) addItems(S_SymbolItemArray(symbols.copper), 0);
    if (state.dimensions && symbols.dimensions) addItems(S_SymbolItemArray(symbols.dimensions), 0);
    // Temporary labels count only in the isotherm display, filtered by the analyzer's label mask.
    if (state.displayState == kIsothermDisplay)
        addItems(DB_LayoutTextArray(), frame_.analyzer() == frontend::Analyzer::Em
                                           ? K_MASK_EM_LABEL
                                           : K_MASK_THERMAL_LABEL);
    return frames;
}

void FileMenu::DrawPrintedPicture() {
    frame_.view()->DrawPicture(true);
}

QImage FileMenu::ScreenPicture() {
    frame_.view()->Repaint();
    return frame_.view()->picture();
}

int FileMenu::PrintPicture(QPrinter& printer) {
    BoardView& view = *frame_.view();
    // Nothing loaded or an unreadable extent prints nothing and returns 0 pages.
    if (!frame_.isLoaded() || !view.ReadBoardExtent()) return 0;
    const frontend::BoardExtent& e = view.boardExtent();
    const KRect board{e.left, e.bottom, e.right, e.top};
    const KRect area = frontend::PrintArea(board, source_->ShownFrames());
    Printing& printing = frame_.printing();
    printing.message = [this](const std::string& text) {
        frame_.ShowMessageLine(text);
        // repaint draws the message at once instead of waiting for the event loop, so progress
        // shows during the page loop.
        frame_.messageLine_->repaint();
    };
    const int pages = printing.Print(
        printer, area, [this] { source_->DrawPrintedPicture(); }, &frame_);
    // Printed, cancelled or failed: the window is idle again.
    frame_.ShowMessageLine(frame_.toolPanels().PromptLine());
    return pages;
}

bool FileMenu::CopyScreen() {
    return CopyPictureToClipboard(source_->ScreenPicture());
}

}  // namespace qor::widgets
