#include "pad_shapes.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "geometry.h"
#include "qor/platform/units.h"

namespace qor::kicad {
namespace {

constexpr int kCircleChords = 32;
constexpr double kArcStepDegrees = 15;

Vec point(const Sexpr& item, const char* key) {
    const Sexpr* p = item.find(key);
    if (!p)
        throw FormatError(item.line,
                          std::string("expected (") + key + " x y) in (" + item.head() + " ...)");
    return fromBoard(p->number(1), p->number(2));
}

double mm(const Sexpr& item, const char* key, double fallback) {
    const Sexpr* v = item.find(key);
    return v ? v->number(1) * qor::units::kUnitsPerMillimetre : fallback;
}

// The width of a primitive: (width w) or, in later files, (stroke (width w)).
double strokeWidth(const Sexpr& g) {
    if (const Sexpr* w = g.find("width")) return w->number(1) * qor::units::kUnitsPerMillimetre;
    if (const Sexpr* s = g.find("stroke")) return mm(*s, "width", 0);
    return 0;
}

// Whether a primitive is filled: (fill yes|solid|...) in later files; unfilled circles and
// rectangles are rings of their stroke.
bool filled(const Sexpr& g) {
    const Sexpr* f = g.find("fill");
    if (!f) return g.head() == "gr_poly";
    if (f->items.size() > 1 && !f->items[1].isList) {
        const std::string& v = f->items[1].atom;
        return v != "no" && v != "none";
    }
    if (const Sexpr* type = f->find("type")) return type->text(1) != "none";
    return true;
}

std::vector<Vec> circle(Vec centre, double radius, bool clockwise = false) {
    std::vector<Vec> ring;
    for (int k = 0; k < kCircleChords; ++k) {
        const double a = (clockwise ? -k : k) * 2 * M_PI / kCircleChords;
        ring.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
    }
    return ring;
}

Vec unit(Vec v) {
    const double l = length(v);
    return l > 0 ? Vec{v.x / l, v.y / l} : Vec{1, 0};
}

// A path drawn with a round pen of width w as one ring: the left side forward, a half circle
// around the end, the right side back and a half circle around the start.
std::vector<Vec> thickPath(const std::vector<Vec>& path, double w) {
    std::vector<Vec> pts;
    for (const Vec& p : path)
        if (pts.empty() || length(p - pts.back()) > 0.5) pts.push_back(p);
    const double h = w / 2;
    if (pts.size() < 2 || h <= 0) return {};
    const size_t n = pts.size();
    std::vector<Vec> normals(n);
    for (size_t i = 0; i < n; ++i) {
        const Vec d = unit(pts[std::min(i + 1, n - 1)] - pts[i == 0 ? 0 : i - 1]);
        normals[i] = {-d.y, d.x};
    }
    std::vector<Vec> ring;
    const auto cap = [&](Vec at, Vec normal) {  // from +normal around the front to -normal
        const Vec d{normal.y, -normal.x};
        constexpr int kSteps = 8;
        for (int k = 1; k < kSteps; ++k) {
            const double a = M_PI * k / kSteps;
            ring.push_back({at.x + h * (std::cos(a) * normal.x + std::sin(a) * d.x),
                            at.y + h * (std::cos(a) * normal.y + std::sin(a) * d.y)});
        }
    };
    for (size_t i = 0; i < n; ++i)
        ring.push_back({pts[i].x + h * normals[i].x, pts[i].y + h * normals[i].y});
    cap(pts[n - 1], normals[n - 1]);
    for (size_t i = n; i-- > 0;)
        ring.push_back({pts[i].x - h * normals[i].x, pts[i].y - h * normals[i].y});
    cap(pts[0], {-normals[0].x, -normals[0].y});
    return ring;
}

// A ring between two radii as one outline: the outer circle, a seam to the inner circle and the
// inner circle the other way round, so that an even-odd fill leaves the middle open.
std::vector<Vec> annulus(Vec centre, double inner, double outer) {
    std::vector<Vec> ring = circle(centre, outer);
    ring.push_back(ring.front());
    std::vector<Vec> hole = circle(centre, inner, true);
    ring.insert(ring.end(), hole.begin(), hole.end());
    ring.push_back(hole.front());
    return ring;
}

// The outlines of one primitive of a custom pad (pad axes, Y up).
void primitive(const Sexpr& g, std::vector<std::vector<Vec>>& rings) {
    const std::string& kind = g.head();
    const double w = strokeWidth(g);
    if (kind == "gr_poly") {
        std::vector<Vec> ring;
        if (const Sexpr* pts = g.find("pts"))
            for (size_t i = 1; i < pts->items.size(); ++i) {
                const Sexpr& p = pts->items[i];
                if (p.isList && p.head() == "xy")
                    ring.push_back(fromBoard(p.number(1), p.number(2)));
                else if (p.isList && p.head() == "arc") {
                    const Vec s = point(p, "start");
                    ring.push_back(s);
                    for (const Vec& v :
                         arcPoints(s, point(p, "mid"), point(p, "end"), kArcStepDegrees))
                        ring.push_back(v);
                }
            }
        if (ring.size() >= 3) rings.push_back(std::move(ring));
    } else if (kind == "gr_line") {
        if (auto ring = thickPath({point(g, "start"), point(g, "end")}, w); !ring.empty())
            rings.push_back(std::move(ring));
    } else if (kind == "gr_arc") {
        std::vector<Vec> path;
        if (g.find("mid")) {
            const Vec s = point(g, "start");
            path.push_back(s);
            for (const Vec& v : arcPoints(s, point(g, "mid"), point(g, "end"), kArcStepDegrees))
                path.push_back(v);
        } else {
            // Older files: the centre in start, the arc's start in end, the sweep in angle
            // (degrees, clockwise on the board's Y-down axes: negated here, with Y up).
            const Vec c = point(g, "start"), s = point(g, "end");
            const Sexpr* angle = g.find("angle");
            const double sweep = -(angle ? angle->number(1) : 0) * M_PI / 180;
            const double r = length(s - c), a0 = std::atan2(s.y - c.y, s.x - c.x);
            const int steps =
                std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) * 180 / M_PI / 15)));
            for (int k = 0; k <= steps; ++k) {
                const double a = a0 + sweep * k / steps;
                path.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
            }
        }
        if (auto ring = thickPath(path, w); !ring.empty()) rings.push_back(std::move(ring));
    } else if (kind == "gr_circle") {
        const Vec c = point(g, "center");
        const double r = length(point(g, "end") - c);
        if (filled(g) || w <= 0)
            rings.push_back(circle(c, r + w / 2));
        else
            rings.push_back(annulus(c, std::max(0.0, r - w / 2), r + w / 2));
    } else if (kind == "gr_rect") {
        const Vec a = point(g, "start"), b = point(g, "end");
        rings.push_back({{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}});
    }
}

