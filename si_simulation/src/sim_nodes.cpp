/*
 * Loads, saves and edits the simulation set-up of a net's nodes, kept per net in a design record.
 * The record holds SimNode structs as raw bytes, each PWL driver followed by its PwlStep structs.
 * Loading lists the net's pins and lays the stored entries over them, merging their steps into the
 * shared step store. Saving writes the same layout back from that store. Before a save, the driver
 * and receiver lists are copied back onto the net's nodes, and helper functions gather, remove and
 * merge steps by net and node.
 */
#include "qor/si/sim_nodes.h"

#include <cmath>
#include <cstring>

#include "qor/si/design_records.h"

namespace qor::si {

namespace {

constexpr size_t kNodeBytes = sizeof(SimNode);
constexpr size_t kStepBytes = sizeof(PwlStep);

bool finite(std::initializer_list<double> values) {
    for (const double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

// A stored node entry the set-up can take: a driver or receiver with a known function and
// finite values.
bool usableEntry(const SimNode& n) {
    if (n.Kind != kNodeDriver && n.Kind != kNodeReceiver) return false;
    if (n.Function < kFunctionNone || n.Function > kGroundSource) return false;
    // Any non-finite electrical or timing value makes the whole entry unusable, so it is dropped
    // rather than loaded.
    return finite({n.ROut, n.LOut, n.COut, n.RIn, n.LIn, n.CIn, n.VMin, n.VMax, n.Freq, n.TPhase,
                   n.TRise, n.THigh, n.TFall, n.TLow});
}

bool isPwlDriver(const SimNode& n) {
    return n.Kind == kNodeDriver && n.Function == kPwlSource;
}

// Reads stored records one after another, as the kernel's reads deliver them.
class RecordReader {
  public:
    explicit RecordReader(const std::string& bytes) : bytes_(bytes) {}
    // The next record of T; false (and the rest skipped) when fewer bytes remain.
    template <typename T>
    bool next(T& out) {
        // Comparing against the remaining size avoids overflowing at_ + sizeof(T); after a short
        // tail, every later call also fails.
        if (bytes_.size() - at_ < sizeof(T)) {
            at_ = bytes_.size();
            return false;
        }
        std::memcpy(&out, bytes_.data() + at_, sizeof(T));
        at_ += sizeof(T);
        return true;
    }
    bool atEnd() const { return at_ >= bytes_.size(); }

  private:
    // Only a reference is held, so the string must outlive the reader.
    const std::string& bytes_;
    size_t at_ = 0;
};

template <typename T>
void append(std::string& bytes, const T& record) {
    // Records are written as raw bytes, so the stored format follows the layout of SimNode and
    // PwlStep, and RecordReader copies them back the same way.
    const auto* p = reinterpret_cast<const char*>(&record);
    bytes.append(p, sizeof(T));
}

}  // namespace

const char* SourceFunctionName(int32_t function) {
    switch (function) {
        case kSquarePulse:
            return "Square Pulse";
        case kSinePulse:
            return "Sine Pulse";
        case kConstant:
            return "Constant";
        case kPwlSource:
            return "PWL Source";
        case kGroundSource:
            return "GND ";
        default:
            return "";
    }
}

SimStores& ProcessSimStores() {
    // One set of stores per process, created on first use.
    static SimStores stores;
    return stores;
}

std::string NetSetupRecordName(int32_t net) {
    return "!EMANDP" + HierarchyDigits() + std::to_string(net);
}

// target is appended to, not cleared; each node of the net with a component and a pin gets its own
// entry, which a matching stored entry then replaces.
int LoadNetSetup(int32_t net, std::vector<SimNode>& target, SimStores& stores) {
    const int32_t map = N_NodeMap(net);
    if (map) {
        int32_t cursor = OM_GetFirst(map);
        while (const int32_t node = OM_SearchMask(map, &cursor, 0, 0)) {
            KNodeRecord record{};
            if (N_ReadNode(node, &record) != 1 || record.component == 0 || record.pin == 0)
                continue;
            SimNode entry;
            entry.Net = net;
            entry.Node = node;
            entry.NodeData = record;
            target.push_back(entry);
        }
    }

    const std::optional<std::string> bytes = ReadDesignRecord(NetSetupRecordName(net));
    // Without a stored record the listed nodes keep their defaults and no flag is returned.
    if (!bytes) return 0;
    int flags = 0;
    RecordReader reader(*bytes);
    SimNode stored;
    while (reader.next(stored)) {
        stores.NodeSteps.clear();
        bool truncated = false;
        if (stored.Kind == kNodeDriver && stored.Function == kPwlSource && stored.Steps > 0) {
            // The count says how many steps follow; only those that are there are read.
            int32_t read = 0;
            PwlStep step;
            while (read < stored.Steps) {
                if (!reader.next(step)) {
                    truncated = true;
                    break;
                }
                ++read;
                // A step with a non-finite value still counts as read, so the records after it
                // stay aligned, but it is not kept.
                if (!finite({step.Time, step.Voltage, step.DisplayStart, step.DisplayEnd}))
                    continue;
                step.Net = stored.Net;
                step.Node = stored.Node;
                stores.NodeSteps.push_back(step);
            }
        }
        // The count becomes the number of steps actually kept, or 0 for anything other than a PWL
        // driver.
        stored.Steps = isPwlDriver(stored) ? static_cast<int32_t>(stores.NodeSteps.size()) : 0;
        if (usableEntry(stored)) {
            for (SimNode& node : target) {
                // A stored entry that matches no listed node is dropped, and its steps have
                // already been read past.
                if (node.Net != stored.Net || node.Node != stored.Node) continue;
                stored.NodeData = node.NodeData;  // the kernel's current position and pin win
                // Handles live only during a run.
                stored.SourceHandle = stored.InputHandle = 0;
                stored.DriverView = stored.ReceiverView = 0;
                node = stored;
                // Steps reach the process store only for an entry that was taken.
                if (isPwlDriver(stored) && !stores.NodeSteps.empty()) MergeSteps(stores);
                // Example: taking both a driver and a receiver returns kStoredDriverFound |
                // kStoredReceiverFound.
                flags |= stored.Kind == kNodeDriver ? kStoredDriverFound : kStoredReceiverFound;
                break;
            }
        }
        stores.NodeSteps.clear();
        // A truncated record ends the load after this entry, since nothing after it can be
        // aligned.
        if (truncated) break;
    }
    return flags;
}

bool SaveNetSetup(int32_t net, std::vector<SimNode>& source, SimStores& stores,
                  frontend::Messages& messages) {
    std::string bytes;
    // entry.Steps is also updated in the source list, so the count written matches the steps that
    // follow it, which is the layout LoadNetSetup reads.
    for (SimNode& entry : source) {
        if (entry.Kind == kNodeUnused) continue;
        std::vector<PwlStep> steps;
        if (isPwlDriver(entry)) {
            for (const PwlStep& s : stores.PwlStepStore)
                if (s.Net == entry.Net && s.Node == entry.Node) steps.push_back(s);
            entry.Steps = static_cast<int32_t>(steps.size());
        }
        append(bytes, entry);
        for (const PwlStep& s : steps) append(bytes, s);
    }
    const std::string name = NetSetupRecordName(net);
    if (ReplaceDesignRecord(name, bytes)) return true;
    // On failure the record name and the database's last error are reported.
    messages.ReportWriteError(name, DB_LastError());
    return false;
}

void WriteBackNodes(SimStores& stores) {
    // Nodes in neither list stay unused and are skipped by SaveNetSetup; matching is by node alone
    // onto the first hit, and a node in both lists ends up with the receiver's entry, which is
    // copied last.
    for (SimNode& n : stores.NetNodes) n.Kind = kNodeUnused;
    for (const std::vector<SimNode>* list : {&stores.Drivers, &stores.Receivers}) {
        for (const SimNode& entry : *list) {
            for (SimNode& n : stores.NetNodes) {
                if (n.Node != entry.Node) continue;
                n = entry;
                break;
            }
        }
    }
}

void GatherSteps(SimStores& stores, int32_t net, int32_t node) {
    stores.NodeSteps.clear();
    for (const PwlStep& s : stores.PwlStepStore)
        if (s.Net == net && s.Node == node) stores.NodeSteps.push_back(s);
}

void RemoveSteps(SimStores& stores, int32_t net, int32_t node) {
    std::vector<PwlStep> kept;
    kept.reserve(stores.PwlStepStore.size());
    // A node of 0 removes every step of the net.
    for (const PwlStep& s : stores.PwlStepStore)
        if (s.Net != net || (node != 0 && s.Node != node)) kept.push_back(s);
    stores.PwlStepStore = std::move(kept);
}

void MergeSteps(SimStores& stores) {
    // Both lists are taken to be in time order and are merged into the store; for example new
    // times 1, 2 with stored 2, 3 give 1, 2 (new), 2 (stored), 3; a stored NaN time lets new steps
    // pass before it, and NodeSteps is left as it is.
    const std::vector<PwlStep>& a = stores.NodeSteps;
    const std::vector<PwlStep>& b = stores.PwlStepStore;
    std::vector<PwlStep> merged;
    merged.reserve(a.size() + b.size());
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        // At equal times the new steps go first.
        if (a[i].Time <= b[j].Time || std::isnan(b[j].Time))
            merged.push_back(a[i++]);
        else
            merged.push_back(b[j++]);
    }
    merged.insert(merged.end(), a.begin() + static_cast<std::ptrdiff_t>(i), a.end());
    merged.insert(merged.end(), b.begin() + static_cast<std::ptrdiff_t>(j), b.end());
    stores.PwlStepStore = std::move(merged);
}

void InitNodeDefaults(SimNode& entry, const FamilyTable& families, int driverFamily,
                      int receiverFamily, const frontend::NetParamTable& netParameters) {
    // Entries of any other kind are left unchanged.
    if (entry.Kind == kNodeDriver) {
        const LogicFamily* f = families.family(driverFamily);
        // An unknown family gives 0 for each output value.
        entry.ROut = f ? f->OutputR : 0;
        entry.LOut = f ? f->OutputL : 0;
        entry.COut = f ? f->OutputC : 0;
        entry.VMin = entry.VMax = entry.Freq = entry.TPhase = 0;
        entry.TRise = entry.THigh = entry.TFall = entry.TLow = 0;
        double voltage = 0, frequency = 0;
        // Without net parameters, or with a frequency of 0, the timing stays 0; for example 100
        // MHz gives a 10 ns period, so THigh and TLow are 5 ns each.
        if (netParameters.get(entry.Net, voltage, frequency) && frequency != 0) {
            entry.Freq = frequency;
            entry.VMax = voltage;
            entry.THigh = entry.TLow = 1 / frequency / 2;
        }
    } else if (entry.Kind == kNodeReceiver) {
        const LogicFamily* f = families.family(receiverFamily);
        entry.RIn = f ? f->InputR : 0;
        entry.LIn = f ? f->InputL : 0;
        entry.CIn = f ? f->InputC : 0;
        entry.TestPoint = 0;
    }
}

}  // namespace qor::si
