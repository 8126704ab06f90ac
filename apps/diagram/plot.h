// The plot of a waveform: which part of it is shown (time and value ranges), which traces, the
// two cursors, and the drawing of all that into any paint device (a widget, an image for a
// snapshot or an export). No window is needed.
#pragma once

#include <QColor>
#include <QPainter>
#include <QRect>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "waveform.h"

namespace qor::diagram {

struct Span {
    double low = 0;
    double high = 1;
    double width() const { return high - low; }
};

class PlotState {
  public:
    // Smallest width a range may be zoomed to, relative to its magnitude.
    static constexpr double kMinRelativeWidth = 1e-9;

    // Takes a (new) waveform: the trace visibility follows its traces (new traces shown). The
    // view is fitted when keepView is false or when it does not meet the new data.
    void setWaveform(const Waveform& w, bool keepView);
    // The whole time and the value range of the shown traces, with a margin.
    void fitAll(const Waveform& w);
    void fitValues(const Waveform& w);

    const Span& time() const { return time_; }
    const Span& value() const { return value_; }
    void setTime(Span s);
    void setValue(Span s);
    // factor < 1 zooms in; the anchor stays where it is.
    void zoomTime(double factor, double anchor);
    void zoomValue(double factor, double anchor);
    // Shift by fractions of the shown width (positive: towards larger values).
    void pan(double timeFraction, double valueFraction);

    bool visible(std::size_t trace) const;
    void setVisible(std::size_t trace, bool on);
    const std::optional<double>& cursor(int which) const {
        return cursors_[static_cast<std::size_t>(which)];
    }
    void setCursor(int which, std::optional<double> t) {
        cursors_[static_cast<std::size_t>(which)] = t;
    }

  private:
    Span time_;
    Span value_{-1, 1};
    std::vector<bool> visible_;
    std::array<std::optional<double>, 2> cursors_;
};

struct PlotStyle {
    QColor background{255, 255, 255};
    QColor foreground{0, 0, 0};
    QColor grid{220, 220, 220};
    QColor cursor[2] = {QColor(200, 0, 200), QColor(0, 150, 150)};
    std::vector<QColor> traces;  // by trace number; missing ones take the default palette
    bool showGrid = true;
    bool showPoints = false;

    QColor traceColour(std::size_t trace) const;
};

// Where the plot area lies in a picture and how it maps time and value to pixels.
class PlotGeometry {
  public:
    PlotGeometry(const QRect& picture, const PlotState& state);
    const QRect& area() const { return area_; }
    double x(double t) const;
    double y(double v) const;
    double timeAt(double x) const;
    double valueAt(double y) const;

  private:
    QRect area_;
    Span time_;
    Span value_;
};

// Grid steps: 1, 2 or 5 times a power of ten giving about `count` divisions of the span.
std::vector<double> Ticks(const Span& span, int count);
// A value with an SI prefix and up to 4 significant digits ("12.5n", "-3.3", "0").
std::string EngText(double value);

// Draws axes, grid, traces, cursors and the legend of the shown traces.
void RenderPlot(QPainter& painter, const QRect& picture, const Waveform& w, const PlotState& state,
                const PlotStyle& style);

// The cursor read-out: times, their difference and its inverse, and for every shown trace the
// values at both cursors and their difference. Lines without a set cursor are left out.
std::vector<std::string> CursorReadout(const Waveform& w, const PlotState& state);

}  // namespace qor::diagram