std::vector<Vec> rectangle(double w, double h) {
    return {{w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}, {-w / 2, -h / 2}};
}

}  // namespace

design::PadStack padShape(const Sexpr& pad, bool bottom) {
    design::PadStack k;
    const std::string shape = pad.items.size() > 3 && !pad.items[3].isList ? pad.items[3].atom : "";
    const Sexpr* size = pad.find("size");
    const double w = size ? size->number(1) * qor::units::kUnitsPerMillimetre : 0;
    const double h =
        size ? size->numberIf(2).value_or(size->number(1)) * qor::units::kUnitsPerMillimetre : w;
    k.widthUnits = units(w), k.heightUnits = units(h);
    std::vector<std::vector<Vec>> rings;

    // Chamfered corners (a rounded rectangle with (chamfer ...) corners named).
    std::set<std::string> chamfered;
    if (const Sexpr* c = pad.find("chamfer"))
        for (size_t i = 1; i < c->items.size(); ++i)
            if (!c->items[i].isList) chamfered.insert(c->items[i].atom);
    const double chamferRatio =
        pad.find("chamfer_ratio") ? pad.find("chamfer_ratio")->number(1) : 0;

    if (shape == "circle") {
        k.shape = design::kPadRound;
        k.heightUnits = k.widthUnits;
    } else if (shape == "oval") {
        k.shape = w == h ? design::kPadRound : design::kPadOval;
    } else if ((shape == "rect" || shape == "roundrect") && !chamfered.empty() &&
               chamferRatio > 0) {
        const double c = std::min(w, h) * std::min(chamferRatio, 0.5);
        // Counter-clockwise from the lower right, each chamfered corner cut in two.
        const struct {
            const char* name;
            Vec corner, before, after;
        } corners[] = {
            {"bottom_right", {w / 2, -h / 2}, {-1, 0}, {0, 1}},
            {"top_right", {w / 2, h / 2}, {0, -1}, {-1, 0}},
            {"top_left", {-w / 2, h / 2}, {1, 0}, {0, -1}},
            {"bottom_left", {-w / 2, -h / 2}, {0, 1}, {1, 0}},
        };
        std::vector<Vec> ring;
        for (const auto& corner : corners) {
            if (chamfered.count(corner.name)) {
                ring.push_back(corner.corner + Vec{corner.before.x * c, corner.before.y * c});
                ring.push_back(corner.corner + Vec{corner.after.x * c, corner.after.y * c});
            } else {
                ring.push_back(corner.corner);
            }
        }
        rings.push_back(std::move(ring));
        k.shape = design::kPadPolygon;
    } else if (shape == "roundrect") {
        const Sexpr* ratio = pad.find("roundrect_rratio");
        k.cornerUnits =
            units(std::min(w, h) * std::clamp(ratio ? ratio->number(1) : 0.25, 0.0, 0.5));
        k.shape = k.cornerUnits > 0 ? design::kPadRoundRect : design::kPadRect;
    } else if (shape == "trapezoid") {
        // (rect_delta dx dy): dx makes the left side longer and the right side shorter, dy the
        // bottom side longer and the top side shorter (corners from the board's Y-down axes).
        const Sexpr* delta = pad.find("rect_delta");
        const double dx = delta ? delta->number(1) * qor::units::kUnitsPerMillimetre / 2 : 0;
        const double dy = delta ? delta->number(2) * qor::units::kUnitsPerMillimetre / 2 : 0;
        rings.push_back({{-w / 2 - dy, -(h / 2 + dx)},
                         {w / 2 + dy, -(h / 2 - dx)},
                         {w / 2 - dy, -(-h / 2 + dx)},
                         {-w / 2 + dy, -(-h / 2 - dx)}});
        k.shape = design::kPadPolygon;
    } else if (shape == "custom") {
        const Sexpr* options = pad.find("options");
        const Sexpr* anchor = options ? options->find("anchor") : nullptr;
        if (anchor && anchor->items.size() > 1 && anchor->text(1) == "rect")
            rings.push_back(rectangle(w, h));
        else
            rings.push_back(circle({0, 0}, w / 2));
        if (const Sexpr* primitives = pad.find("primitives"))
            for (const Sexpr& g : primitives->items)
                if (g.isList) primitive(g, rings);
        k.shape = design::kPadPolygon;
    } else {
        k.shape = design::kPadRect;
    }

    double extent = std::max(w, h);
    for (const auto& ring : rings) {
        std::vector<design::Point> outline;
        for (const Vec& v : ring) {
            outline.push_back(rounded(bottom ? Vec{-v.x, v.y} : v));
            extent = std::max(extent, 2 * length(v));
        }
        k.outlines.push_back(std::move(outline));
    }
    k.sizeUnits = units(k.shape == design::kPadPolygon && !rings.empty() ? extent : std::max(w, h));
    return k;
}

}  // namespace qor::kicad
