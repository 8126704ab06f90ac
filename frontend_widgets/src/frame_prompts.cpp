/*
 * Routes the frame's prompts to shared dialogs and asks yes/no questions as a popup menu at a
 * given point.
 */
#include "qor/widgets/frame_prompts.h"

#include <QAction>
#include <QMenu>

#include "qor/frontend/localization.h"
#include "qor/widgets/main_frame.h"
#include "qor/widgets/shared_dialogs.h"

namespace qor::widgets {

bool FramePrompts::ActiveLayers(MainFrame& frame, frontend::LayerTable& layers) {
    return ShowActiveLayers(frame, layers);
}

std::string FramePrompts::InputLine(MainFrame& frame, const std::string& prompt,
                                    const std::string& secondPrompt,
                                    const std::string& defaultText) {
    return widgets::InputLine(frame, prompt, secondPrompt, defaultText);
}

bool FramePrompts::YesNoPopup(MainFrame& frame, const std::string& question, QPoint at) {
    QMenu popup(&frame);
    popup.setObjectName("M_YesNo");
    // The question is a disabled first entry, so it reads as a title but cannot be chosen.
    QAction* title = popup.addAction(QString::fromStdString(question));
    title->setEnabled(false);
    popup.addSeparator();
    QAction* yes = popup.addAction(QString::fromStdString(frontend::LocalText("Yes", 991426)));
    yes->setObjectName("M_Yes");
    QAction* no = popup.addAction(QString::fromStdString(frontend::LocalText("No", 99938)));
    no->setObjectName("M_No");
    // Only choosing Yes returns true; No or dismissing the popup returns false.
    return popup.exec(at) == yes;
}

}  // namespace qor::widgets
