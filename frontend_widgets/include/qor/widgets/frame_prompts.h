// The questions a main window puts to the user through the shared dialogs: the active layers and
// the one-line input box. A window asks through this interface so that a test (or a scripted
// run) can give the answers instead.
#pragma once

#include <QPoint>
#include <string>

#include "qor/frontend/layer_table.h"

namespace qor::widgets {

class MainFrame;

class FramePrompts {
  public:
    virtual ~FramePrompts() = default;
    // The active-layers dialog over the view's layer table: false when cancelled.
    virtual bool ActiveLayers(MainFrame& frame, frontend::LayerTable& layers);
    // The input box (prompt, second prompt line, default text): the answer, "" when cancelled.
    virtual std::string InputLine(MainFrame& frame, const std::string& prompt,
                                  const std::string& secondPrompt, const std::string& defaultText);
    // A pop-up menu at a screen point with the question and the items "Yes" [991426] and "No"
    // [99938]: true for "Yes"; false for "No" or when it is closed without a choice.
    virtual bool YesNoPopup(MainFrame& frame, const std::string& question, QPoint at);
};

}  // namespace qor::widgets
