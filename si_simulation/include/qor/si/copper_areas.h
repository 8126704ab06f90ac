// Copper areas in the simulation circuit: every copper area of a simulated net is handed to the
// simulation library as triangles, and the pads, vias and bend points of the net that lie on an
// area are joined to the triangle under them.
//
// Coordinates are design units (10 nm); the circuit receives them moved by the board displacement
// (dx, dy) of the run. z is the area layer's height in the sandwich, as the segments get it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace qor::si {

struct AreaVertex {
    double x = 0;
    double y = 0;
};

// One triangle given to the circuit: its polygon handle, its three corners (undisplaced) and
// its bounding box.
struct AreaTriangle {
    int32_t polygon = 0;
    AreaVertex a, b, c;
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
};

// The sign (+1, 0, -1) of the turn a -> b -> c (+1 counter-clockwise).
int orientation(AreaVertex a, AreaVertex b, AreaVertex c);
// True when p lies inside the triangle or on one of its edges.
bool pointInTriangle(AreaVertex p, AreaVertex a, AreaVertex b, AreaVertex c);

// The library calls the stage makes; the simulation library in the program, a recorder in tests.
class PolygonSink {
  public:
    virtual ~PolygonSink() = default;
    virtual int32_t addPolygon(double z) = 0;
    virtual void addPoint(int32_t polygon, double x, double y) = 0;
    virtual void linkPoint(int32_t polygon, double x, double y) = 0;
};

// The simulation library's circuit as a sink (SIM_Add_Polygon, SIM_Add_Point_To_Polygon,
// SIM_Add_Point_Link_Polygon).
class CircuitPolygonSink : public PolygonSink {
  public:
    explicit CircuitPolygonSink(int32_t circuit) : circuit_(circuit) {}
    int32_t addPolygon(double z) override;
    void addPoint(int32_t polygon, double x, double y) override;
    void linkPoint(int32_t polygon, double x, double y) override;

  private:
    int32_t circuit_;
};

struct Displacement {
    int32_t dx = 0;
    int32_t dy = 0;
};

// Ear-clips an outline (its vertices without the closing point, in the order read) into
// triangles added to the sink, each corner rounded and displaced. An outline that keeps more than
// three vertices after a scan that clipped nothing (self-crossing or degenerate) gives up the rest.
std::vector<AreaTriangle> triangulateArea(const std::vector<AreaVertex>& outline, double z,
                                          Displacement displacement, PolygonSink& sink);

// The polygon of the first triangle, in creation order, whose box and area hold the point; 0 when
// the point is not on the area.
int32_t triangleAt(const std::vector<AreaTriangle>& triangles, AreaVertex point);

// The outline of the copper-area chain that holds item `position` of a symbol's items, read
// through the kernel: the chain's start points and the end point of its last item. Empty when an
// item of the chain cannot be read or is not an outline line.
std::vector<AreaVertex> readAreaOutline(int32_t symbol, int32_t position);

// The stage that adds the copper areas of the simulated nets (nets of 0 are empty slots) to the
// circuit. Returns whether the outline of at least one area was read (copper areas present).
bool addCopperAreas(const std::vector<int32_t>& nets,
                    const std::function<double(int32_t)>& layerHeight, Displacement displacement,
                    PolygonSink& sink);

}  // namespace qor::si
