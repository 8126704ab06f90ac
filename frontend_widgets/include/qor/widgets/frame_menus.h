// The menu bar of a main window: File (the printing items, the analyzer's own, "E&xit"), the
// hidden Edit menu of the editing menus, Preferences, the analyzer's menus, View and Unit (the
// view controller's) and Help; and the menus and their items found by name, for the front ends.
#pragma once

#include <QObject>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;

namespace qor::widgets {

class MainFrame;

class FrameMenus : public QObject {
    Q_OBJECT
  public:
    // Builds the menus on the window's menu bar; addViewMenus adds the view's items to
    // Preferences and the View and Unit menus, before Help.
    FrameMenus(MainFrame& frame, const std::function<void(QMenu* preferences)>& addViewMenus);

    QMenu* fileMenu() const { return fileMenu_; }
    QMenu* editMenu() const { return editMenu_; }
    QAction* toolbarItem() const { return toolbarAction_; }
    QAction* settingsPanelItem() const { return settingsPanelAction_; }
    // Whether the Edit menu's item of an editing menu is enabled; false for an unknown menu.
    bool EditMenuEnabled(int menu) const;
    // The caption of an editing menu's item ("" for an unknown menu).
    std::string EditMenuCaption(int menu) const;

    QMenu* Menu(const std::string& titleOrName, bool create);
    QAction* MenuItem(const std::string& name) const;

  private:
    MainFrame& frame_;
    QMenuBar* bar_;
    QMenu* fileMenu_ = nullptr;
    QMenu* editMenu_ = nullptr;
    QMenu* helpMenu_ = nullptr;
    std::vector<QAction*> editActions_;
    QAction* toolbarAction_ = nullptr;
    QAction* settingsPanelAction_ = nullptr;
};

}  // namespace qor::widgets
