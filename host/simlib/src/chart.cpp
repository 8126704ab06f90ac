/*
 * Records probe samples per field kind at a fixed time step and draws them into a Chart picture,
 * either as a time trace or as an amplitude spectrum. ProbeHistory stores the samples and caches
 * one spectrum per field, which is recomputed with FFTW (mean removed, Hann window) whenever the
 * sample count or step changes. Chart holds the axis range from setAxes and a working canvas.
 * grid() draws divisions, frame and labels; drawTime and drawSpectrum scale the data into the plot
 * box and clip it there. With a fixed value range the scale comes from setAxes, otherwise from the
 * data itself.
 */
#include "chart.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace qor::simlib {
namespace {

// Shorter histories return an empty spectrum; n / 4 must give at least one line.
constexpr int kMinSpectrumSamples = 4;
// A periodic Hann window passes half of a sine's amplitude (its coherent gain).
constexpr double kHannGain = 0.5;
// Room for the value labels left of the plot and the time labels under it, when the picture is
// large enough to carry them.
constexpr int kLabelMarginLeft = 44;
// Label row height, one glyph (7) plus spacing; below the size limits the plot takes the whole
// picture.
constexpr int kLabelMarginBottom = 11;
constexpr int kMinWidthForLabels = 120;
constexpr int kMinHeightForLabels = 60;

// FFTW buffers must be released with fftw_free and plans with fftw_destroy_plan; these deleters
// let unique_ptr do it on every return path.
struct FftwFree {
    void operator()(void* p) const { fftw_free(p); }
};
struct PlanDestroy {
    void operator()(fftw_plan p) const { fftw_destroy_plan(p); }
};

// Indexes the per-field arrays, so it must hold before any values_ or spectra_ access.
bool validField(int field) {
    return field >= 0 && field < kFieldCount;
}

// The largest mean of absolute values over each sample and its neighbours, with the window
// shortened at the ends. Example {1, 5, 0}: the means are 3, 2 and 2.5, so the result is 3. An
// empty vector gives 0 because the loop never runs.
double largestMeanOfThree(const std::vector<double>& v) {
    double best = 0;
    const std::size_t n = v.size();
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t from = i == 0 ? 0 : i - 1;
        const std::size_t to = std::min(i + 1, n - 1);
        double sum = 0;
        for (std::size_t k = from; k <= to; ++k) sum += std::abs(v[k]);
        best = std::max(best, sum / static_cast<double>(to - from + 1));
    }
    return best;
}

}  // namespace

// The plan is made with FFTW_ESTIMATE, which does not touch the arrays, so the input can be filled
// after planning. Removing the mean keeps the DC level from leaking into the low lines through the
// window.
Spectrum AmplitudeSpectrum(const std::vector<double>& samples, double stepS) {
    const std::size_t n = samples.size();
    if (n < kMinSpectrumSamples || !(stepS > 0) || !std::isfinite(stepS)) return {};
    const int count = static_cast<int>(n);
    std::unique_ptr<double, FftwFree> in(fftw_alloc_real(n));
    std::unique_ptr<fftw_complex, FftwFree> out(fftw_alloc_complex(n / 2 + 1));
    if (!in || !out) return {};
    std::unique_ptr<std::remove_pointer_t<fftw_plan>, PlanDestroy> plan(
        fftw_plan_dft_r2c_1d(count, in.get(), out.get(), FFTW_ESTIMATE));
    if (!plan) return {};

    double mean = 0;
    for (const double v : samples) mean += v;
    mean /= static_cast<double>(n);
    for (std::size_t k = 0; k < n; ++k) {
        const double hann =
            0.5 *
            (1 - std::cos(2 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(n)));
        in.get()[k] = (samples[k] - mean) * hann;
    }
    fftw_execute(plan.get());

    Spectrum s;
    // Example: 1000 samples at 1 us give 1 kHz lines and 250 stored amplitudes, up to 250 kHz.
    s.binHz = 1 / (static_cast<double>(n) * stepS);
    // Line k lies at k / (n step); a quarter of the sampling rate is line n / 4.
    const std::size_t lines = n / 4;
    s.amplitudes.resize(lines);
    const double scale = 2 / (static_cast<double>(n) * kHannGain);
    for (std::size_t k = 1; k <= lines; ++k) {
        s.amplitudes[k - 1] = scale * std::hypot(out.get()[k][0], out.get()[k][1]);
    }
    return s;
}

// A changed step makes the cached spectra stale, which spectrum() detects through the stored
// stepS.
bool ProbeHistory::setStep(double stepS) {
    if (!(stepS > 0) || !std::isfinite(stepS)) return false;
    stepS_ = stepS;
    return true;
}

