/*
 * Keeps the shown time and value spans, per-trace visibility and two optional cursors in
 * PlotState, and draws them into any QPainter. RenderPlot builds a PlotGeometry from the state and
 * the picture rectangle, then draws the grid and labels, traces, cursors and legend in that order.
 * PlotGeometry maps between spans and pixels in both directions. setTime and setValue reject
 * non-finite or empty spans and widen tiny ones, so zooming and panning keep spans with a positive
 * width. CursorReadout turns the cursor times into text lines.
 */
#include "plot.h"

#include <QFontMetrics>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

#include "qor/platform/number_text.h"

namespace qor::diagram {
namespace {

// Fraction of the value span added on each side by fitValues, e.g. data from -1 to 2 (width 3)
// gives -1.15 to 2.15.
constexpr double kFitMargin = 0.05;
// The four margins leave room for the axis labels and the time name, and PlotGeometry applies them
// only when the picture is large enough.
constexpr int kLeftMargin = 72;
constexpr int kBottomMargin = 40;
constexpr int kTopMargin = 10;
constexpr int kRightMargin = 16;
// Smallest plot-area side, in pixels, for which the label margins are kept.
constexpr int kMinPlotSide = 40;
// Above this many samples per pixel column a trace is drawn as its per-column extremes.
constexpr int kSamplesPerColumnForExtremes = 4;
// Legend rows beyond this count are folded into a single "... N more" line.
constexpr int kMaxLegendEntries = 16;

// Distinct on white and on the default grid.
const QColor kPalette[] = {QColor(0, 90, 200),  QColor(220, 30, 30),  QColor(0, 150, 60),
                           QColor(230, 130, 0), QColor(140, 60, 180), QColor(0, 160, 170),
                           QColor(120, 80, 40), QColor(200, 0, 120),  QColor(90, 90, 90),
                           QColor(150, 150, 0)};

// Handles an empty, inverted or NaN span by padding around low alone: by 1 when low is 0, else by
// 10 % of |low|. For example {3,3} gives {2.7,3.3} and {0,0} gives {-1,1}.
Span widened(Span s) {
    if (!(s.high > s.low)) {
        const double pad = s.low == 0 ? 1.0 : std::abs(s.low) * 0.1;
        return {s.low - pad, s.low + pad};
    }
    return s;
}

// The least width is 1e-9 of the larger end's magnitude, floored at 1e-300 so spans at zero still
// get one. A narrower span is recentred on its midpoint, e.g. {1,1} gives {1-5e-10, 1+5e-10}.
Span withMinimumWidth(Span s) {
    const double magnitude = std::max(std::abs(s.low), std::abs(s.high));
    const double least = std::max(magnitude * PlotState::kMinRelativeWidth, 1e-300);
    if (s.width() < least) {
        const double mid = (s.low + s.high) / 2;
        return {mid - least / 2, mid + least / 2};
    }
    return s;
}

// Checking the width as well catches finite ends whose difference overflows, such as -1e308 to
// 1e308.
bool finiteSpan(Span s) {
    return std::isfinite(s.low) && std::isfinite(s.high) && std::isfinite(s.width());
}

}  // namespace

// The resize keeps the existing flags, shows appended traces and drops surplus ones. The view
// "meets" the data when it overlaps the span from the first to the last time sample.
void PlotState::setWaveform(const Waveform& w, bool keepView) {
    visible_.resize(w.traces(), true);
    const bool meets =
        !w.time.empty() && time_.high >= w.time.front() && time_.low <= w.time.back();
    if (!keepView || !meets) fitAll(w);
}

// With samples, the time span runs from the first to the last time and is widened, so a single row
// still gets a width.
void PlotState::fitAll(const Waveform& w) {
    if (w.time.empty()) {
        time_ = {0, 1};
        value_ = {-1, 1};
        return;
    }
    time_ = widened({w.time.front(), w.time.back()});
    fitValues(w);
}

void PlotState::fitValues(const Waveform& w) {
    // The infinities survive only when no visible, non-empty trace exists, and the check below
    // then falls back to -1..1.
    double lo = INFINITY;
    double hi = -INFINITY;
    for (std::size_t k = 0; k < w.traces(); ++k) {
        if (!visible(k) || w.values[k].empty()) continue;
        const auto [a, b] = std::minmax_element(w.values[k].begin(), w.values[k].end());
        lo = std::min(lo, *a);
        hi = std::max(hi, *b);
    }
    if (!(hi >= lo)) {
        value_ = {-1, 1};
        return;
    }
    // Flat data is widened before the margin is added, e.g. a constant -1 gives {-1.1,-0.9} and
    // then a margin of 0.01 on each side.
    const Span s = widened({lo, hi});
    const double margin = s.width() * kFitMargin;
    value_ = {s.low - margin, s.high + margin};
}

// A rejected span leaves the old range untouched. fitAll and fitValues assign directly and bypass
// this minimum-width rule.
void PlotState::setTime(Span s) {
    if (finiteSpan(s) && s.high > s.low) time_ = withMinimumWidth(s);
}

void PlotState::setValue(Span s) {
    if (finiteSpan(s) && s.high > s.low) value_ = withMinimumWidth(s);
}

// Each end's distance from the anchor is scaled by factor, so the anchor keeps its place, e.g.
// 0..5 ns at factor 0.5 around 1 ns gives 0.5..3 ns. Repeated zooming in stops at the minimum
// width enforced by setTime.
void PlotState::zoomTime(double factor, double anchor) {
    if (!(factor > 0) || !std::isfinite(factor) || !std::isfinite(anchor)) return;
    setTime({anchor - (anchor - time_.low) * factor, anchor + (time_.high - anchor) * factor});
}

void PlotState::zoomValue(double factor, double anchor) {
    if (!(factor > 0) || !std::isfinite(factor) || !std::isfinite(anchor)) return;
    setValue({anchor - (anchor - value_.low) * factor, anchor + (value_.high - anchor) * factor});
}

// Both spans move by a fraction of their own width, e.g. 0.5..3 ns panned by 0.1 moves by 0.25 ns.
// Each axis goes through its setter on its own, so one can be refused while the other moves.
void PlotState::pan(double timeFraction, double valueFraction) {
    const double dt = time_.width() * timeFraction;
    const double dv = value_.width() * valueFraction;
    setTime({time_.low + dt, time_.high + dt});
    setValue({value_.low + dv, value_.high + dv});
}

bool PlotState::visible(std::size_t trace) const {
    // An index beyond the known traces counts as hidden.
    return trace < visible_.size() && visible_[trace];
}

void PlotState::setVisible(std::size_t trace, bool on) {
    if (trace < visible_.size()) visible_[trace] = on;
}

// A valid per-trace colour wins; otherwise the palette is cycled by trace number, e.g. trace 12
// takes palette entry 2 of 10.
QColor PlotStyle::traceColour(std::size_t trace) const {
    if (trace < traces.size() && traces[trace].isValid()) return traces[trace];
    return kPalette[trace % std::size(kPalette)];
}

// The spans are copied, so later changes to the state do not move an existing geometry.
PlotGeometry::PlotGeometry(const QRect& picture, const PlotState& state)
    : time_(state.time()), value_(state.value()) {
    // The margins apply only when both sides exceed margins plus kMinPlotSide. For example,
    // 640x400 gives a 552x350 area, while a smaller picture just loses one pixel on each edge.
    const bool room = picture.width() > kLeftMargin + kRightMargin + kMinPlotSide &&
                      picture.height() > kTopMargin + kBottomMargin + kMinPlotSide;
    area_ = room ? picture.adjusted(kLeftMargin, kTopMargin, -kRightMargin, -kBottomMargin)
                 : picture.adjusted(1, 1, -1, -1);
}

// Linear map: time_.low lands on area left and time_.high on left plus width.
double PlotGeometry::x(double t) const {
    return area_.left() + (t - time_.low) / time_.width() * area_.width();
}

// Inverted because pixel y grows downward, so value_.low sits on the bottom edge.
double PlotGeometry::y(double v) const {
    return area_.bottom() - (v - value_.low) / value_.width() * area_.height();
}

// Inverse of x(), used to turn a pixel back into a time.
double PlotGeometry::timeAt(double px) const {
    return time_.low + (px - area_.left()) / area_.width() * time_.width();
}

double PlotGeometry::valueAt(double py) const {
    return value_.low + (area_.bottom() - py) / area_.height() * value_.width();
}

// The raw step is width/count. The step is the first of 1, 2, 5 or 10 times the power of ten below
// raw that reaches it. For {0,1} with count 5: raw 0.2, power 0.1, step 0.2, giving six ticks from
// 0 to 1.
std::vector<double> Ticks(const Span& span, int count) {
    std::vector<double> ticks;
    if (!(span.width() > 0) || !finiteSpan(span) || count < 1) return ticks;
    const double raw = span.width() / count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = power;
    for (const double m : {1.0, 2.0, 5.0, 10.0}) {
        step = m * power;
        if (step >= raw) break;
    }
    // Guards against pow under- or overflowing for extreme spans.
    if (!(step > 0) || !std::isfinite(step)) return ticks;
    const double first = std::ceil(span.low / step);
    // The 1e-9 step tolerance keeps an end tick that rounding puts just above high. The 200 cap
    // bounds the loop.
    for (double k = first; k * step <= span.high + step * 1e-9 && ticks.size() < 200; ++k) {
        const double v = k * step;
        // Snaps a rounding residue near zero to exactly 0, so the label reads "0".
        ticks.push_back(std::abs(v) < step * 1e-9 ? 0.0 : v);
    }
    return ticks;
}

std::string EngText(double value) {
    if (value == 0) return "0";
    if (!std::isfinite(value)) return "-";
    static constexpr const char* kPrefixes[] = {"f", "p", "n", "u", "m", "", "k", "M", "G", "T"};
    constexpr int kLowest = -15;
    constexpr int kHighest = 12;
    // Takes the multiple of 3 at or below log10|value|, e.g. 1.5e-9 gives log10 -8.82, /3 -2.94,
    // floor -3, so exponent -9 and "1.5n".
    int exponent = static_cast<int>(std::floor(std::log10(std::abs(value)) / 3)) * 3;
    // Clamped to the prefix table f..T, so values outside it keep a large or small mantissa.
    exponent = std::clamp(exponent, kLowest, kHighest);
    double mantissa = value / std::pow(10.0, exponent);
    // A mantissa that would round to 1000 moves up one prefix, e.g. 999.97 becomes 0.99997 with
    // "k".
    if (std::abs(mantissa) >= 999.95 && exponent < kHighest) {
        exponent += 3;
        mantissa /= 1000;
    }
    // The prefix index is (exponent + 15) / 3, 0 for f and 5 for no prefix.
    return numbers::general(mantissa, 4) + kPrefixes[(exponent - kLowest) / 3];
}

void RenderPlot(QPainter& p, const QRect& picture, const Waveform& w, const PlotState& state,
                const PlotStyle& style) {
    // save/restore brackets every pen, brush, clip and hint change, so the caller's painter comes
    // back unchanged.
    p.save();
    p.fillRect(picture, style.background);
    const PlotGeometry g(picture, state);
    const QRect area = g.area();
    const QFontMetrics fm = p.fontMetrics();

    // Grid and axis labels.
    const std::vector<double> timeTicks = Ticks(state.time(), std::max(2, area.width() / 90));
    const std::vector<double> valueTicks = Ticks(state.value(), std::max(2, area.height() / 50));
    for (const double t : timeTicks) {
        const double x = g.x(t);
        if (style.showGrid) {
            p.setPen(style.grid);
            p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        }
        p.setPen(style.foreground);
        const QString label = QString::fromStdString(EngText(t));
        // The label is centred under its tick, with its baseline one font height below the area.
        p.drawText(QPointF(x - fm.horizontalAdvance(label) / 2.0, area.bottom() + fm.height()),
                   label);
    }
    for (const double v : valueTicks) {
        const double y = g.y(v);
        if (style.showGrid) {
            p.setPen(style.grid);
            p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        }
        p.setPen(style.foreground);
        const QString label = QString::fromStdString(EngText(v));
        // Right-aligned 6 px left of the area and raised by half the ascent to centre on the tick
        // line.
        p.drawText(QPointF(area.left() - 6 - fm.horizontalAdvance(label), y + fm.ascent() / 2.0),
                   label);
    }
    p.setPen(style.foreground);
    p.drawRect(area);
    const QString timeName = QString::fromStdString(w.timeName);
    // The time name sits right-aligned on a second line below the tick labels.
    p.drawText(
        QPointF(area.right() - fm.horizontalAdvance(timeName), area.bottom() + 2 * fm.height() + 2),
        timeName);

    // Traces, clipped to the plot area.
    p.setClipRect(area);
    p.setRenderHint(QPainter::Antialiasing, true);
    const std::size_t rows = w.rows();
    if (rows > 0) {
        // Binary search assumes ascending times: from is the first sample at or after low, to is
        // the first after high.
        const auto from = std::lower_bound(w.time.begin(), w.time.end(), state.time().low);
        const auto to = std::upper_bound(w.time.begin(), w.time.end(), state.time().high);
        // One sample before and after the view are included, so the line runs to the area edges.
        // For 0.1 ns rows and a 1..2 ns view, i0 is 9, i1 is 21 and 13 samples are shown.
        const std::size_t i0 =
            from == w.time.begin() ? 0 : static_cast<std::size_t>(from - w.time.begin()) - 1;
        const std::size_t i1 = std::min(rows - 1, static_cast<std::size_t>(to - w.time.begin()));
        const std::size_t shown = i1 - i0 + 1;
        // Switches to per-column extremes above four samples per pixel column, e.g. more than 2208
        // samples in 552 px.
        const bool extremes =
            shown > static_cast<std::size_t>(area.width()) * kSamplesPerColumnForExtremes;
        for (std::size_t k = 0; k < w.traces(); ++k) {
            if (!state.visible(k)) continue;
            const std::vector<double>& v = w.values[k];
            QPolygonF line;
            if (!extremes) {
                line.reserve(static_cast<qsizetype>(shown));
                for (std::size_t i = i0; i <= i1; ++i) line << QPointF(g.x(w.time[i]), g.y(v[i]));
            } else {
                // Per pixel column: the first, lowest, highest and last value.
                std::size_t i = i0;
                // Groups consecutive samples that fall in the same pixel column. Each column emits
                // its first, lowest, highest and last value at the column centre, keeping the
                // vertical extent and the joins to neighbouring columns.
                while (i <= i1) {
                    const int column = static_cast<int>(std::floor(g.x(w.time[i])));
                    double first = v[i], last = v[i], lo = v[i], hi = v[i];
                    std::size_t j = i + 1;
                    while (j <= i1 && static_cast<int>(std::floor(g.x(w.time[j]))) == column) {
                        lo = std::min(lo, v[j]);
                        hi = std::max(hi, v[j]);
                        last = v[j];
                        ++j;
                    }
                    const double x = column + 0.5;
                    line << QPointF(x, g.y(first)) << QPointF(x, g.y(lo)) << QPointF(x, g.y(hi))
                         << QPointF(x, g.y(last));
                    i = j;
                }
            }
            QPen pen(style.traceColour(k), 1.5);
            p.setPen(pen);
            p.drawPolyline(line);
            // Markers are only drawn when every vertex is a real sample, which the extremes mode
            // does not give.
            if (style.showPoints && !extremes) {
                p.setBrush(style.traceColour(k));
                for (const QPointF& pt : line) p.drawEllipse(pt, 2.0, 2.0);
                p.setBrush(Qt::NoBrush);
            }
        }
    } else {
        p.setPen(style.foreground);
        p.drawText(area, Qt::AlignCenter, QStringLiteral("No data rows"));
    }

    // Cursors.
    p.setRenderHint(QPainter::Antialiasing, false);
    // The trace clip still applies, so a cursor outside the shown time leaves no visible line.
    for (int c = 0; c < 2; ++c) {
        if (!state.cursor(c)) continue;
        const double x = g.x(*state.cursor(c));
        QPen pen(style.cursor[c], 1, Qt::DashLine);
        p.setPen(pen);
        p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        p.drawText(QPointF(x + 3, area.top() + fm.ascent() + 1), QString::number(c + 1));
    }

    // Legend of the shown traces, top left inside the plot; a long list ends in a count.
    int shownTraces = 0;
    // First pass counts all visible traces but measures only the names that will be listed.
    int widest = 0;
    for (std::size_t k = 0; k < w.traces(); ++k) {
        if (!state.visible(k)) continue;
        if (++shownTraces > kMaxLegendEntries) continue;
        widest = std::max(widest, fm.horizontalAdvance(QString::fromStdString(w.names[k])));
    }
    const int more = std::max(0, shownTraces - kMaxLegendEntries);
    const QString moreText = QStringLiteral("... %1 more").arg(more);
    if (more > 0) widest = std::max(widest, fm.horizontalAdvance(moreText));
    if (shownTraces > 0) {
        const int lineHeight = fm.height();
        const int lines = std::min(shownTraces, kMaxLegendEntries) + (more > 0 ? 1 : 0);
        // 6 px pad, a 20 px line sample and a gap put text at +32, with 4 px to spare on the
        // right; the height is rows plus 4 px above and below.
        const QRect box(area.left() + 8, area.top() + 8, widest + 36, lines * lineHeight + 8);
        QColor fill = style.background;
        // Alpha 220 of 255 lets traces show faintly through the legend.
        fill.setAlpha(220);
        p.fillRect(box, fill);
        p.setPen(style.grid);
        p.drawRect(box);
        int row = 0;
        // Stops after as many rows as the first pass measured.
        for (std::size_t k = 0; k < w.traces() && row < kMaxLegendEntries; ++k) {
            if (!state.visible(k)) continue;
            const int y = box.top() + 4 + row * lineHeight + lineHeight / 2;
            p.setPen(QPen(style.traceColour(k), 2));
            p.drawLine(box.left() + 6, y, box.left() + 26, y);
            p.setPen(style.foreground);
            p.drawText(QPointF(box.left() + 32, y + fm.ascent() / 2.0 - 1),
                       QString::fromStdString(w.names[k]));
            ++row;
        }
        if (more > 0) {
            p.setPen(style.foreground);
            p.drawText(QPointF(box.left() + 32, box.top() + 4 + row * lineHeight +
                                                    lineHeight / 2.0 + fm.ascent() / 2.0 - 1),
                       moreText);
        }
    }
    p.restore();
}

std::vector<std::string> CursorReadout(const Waveform& w, const PlotState& state) {
    std::vector<std::string> lines;
    const std::optional<double>& c1 = state.cursor(0);
    const std::optional<double>& c2 = state.cursor(1);
    if (c1) lines.push_back("t1 = " + EngText(*c1) + "s");
    if (c2) lines.push_back("t2 = " + EngText(*c2) + "s");
    if (c1 && c2) {
        // dt is negative when cursor 2 lies left of cursor 1, e.g. 1.5 ns and 1.75 ns give 250ps
        // and 1/dt 4GHz.
        const double dt = *c2 - *c1;
        lines.push_back("dt = " + EngText(dt) + "s");
        if (dt != 0) lines.push_back("1/dt = " + EngText(1 / dt) + "Hz");
    }
    // No cursor means no lines at all, not even trace names.
    if (!c1 && !c2) return lines;
    for (std::size_t k = 0; k < w.traces(); ++k) {
        if (!state.visible(k)) continue;
        std::string line = w.names[k] + ":";
        // Plain values and flags: GCC 12 misreads optionals in this spot as uninitialised.
        const bool has1 = c1 && w.rows() > 0;
        const bool has2 = c2 && w.rows() > 0;
        // An empty result from valueAt is printed as 0.
        const double v1 = has1 ? w.valueAt(k, *c1).value_or(0) : 0;
        const double v2 = has2 ? w.valueAt(k, *c2).value_or(0) : 0;
        if (has1) line += " v1 = " + EngText(v1);
        if (has2) line += " v2 = " + EngText(v2);
        if (has1 && has2) line += " dv = " + EngText(v2 - v1);
        // Traces are listed only with at least one value, so a waveform without rows yields times
        // only.
        if (has1 || has2) lines.push_back(line);
    }
    return lines;
}

}  // namespace qor::diagram
