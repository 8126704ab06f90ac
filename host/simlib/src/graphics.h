// The graph and chart behind the C calls: bound to their windows by Graph_Init and Chart_Init,
// with the settings and the probe history that outlive a single picture.
#pragma once

#include <optional>

#include "chart.h"
#include "graph.h"

namespace qor::simlib {

struct Graphics {
    // Type, grid, levels and limits apply to the graph bound now or later.
    GraphSettings settings;
    std::optional<Graph> graph;
    std::optional<Chart> chart;
    ProbeHistory history;
};

}  // namespace qor::simlib
