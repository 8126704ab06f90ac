/*
 * Reads a placed component from the kernel into a ComponentInfo record and turns that record into
 * localised text lines. ReadComponentInfo copies the name, position, angle, side and lock flag,
 * then the part and package names from the device and symbol, and for a positive pad the pin name
 * and the net that NetOfPin finds. NetOfPin scans every node of every net, so its cost grows with
 * the size of the design. ComponentInfoLines always gives four lines, adds a pad line when a pad
 * is set, and adds a gate list only when gates is non-empty.
 */
#include "qor/frontend/component_info.h"

#include "qor/frontend/localization.h"
#include "qor/frontend/pin_name.h"
#include "qor/frontend/text_utils.h"
#include "qor/kernel/kernel.h"

namespace qor::frontend {

// Returns 0 when either id is 0 or when no node of any net names this component and pin; otherwise
// returns the first matching net in map order.
int32_t NetOfPin(int32_t component, int32_t pin) {
    if (component == 0 || pin == 0) return 0;
    const int32_t nets = DB_NetMap();
    int32_t netCursor = OM_GetFirst(nets);
    // Each loop runs until OM_SearchMask yields 0, and the call moves the cursor forward.
    while (const int32_t net = OM_SearchMask(nets, &netCursor, 0, 0)) {
        const int32_t nodes = N_NodeMap(net);
        int32_t nodeCursor = OM_GetFirst(nodes);
        while (const int32_t node = OM_SearchMask(nodes, &nodeCursor, 0, 0)) {
            KNodeRecord record{};
            // A node that cannot be read is skipped, and the search goes on.
            if (N_ReadNode(node, &record) && record.component == component && record.pin == pin)
                return net;
        }
    }
    return 0;
}

std::optional<ComponentInfo> ReadComponentInfo(int32_t component, int32_t pad) {
    KComponentRecord c{};
    // Only a status of exactly 1 counts as success; any other status gives no info at all.
    if (L_ReadComponent(component, &c) != 1) return std::nullopt;
    ComponentInfo info;
    info.name = HostText(c.name);
    info.x = c.x;
    info.y = c.y;
    info.angle = c.angle;
    info.solderSide = (c.flags & K_COMPONENT_MIRRORED) != 0;
    info.locked = (c.flags & K_COMPONENT_LOCKED) != 0;
    KDeviceRecord device{};
    // A device id of 0 or an unreadable device leaves the part name empty.
    if (c.device != 0 && D_ReadDevice(c.device, &device)) {
        info.partName = HostText(device.name);
        info.packageName = HostText(device.package);
    }
    // The package placed is the component's own symbol; the device's package name stands in
    // when the symbol cannot be read.
    KSymbolRecord symbol{};
    if (S_ReadSymbol(c.symbol, &symbol)) info.packageName = HostText(symbol.name);
    // A pad of 0 or less leaves the pad, pin name and net name at their defaults.
    if (pad > 0) {
        info.pad = pad;
        info.pinName = PinName(component, pad);
        // netName stays empty when the pin is on no net, which drops the " in Net: " suffix in
        // ComponentInfoLines.
        if (const int32_t net = NetOfPin(component, pad))
            info.netName = HostText(O_GetName(N_Net(net)));
    }
    return info;
}

std::vector<std::string> ComponentInfoLines(const ComponentInfo& info, int unitIndex) {
    std::vector<std::string> lines;
    lines.push_back(LocalText("Comp: ", 99454) + info.name);
    lines.push_back(LocalText("Part/Package: ", 99545) + info.partName + " / " + info.packageName);
    lines.push_back(LocalText("Position:", 991062) + " x:" + LengthText(info.x, unitIndex) +
                    " y:" + LengthText(info.y, unitIndex) + LocalText(" rot:", 991112) +
                    AngleText(info.angle));
    // For example, a component that is mirrored and locked gives "Solder Side / Status: Locked".
    lines.push_back((info.solderSide ? LocalText("Solder Side / ", 991237)
                                     : LocalText("Component Side / ", 99470)) +
                    (info.locked ? LocalText("Status: Locked", 991258)
                                 : LocalText("Status: Unlocked", 991259)));
    if (info.pad > 0) {
        std::string line = LocalText("Pad no. :", 99999) + info.pinName;
        if (!info.netName.empty()) line += LocalText(" in Net: ", 99767) + info.netName;
        lines.push_back(line);
    }
    if (!info.gates.empty()) {
        lines.push_back(LocalText("Gates :", 99718) + std::to_string(info.gates.size()) +
                        LocalText(" In schematics:", 99769));
        // Gates are numbered from 1, so two gates give " 1.<first>" and " 2.<second>".
        for (size_t g = 0; g < info.gates.size(); ++g)
            lines.push_back(" " + std::to_string(g + 1) + "." + info.gates[g]);
    }
    return lines;
}

}  // namespace qor::frontend
