/*
 * Builds the near-field grid from the transient engine's present solution. compute turns each
 * filament into a line source plus its mirrored image. When asked, it also spreads each sheet into
 * point charges with images. It then fills every cell from valueAt, which sums all stored sources
 * at the cell centre through an Accumulator. size must run first: it sets the cell count, the
 * corner and the observation height, and it clears the grid and the computed flag. maximum and
 * smoothedMaximum only read the filled grid.
 */
#include "field.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "units.h"

namespace qor::simlib {
namespace {

constexpr double kPi = std::numbers::pi;
// kCoulomb is 1/(4 pi eps0) and kBiot is mu0/(4 pi), the prefactors of the filament and
// point-charge closed forms.
constexpr double kCoulomb = 1.0 / (4 * kPi * kEps0FPerM);
constexpr double kBiot = kMu0HPerM / (4 * kPi);
// Sub-triangles per side for a charged copper triangle.
constexpr int kSheetDivisions = 6;

struct Vec {
    double x = 0, y = 0, z = 0;
};
Vec operator-(Point3 a, Point3 b) {
    return {a.xM - b.xM, a.yM - b.yM, a.zM - b.zM};
}
double dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
double norm(Vec a) {
    return std::sqrt(dot(a, a));
}
Vec cross(Vec a, Vec b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec scaled(Vec a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
Vec& operator+=(Vec& a, Vec b) {
    a.x += b.x;
    a.y += b.y;
    a.z += b.z;
    return a;
}
Point3 mirrored(Point3 p, double planeZM) {
    return {p.xM, p.yM, 2 * planeZM - p.zM};
}

// Running sums at one observation point: hz is the vertical magnetic field in A/m, e and a are
// vectors, fi is the potential; each source adds to them.
struct Accumulator {
    double hz = 0;
    Vec e;
    Vec a;
    double fi = 0;

    // A straight filament with current currentA and line charge chargePerM.
    void line(Point3 from, Point3 to, Point3 p, double currentA, double chargePerM) {
        const Vec r1 = from - p;
        const Vec r2 = to - p;
        const Vec axis = to - from;
        const double l = norm(axis);
        // A zero-length or NaN-length filament adds nothing; the negated comparison also catches
        // NaN.
        if (!(l > 0)) return;
        const Vec u = scaled(axis, 1 / l);
        const double n1 = norm(r1);
        const double n2 = norm(r2);
        const double sum = n1 + n2;
        // By the triangle inequality |r1|+|r2| equals l only when P lies on the segment, where the
        // log term diverges, so such points get nothing from this filament.
        if (!(sum - l > 1e-15)) return;  // on the filament itself
        const double logTerm = std::log((sum + l) / (sum - l));
        if (currentA != 0) {
            // The denominator is zero when P lies on the filament's line outside the segment,
            // where r1 x r2 is zero too, so the B term is skipped there.
            const double denom = n1 * n2 * (n1 * n2 + dot(r1, r2));
            if (denom > 0) {
                const Vec b = scaled(cross(r1, r2), kBiot * currentA * sum / denom);
                // B is turned into H by dividing by mu0, and only its vertical component is kept.
                hz += b.z / kMu0HPerM;
            }
            a += scaled(u, kBiot * currentA * logTerm);
        }
        if (chargePerM != 0) {
            fi += kCoulomb * chargePerM * logTerm;
            // Axial positions of the ends relative to the foot of p on the line.
            const double s1 = dot(r1, u);
            const double s2 = dot(r2, u);
            Vec radial = scaled(r1, -1);  // p - from, less its axial part: from the line to p
            radial += scaled(u, -dot(radial, u));
            const double rho = norm(radial);
            const double k = kCoulomb * chargePerM;
            e += scaled(u, k * (1 / n2 - 1 / n1));
            // radial has length rho, so dividing by rho squared gives rho_hat/rho as in the closed
            // form; on the line's axis rho_hat is undefined and only the axial term is used.
            if (rho > 1e-12) e += scaled(radial, k * (s2 / n2 - s1 / n1) / (rho * rho));
        }
    }

    void point(Point3 at, Point3 p, double chargeC) {
        const Vec r = p - at;
        const double d = norm(r);
        if (!(d > 1e-12)) return;
        fi += kCoulomb * chargeC / d;
        // r/d^3 is r_hat/d^2, Coulomb's field of a point charge.
        e += scaled(r, kCoulomb * chargeC / (d * d * d));
    }
};

}  // namespace

double FieldValues::get(FieldKind kind) const {
    switch (kind) {
        case FieldKind::Hz:
            return hzAPerM;
        case FieldKind::E:
            return eVPerM;
        case FieldKind::A:
            return aWbPerM;
        case FieldKind::Fi:
            return fiV;
    }
    // Reached only for a kind value outside the four enumerators.
    return 0;
}

// Negative boardHalfM counts as 0. Example: cellM 1e-3 and boardHalfM 0.05 give halfM = max(0.075,
// 0.02) = 0.075 and 75 half cells, so 150 cells per side. The 1e-9 stops rounding noise just above
// a whole number from adding a cell, and the cap of 100 half cells keeps the cell size and shrinks
// the covered area.
bool FieldModel::size(double cellM, Point2 centreM, double boardHalfM, double observationZM) {
    if (!(cellM > 0) || !std::isfinite(cellM) || !std::isfinite(boardHalfM)) return false;
    const double halfM = std::max(1.5 * std::max(boardHalfM, 0.0), kMinHalfCells * cellM);
    const int halfCells =
        static_cast<int>(std::min<double>(std::ceil(halfM / cellM - 1e-9), kMaxCellsPerSide / 2));
    cells_ = 2 * std::max(halfCells, 1);
    cellM_ = cellM;
    cornerM_ = {centreM.xM - halfCells * cellM, centreM.yM - halfCells * cellM};
    observationZM_ = observationZM;
    grid_.assign(static_cast<std::size_t>(cells_) * static_cast<std::size_t>(cells_), {});
    computed_ = false;
    return true;
}

Point2 FieldModel::cellCentreM(int column, int row) const {
    return {cornerM_.xM + (column + 0.5) * cellM_, cornerM_.yM + (row + 0.5) * cellM_};
}

const FieldValues& FieldModel::cell(int column, int row) const {
    return grid_[static_cast<std::size_t>(row) * static_cast<std::size_t>(cells_) +
                 static_cast<std::size_t>(column)];
}

void FieldModel::compute(const Network& net, const TransientEngine& engine, bool withSheets) {
    lines_.clear();
    charges_.clear();
    // Each source and its image through its return plane, both kept as plain sources.
    for (const Filament& f : net.filaments) {
        const double lengthM = norm(f.toM - f.fromM);
        if (!(lengthM > 0)) continue;
        // A negative branch index means the filament carries charge but no current.
        const double currentA = f.branch >= 0 ? engine.branchCurrent(f.branch) : 0;
        const double charge =
            f.capF * (engine.nodeVoltage(f.nodeA) + engine.nodeVoltage(f.nodeB)) / 2 / lengthM;
        lines_.push_back({f.fromM, f.toM, currentA, charge});
        lines_.push_back(
            {mirrored(f.fromM, f.planeZM), mirrored(f.toM, f.planeZM), -currentA, -charge});
    }
    if (withSheets) {
        constexpr int n = kSheetDivisions;
        for (const Sheet& s : net.sheets) {
            // The plane's charge C·v is split evenly over n*n sub-triangles. With n = 6, 21 upward
            // and 15 downward triangles make 36 charges of C·v/36 each.
            const double q = s.capF * engine.nodeVoltage(s.node) / (n * n);
            const Point3& a = s.cornersM[0];
            const Point3& b = s.cornersM[1];
            const Point3& c = s.cornersM[2];
            // Centroids of the n*n congruent sub-triangles of a regular subdivision.
            for (int i = 0; i < n; ++i) {
                for (int j = 0; i + j < n; ++j) {
                    const auto at = [&](double wi, double wj) {
                        // Barycentric weights in lattice units. The upward triangle at (i, j) has
                        // centroid (i+1/3, j+1/3), and the downward one beside it has (i+2/3,
                        // j+2/3). All points take the height of corner a.
                        const double wa = 1 - (wi + wj) / n;
                        return Point3{wa * a.xM + wi / n * b.xM + wj / n * c.xM,
                                      wa * a.yM + wi / n * b.yM + wj / n * c.yM, a.zM};
                    };
                    const Point3 up = at(i + 1.0 / 3, j + 1.0 / 3);
                    charges_.push_back({up, q});
                    charges_.push_back({mirrored(up, s.planeZM), -q});
                    if (i + j + 1 < n) {
                        const Point3 down = at(i + 2.0 / 3, j + 2.0 / 3);
                        charges_.push_back({down, q});
                        charges_.push_back({mirrored(down, s.planeZM), -q});
                    }
                }
            }
        }
    }
    // Row-major fill, matching the index used by cell.
    for (int row = 0; row < cells_; ++row) {
        for (int column = 0; column < cells_; ++column) {
            grid_[static_cast<std::size_t>(row) * static_cast<std::size_t>(cells_) +
                  static_cast<std::size_t>(column)] = valueAt(cellCentreM(column, row));
        }
    }
    computed_ = true;
}

FieldValues FieldModel::valueAt(Point2 atM) const {
    const Point3 p{atM.xM, atM.yM, observationZM_};
    Accumulator acc;
    for (const LineSource& l : lines_) acc.line(l.fromM, l.toM, p, l.currentA, l.chargePerM);
    for (const PointCharge& c : charges_) acc.point(c.atM, p, c.chargeC);
    return {acc.hz, norm(acc.e), norm(acc.a), acc.fi, acc.e.x, acc.e.y, acc.a.x, acc.a.y};
}

double FieldModel::maximum(FieldKind kind) const {
    double best = 0;
    for (const FieldValues& v : grid_) best = std::max(best, std::abs(v.get(kind)));
    return best;
}

// Cells on the border average fewer neighbours (4 at a corner, 6 on an edge). count is never zero
// because the cell itself is counted. An empty grid gives 0.
double FieldModel::smoothedMaximum(FieldKind kind) const {
    double best = 0;
    for (int row = 0; row < cells_; ++row) {
        for (int column = 0; column < cells_; ++column) {
            double sum = 0;
            int count = 0;
            for (int dr = -1; dr <= 1; ++dr) {
                for (int dc = -1; dc <= 1; ++dc) {
                    const int r = row + dr;
                    const int c = column + dc;
                    if (r < 0 || c < 0 || r >= cells_ || c >= cells_) continue;
                    sum += std::abs(cell(c, r).get(kind));
                    ++count;
                }
            }
            best = std::max(best, sum / count);
        }
    }
    return best;
}

}  // namespace qor::simlib