// Non-finite values are stored as 0 so the series keeps one sample per step, but the call reports
// false. A full series stores nothing and also returns false.
bool ProbeHistory::add(double value, int field) {
    if (!validField(field)) return false;
    auto& v = values_[static_cast<std::size_t>(field)];
    if (v.size() >= kMaxSamples) return false;
    const bool finite = std::isfinite(value);
    v.push_back(finite ? value : 0.0);
    return finite;
}

// The step is kept; only samples and cached spectra are dropped.
void ProbeHistory::clear() {
    for (auto& v : values_) v = {};
    for (auto& s : spectra_) s = {};
}

// Recomputes lazily from a const method, so spectra_ is a mutable cache. Samples are only appended
// or cleared, so the sample count together with the step is enough to tell the cache is stale.
// field must already be valid.
const Spectrum& ProbeHistory::spectrum(int field) const {
    CachedSpectrum& c = spectra_[static_cast<std::size_t>(field)];
    const auto& v = values_[static_cast<std::size_t>(field)];
    if (!c.valid || c.samples != v.size() || c.stepS != stepS_) {
        c.spectrum = AmplitudeSpectrum(v, stepS_);
        c.samples = v.size();
        c.stepS = stepS_;
        c.valid = true;
    }
    return c.spectrum;
}

// Row 0 is the latest sample and row 1 the largest spectral amplitude; any other row, or no data,
// gives 0.
double ProbeHistory::value(int field, int row) const {
    if (!validField(field)) return 0;
    const auto& v = values_[static_cast<std::size_t>(field)];
    if (row == 0) return v.empty() ? 0.0 : v.back();
    if (row == 1) {
        const auto& a = spectrum(field).amplitudes;
        return a.empty() ? 0.0 : *std::max_element(a.begin(), a.end());
    }
    return 0;
}

double ProbeHistory::smoothedMaximum(int field, int row) const {
    if (!validField(field)) return 0;
    if (row == 0) return largestMeanOfThree(values_[static_cast<std::size_t>(field)]);
    if (row == 1) return largestMeanOfThree(spectrum(field).amplitudes);
    return 0;
}

// Starts with a default-size blank picture; the axes keep their initial values until setAxes.
Chart::Chart(std::int32_t window) : window_(window) {
    setPixels(kDefaultWidth, kDefaultHeight);
}

// Resizes a fresh canvas first, so a rejected size leaves the current picture intact. shown_
// receives a copy of the blank working picture.
bool Chart::setPixels(int width, int height) {
    Canvas working;
    if (!working.resize(width, height)) return false;
    working_ = std::move(working);
    shown_ = working_;
    return true;
}

// t1 and t2 are a time range for drawTime and a frequency range for drawSpectrum. When high is not
// above low, the value scale is taken from the data.
bool Chart::setAxes(double t1, double t2, double low, double high) {
    if (!std::isfinite(t1) || !std::isfinite(t2) || !std::isfinite(low) || !std::isfinite(high)) {
        return false;
    }
    t1_ = t1;
    t2_ = t2;
    low_ = low;
    high_ = high;
    return true;
}

// With labels the box is inset. Example 200 x 100 gives left 44, top 4, right 194, bottom 88.
// Otherwise it spans the whole picture, and left 0 tells grid() to skip labels.
Chart::Plot Chart::plot() const {
    const int w = working_.width();
    const int h = working_.height();
    if (w >= kMinWidthForLabels && h >= kMinHeightForLabels) {
        return {kLabelMarginLeft, 4, w - 6, h - 1 - kLabelMarginBottom};
    }
    return {0, 0, w - 1, h - 1};
}

void Chart::clear() {
    working_.fill(colours::kBackground);
}

// Labels are right-aligned 3 pixels left of the plot. Value labels appear only for a fixed range
// (high > low), and time labels only when axesAcross() holds.
void Chart::grid() {
    if (working_.empty()) return;
    const Plot p = plot();
    for (int k = 1; k < kTimeDivisions; ++k) {
        const double x = p.left + double(p.right - p.left) * k / kTimeDivisions;
        working_.line({x, double(p.top)}, {x, double(p.bottom)}, colours::kGridLine);
    }
    for (int k = 1; k < kValueDivisions; ++k) {
        const double y = p.top + double(p.bottom - p.top) * k / kValueDivisions;
        working_.line({double(p.left), y}, {double(p.right), y}, colours::kGridLine);
    }
    const PixelPoint corners[] = {{double(p.left), double(p.top)},
                                  {double(p.right), double(p.top)},
                                  {double(p.right), double(p.bottom)},
                                  {double(p.left), double(p.bottom)}};
    for (int k = 0; k < 4; ++k) working_.line(corners[k], corners[(k + 1) % 4], colours::kFrame);
    if (p.left == 0) return;  // too small for labels
    const auto valueLabel = [&](double v, int y) {
        const std::string text = EngineeringText(v);
        working_.text(p.left - 3 - Canvas::textWidth(text), y, text, colours::kLabel);
    };
    if (high_ > low_) {
        valueLabel(high_, p.top);
        valueLabel(low_, p.bottom - Canvas::kGlyphHeight + 1);
        valueLabel((low_ + high_) / 2, (p.top + p.bottom - Canvas::kGlyphHeight) / 2);
    }
    if (axesAcross()) {
        const int y = p.bottom + 3;
        working_.text(p.left, y, EngineeringText(t1_), colours::kLabel);
        const std::string end = EngineeringText(t2_);
        working_.text(p.right - Canvas::textWidth(end), y, end, colours::kLabel);
    }
}

