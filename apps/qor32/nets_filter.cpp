/*
 * Decides whether a net is a ground or a supply from its name alone, by matching its last path
 * segment against one case-insensitive pattern.
 */
#include "nets_filter.h"

#include <QRegularExpression>

namespace qor::cli {

bool isGroundOrSupplyNet(const std::string& fullName) {
    // Only the text after the last slash is tested, so "/power/+5V" is judged as "+5V"; a name
    // without any slash is tested whole.
    const size_t slash = fullName.rfind('/');
    const QString name =
        QString::fromStdString(slash == std::string::npos ? fullName : fullName.substr(slash + 1));
    // The pattern is built once, on the first call, and must match the whole segment.
    static const QRegularExpression kSupply(
        "^("
        "[ADPS]?GND[A-Z0-9_]*|GND_?[ADPS]|EARTH|CHASSIS|"                 // grounds
        "V(SS|CC|DD|EE)[A-Z0-9_]*|V(BUS|IN|BAT|SUPPLY|PP)[0-9_]*|V[+-]|"  // supplies by name
        "[+-]?[0-9]+(\\.[0-9]+)?V[0-9]*[A-Z0-9_]*|"  // +5V, -12V, 3V3, +3.3V, +5VA
        "[+-]V[A-Z0-9_]*"                            // +VCC, -VEE
        ")$",
        QRegularExpression::CaseInsensitiveOption);
    return kSupply.match(name).hasMatch();
}

}  // namespace qor::cli
