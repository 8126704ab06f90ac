/*
 * Builds the main frame's menu bar from the frame description: File with Exit, a hidden Edit menu,
 * Preferences with toolbar and settings panel toggles plus caller-added view menus, disabled
 * pending items, and Help. Edit actions carry their menu number in their data, which
 * EditMenuEnabled and EditMenuCaption match on. Menu finds a bar menu by title or object name and,
 * when asked, creates one before Help.
 */
#include "qor/widgets/frame_menus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "qor/widgets/main_frame.h"

namespace qor::widgets {

namespace {

QAction* TaggedAction(QMenu* menu, const char* name, const char* text, int number) {
    QAction* a = menu->addAction(QString::fromUtf8(text));
    a->setObjectName(name);
    // A number of 0 leaves the action untagged.
    if (number) SetTag(a, number);
    return a;
}

}  // namespace

FrameMenus::FrameMenus(MainFrame& frame,
                       const std::function<void(QMenu* preferences)>& addViewMenus)
    : QObject(&frame), frame_(frame), bar_(frame.menuBar()) {
    setObjectName("FrameMenus");
    const FrameDescription& d = frame.description();
    fileMenu_ = bar_->addMenu(tr("&File"));
    fileMenu_->setObjectName("M_File");
    SetTag(fileMenu_, 99591);
    QAction* exit = TaggedAction(fileMenu_, "M_Exit", "E&xit", 99593);
    connect(exit, &QAction::triggered, &frame, [&frame] { frame.ShutDown(); });

    // The Edit menu stays hidden: its items are chosen through the tool shortcuts and F_Short.
    editMenu_ = new QMenu(tr("&Edit"), &frame);
    editMenu_->setObjectName("M_Edit");
    for (const auto& m : d.editMenus) {
        QAction* a = editMenu_->addAction(QString::fromStdString(m.caption));
        a->setObjectName(QString("M_FSI(%1)").arg(m.menu));
        if (m.number) SetTag(a, m.number);
        a->setData(m.menu);
        connect(a, &QAction::triggered, &frame, [&frame, n = m.menu] { frame.SelectEditMenu(n); });
        editActions_.push_back(a);
    }

    QMenu* prefs = bar_->addMenu(tr("&Preferences"));
    prefs->setObjectName("M_Preferences");
    toolbarAction_ = TaggedAction(prefs, "M_Toolbar", "Toolbar", 991324);
    toolbarAction_->setCheckable(true);
    toolbarAction_->setShortcut(QKeySequence("Ctrl+B"));
    settingsPanelAction_ = TaggedAction(prefs, "M_SetPanel", "Settings Panel", 991204);
    settingsPanelAction_->setCheckable(true);
    settingsPanelAction_->setShortcut(QKeySequence("Ctrl+U"));
    for (const auto& item : d.pendingItems) {
        // Matched against the exact title, ampersand included.
        if (item.menu == "&File") {  // the File menu's own items go before "E&xit"
            QAction* a =
                TaggedAction(fileMenu_, item.name.c_str(), item.caption.c_str(), item.number);
            fileMenu_->insertAction(exit, a);
            a->setEnabled(false);
            continue;
        }
        // Other menus are found by title or object name and created when missing; every pending
        // item starts disabled.
        TaggedAction(Menu(item.menu, true), item.name.c_str(), item.caption.c_str(), item.number)
            ->setEnabled(false);
    }
    addViewMenus(prefs);
    helpMenu_ = bar_->addMenu(QString::fromUtf8("&?Help"));
    helpMenu_->setObjectName("M_Help");
    SetTag(helpMenu_, 993);
    QAction* contents = TaggedAction(helpMenu_, "M_HelpContents", "&Contents", 0);
    connect(contents, &QAction::triggered, &frame, [&frame] { frame.ShowHelpContents(); });
}

bool FrameMenus::EditMenuEnabled(int menu) const {
    // The first action with that number decides; an unknown number counts as disabled.
    for (QAction* a : editActions_)
        if (a->data().toInt() == menu) return a->isEnabled();
    return false;
}

std::string FrameMenus::EditMenuCaption(int menu) const {
    for (QAction* a : editActions_)
        if (a->data().toInt() == menu) return a->text().toStdString();
    return {};
}

QMenu* FrameMenus::Menu(const std::string& titleOrName, bool create) {
    const QString wanted = QString::fromStdString(titleOrName);
    for (QAction* a : bar_->actions())
        if (QMenu* m = a->menu(); m && (m->title() == wanted || m->objectName() == wanted))
            return m;
    if (!create) return nullptr;
    auto* menu = new QMenu(wanted, &frame_);
    QString name = "M_" + wanted;
    // The object name is "M_" plus the title without ampersands, e.g. "&Setup" becomes "M_Setup".
    menu->setObjectName(name.remove('&'));
    // New menus go just before Help so Help stays last once it exists.
    if (helpMenu_)
        bar_->insertMenu(helpMenu_->menuAction(), menu);
    else
        bar_->addMenu(menu);
    return menu;
}

QAction* FrameMenus::MenuItem(const std::string& name) const {
    // Searches every child of the frame by object name, not only menu items; nullptr when none
    // matches.
    return frame_.findChild<QAction*>(QString::fromStdString(name));
}

}  // namespace qor::widgets
