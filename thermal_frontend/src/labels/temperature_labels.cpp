/*
 * Places, deletes and rewrites the thermal window's temperature labels in the kernel's layout-text
 * array. A label is a marker text, whose position is the probe point, and a value text, both
 * carrying the thermal label mask and one shared link. Click either deletes the label under the
 * pointer after a yes/no prompt or, on the board, hands the frame a new value text to move.
 * Relabel reads each marker's probe point again and replaces its value text in the new unit.
 */
#include "temperature_labels.h"

#include <QWidget>
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "qor/frontend/label_move.h"
#include "qor/frontend/localization.h"
#include "qor/frontend/text_utils.h"
#include "qor/kernel/kernel.h"
#include "qor/widgets/board_view.h"
#include "qor/widgets/frame_prompts.h"
#include "qor/widgets/main_frame.h"

namespace qor::thermal {

namespace {

// The point lies on the board rather than on a component (1) or outside (0).
constexpr int kOnBoard = 2;

// Rounds to whole design units and clamps to the view's limit, so no far-off point overflows
// int32_t: 12.5 becomes 13 (lround rounds halves away from zero), and anything past the limit
// becomes the limit.
int32_t designUnits(double v) {
    constexpr long kLimit = widgets::BoardView::kDesignLimitUnits;
    return static_cast<int32_t>(std::clamp(std::lround(v), -kLimit, kLimit));
}

// A null text never counts as a marker.
bool isMarker(const KItemRecord& r) {
    return r.kind == frontend::kTextItemKind && r.text &&
           std::string(r.text) == frontend::kLabelMarkerText;
}

}  // namespace

bool TemperatureLabels::Click(double x, double y, QPoint pixel, int unit) {
    const int32_t ux = designUnits(x), uy = designUnits(y);
    int32_t found = 0;
    // FindAt returns 0 when a labelled text lies within the pick aperture; such a click is only
    // ever about deleting, so answering No starts no new label.
    if (items_.FindAt(frontend::ItemCollection::LayoutTexts, 0, ux, uy, frame_.pickApertureUnits(),
                      K_MASK_THERMAL_LABEL, found) == 0) {
        frontend::LayoutItem item;
        if (items_.ReadLabel(frontend::ItemCollection::LayoutTexts, 0, found, item) != 0)
            return false;
        const std::string question = frontend::LocalText("Delete temp label text?", 3942);
        if (!frame_.prompts().YesNoPopup(frame_, question, frame_.view()->mapToGlobal(pixel)))
            return false;
        // Erasing by link removes every thermal-label text sharing the found item's link, the
        // marker and the value alike.
        items_.EraseTextsByLink(K_MASK_THERMAL_LABEL, item.link,
                                frame_.view()->state().monochrome(), true);
        frame_.view()->Invalidate();
        frame_.view()->Repaint();
        return true;
    }
    double celsius = 0;
    // A new label starts only on the board: a missing callback, a click on a component or outside
    // all return false.
    if (!temperatures_.atClick || temperatures_.atClick(ux, uy, celsius) != kOnBoard) return false;
    return frame_.StartLabelMove(x, y, frontend::TemperatureText(celsius, unit, kLabelDegreeSign));
}

void TemperatureLabels::Relabel(int unit) {
    const int32_t texts = DB_LayoutTextArray();
    if (texts == 0) return;
    // The probe point of each label is its marker's position; the value texts are the others.
    std::map<int32_t, std::pair<int32_t, int32_t>> probes;
    std::vector<frontend::LayoutItem> values;
    // Values are only collected here and rewritten in the second loop, so this mask search never
    // walks an array it has changed.
    for (int32_t at = OA_SearchMask(texts, 1, K_MASK_THERMAL_LABEL); at != 0;
         at = OA_SearchMask(texts, at + 1, K_MASK_THERMAL_LABEL)) {
        KItemRecord r{};
        if (I_ReadItem(texts, at, &r) != 1 || r.kind != frontend::kTextItemKind) continue;
        if (isMarker(r)) {
            probes[r.link] = {r.x, r.y};
            continue;
        }
        frontend::LayoutItem value;
        items_.ReadLabel(frontend::ItemCollection::LayoutTexts, 0, at, value);
        values.push_back(value);
    }
    for (frontend::LayoutItem value : values) {
        const auto probe = probes.find(value.link);
        double celsius = 0;
        // A label whose temperature cannot be read again keeps its text.
        if (probe == probes.end() || !temperatures_.cell ||
            !temperatures_.cell(probe->second.first, probe->second.second, celsius))
            continue;
        // Only the first non-marker text with this link, the old value, is deleted; the marker
        // stays as the probe point for later relabels.
        for (int32_t at = IA_SearchMaskLink(texts, 1, K_MASK_THERMAL_LABEL, value.link); at != 0;
             at = IA_SearchMaskLink(texts, at + 1, K_MASK_THERMAL_LABEL, value.link)) {
            KItemRecord r{};
            if (I_ReadItem(texts, at, &r) == 1 && r.kind == frontend::kTextItemKind &&
                !isMarker(r)) {
                OA_Delete(texts, at);
                break;
            }
        }
        // The copy keeps its position and link; only text and mask change. A failed creation is
        // reported as message 10 with the text, and the loop goes on.
        value.text = frontend::TemperatureText(celsius, unit, kLabelDegreeSign);
        value.mask = K_MASK_THERMAL_LABEL;
        int32_t position = 0;
        if (items_.CreateItem(frontend::ItemCollection::LayoutTexts, 0, value, position) != 0)
            frame_.messages().ReportError(10, value.text);
    }
    frame_.view()->Invalidate();
    frame_.view()->Repaint();
}

}  // namespace qor::thermal
