// The two tool panels down the left side of a main window: the tools of the current editing menu
// (F_FSIPan, buttons F_FSI(0) to F_FSI(10), with the "Busy" sign under them) and the sub-tools of
// the current tool (F_OSTPan, F_OST(0) to F_OST(10)). The buttons' pictures are cells of the two
// picture strips (P_FSI, P_OST). The panels show a frontend::ToolPanelState and tell which button
// was pressed or is under the pointer.
#pragma once

#include <QWidget>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "qor/frontend/tool_menus.h"

class QLabel;
class QToolButton;

namespace qor::widgets {

class ToolPanels : public QObject {
    Q_OBJECT
  public:
    static constexpr int kButtons = 11;

    // Builds both panels as children of parent with the strips' captions (a few characters per
    // cell).
    ToolPanels(const std::vector<std::string>& toolPictures,
               const std::vector<std::string>& subToolPictures, QWidget* parent);

    QWidget* toolPanel() const { return toolPanel_; }
    QWidget* subToolPanel() const { return subToolPanel_; }
    QToolButton* subTool(int i) const { return subTools_.at(static_cast<size_t>(i)); }
    void SetVisible(bool on);
    void SetBusy(bool busy);

    // Shows the current menu's tools; available(menu, tool) says whether a tool's action exists
    // (a tool without one is shown disabled).
    void ShowTools(frontend::ToolPanelState& state,
                   const std::function<bool(int menu, int tool)>& available);
    // Shows the sub-tools of the current tool.
    void ShowSubTools(frontend::ToolPanelState& state);

  signals:
    void toolPressed(int tool);
    void subToolPressed(int subTool, bool pressed);
    // The pointer entered a tool, a sub-tool, or the panels' background.
    void toolHovered(int tool);
    void subToolHovered(int subTool);
    void backgroundHovered();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget* makePanel(const char* name, const char* button,
                       std::array<QToolButton*, kButtons>& buttons, QWidget* parent);

    QLabel* toolStrip_ = nullptr;
    QLabel* subToolStrip_ = nullptr;
    QWidget* toolPanel_ = nullptr;
    QWidget* subToolPanel_ = nullptr;
    QLabel* busy_ = nullptr;
    std::array<QToolButton*, kButtons> tools_{};
    std::array<QToolButton*, kButtons> subTools_{};
};

}  // namespace qor::widgets