// The automatic range is symmetric about zero when data goes negative, else starts at 0. Data
// -2..5 gives -5..5; data 1..3 gives 0..3. All-zero or non-finite data gives false and nothing is
// drawn.
bool Chart::valueRange(double dataLow, double dataHigh, double& low, double& high) const {
    if (high_ > low_) {
        low = low_;
        high = high_;
        return true;
    }
    const double m = std::max(std::abs(dataLow), std::abs(dataHigh));
    if (!(m > 0) || !std::isfinite(m)) return false;
    low = dataLow < 0 ? -m : 0;
    high = m;
    return true;
}

// Sample i lies at time i * step. Example: step 1 us, t1 2.5 us, t2 5 us gives first 1, last 6,
// clamped to the last sample. The automatic value range uses only this window. v.size() - 1 cannot
// wrap because v is not empty here.
bool Chart::drawTime(const ProbeHistory& history, int field) {
    if (!validField(field)) return false;
    if (working_.empty() || !axesAcross()) return true;
    const std::vector<double>& v = history.values(field);
    if (v.empty()) return true;
    const double step = history.stepS();
    // The samples within t1..t2 and one beyond each end, so that the line reaches the edges.
    const double first = std::floor(t1_ / step) - 1;
    const double last = std::ceil(t2_ / step) + 1;
    if (!std::isfinite(first) || !std::isfinite(last) || last < 0 ||
        first > static_cast<double>(v.size() - 1)) {
        return true;
    }
    const double lastIndex = static_cast<double>(v.size() - 1);
    const std::size_t from = first < 0 ? 0 : static_cast<std::size_t>(first);
    const std::size_t to = last >= lastIndex ? v.size() - 1 : static_cast<std::size_t>(last);
    const auto [lo, hi] = std::minmax_element(v.begin() + static_cast<std::ptrdiff_t>(from),
                                              v.begin() + static_cast<std::ptrdiff_t>(to) + 1);
    if (*lo == 0 && *hi == 0) return true;  // nothing but zero
    double low = 0;
    double high = 0;
    if (!valueRange(*lo, *hi, low, high)) return true;
    const Plot p = plot();
    const auto at = [&](std::size_t i) {
        const double t = static_cast<double>(i) * step;
        return PixelPoint{p.left + (t - t1_) / (t2_ - t1_) * (p.right - p.left),
                          p.bottom - (v[i] - low) / (high - low) * (p.bottom - p.top)};
    };
    const PixelPoint boxLow{double(p.left), double(p.top)};
    const PixelPoint boxHigh{double(p.right), double(p.bottom)};
    // A single sample in the window is drawn as a one-pixel line.
    if (from == to) {
        working_.line(at(from), at(from), colours::kTrace, boxLow, boxHigh);
        return true;
    }
    PixelPoint previous = at(from);
    for (std::size_t i = from + 1; i <= to; ++i) {
        const PixelPoint next = at(i);
        working_.line(previous, next, colours::kTrace, boxLow, boxHigh);
        previous = next;
    }
    return true;
}

bool Chart::drawSpectrum(const ProbeHistory& history, int field) {
    if (!validField(field)) return false;
    if (working_.empty() || !axesAcross()) return true;
    const Spectrum& s = history.spectrum(field);
    if (s.amplitudes.empty()) return true;
    const double peak = *std::max_element(s.amplitudes.begin(), s.amplitudes.end());
    if (!(peak > 0)) return true;  // nothing but zero
    double low = 0;
    double high = 0;
    if (!valueRange(0, peak, low, high)) return true;
    const Plot p = plot();
    const PixelPoint boxLow{double(p.left), double(p.top)};
    const PixelPoint boxHigh{double(p.right), double(p.bottom)};
    const auto yOf = [&](double a) {
        return p.bottom - (a - low) / (high - low) * (p.bottom - p.top);
    };
    const double base = yOf(std::clamp(0.0, low, high));
    for (std::size_t k = 0; k < s.amplitudes.size(); ++k) {
        const double f = static_cast<double>(k + 1) * s.binHz;
        if (f < t1_ || f > t2_) continue;
        const double x = p.left + (f - t1_) / (t2_ - t1_) * (p.right - p.left);
        working_.line({x, base}, {x, yOf(s.amplitudes[k])}, colours::kTrace, boxLow, boxHigh);
    }
    return true;
}

}  // namespace qor::simlib
