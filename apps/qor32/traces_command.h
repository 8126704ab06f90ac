// qor32 traces: the trace parameters of one net (the segment table, or the connectivity walk from
// a pin) as the EM analyzer's trace parameter window copies them, or as JSON with each segment's
// line model.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qor::cli {

extern const char* const kTracesUsage;

struct TracesOptions {
    std::string design;
    std::string net;
    std::string from;  // COMP/PIN of the propagating node; empty for the segment table
    bool accumulated = false;
    bool tab = false;
    bool json = false;
    std::optional<double> frequencyHz;  // instead of the net's stored frequency
};

// The output for a design that is open in the kernel; false with a message in error.
bool TracesOutput(const TracesOptions& options, std::string& output, std::string& error);

int runTraces(const std::vector<std::string>& args);

}  // namespace qor::cli
