#include "qor/widgets/frame_prompts.h"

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

}  // namespace qor::widgets
