// The probe chart: the history of the four field values at the probe, one sample per time step
// from t = 0, drawn against time or as its spectrum.
//
// Spectrum: the amplitude spectrum of the history with its mean taken out (the chart shows how
// the probe value changes; a constant value has none), through a Hann window, scaled so that a
// sine of amplitude a gives a line of height a. Lines from the first bin up to a quarter of the
// sampling rate 1 / step, as the chart's frequency axis ends there.
//
// Axes: t1..t2 (seconds, or hertz for the spectrum) across, low..high up. Equal or reversed
// limits draw the frame and grid only; equal value limits (a zero scale) take the shown data's
// own extent. A history that is zero everywhere draws nothing.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "canvas.h"

namespace qor::simlib {

inline constexpr int kFieldCount = 4;

struct Spectrum {
    double binHz = 0;                // spacing of the lines; line k lies at k * binHz
    std::vector<double> amplitudes;  // lines 1..n (index 0 is line 1)
};

// Amplitude spectrum of samples taken every stepS, up to a quarter of the sampling rate.
// Empty for fewer than 4 samples or a step that is not positive and finite.
Spectrum AmplitudeSpectrum(const std::vector<double>& samples, double stepS);

class ProbeHistory {
  public:
    // Samples kept per field; further ones are refused (about 32 MB for the four fields).
    static constexpr std::size_t kMaxSamples = std::size_t{1} << 20;

    bool setStep(double stepS);
    double stepS() const { return stepS_; }
    // False for a field outside 0..3 or a full history; a non-finite value is kept as 0 (and
    // reported false) so that the four histories stay in step.
    bool add(double value, int field);
    void clear();
    const std::vector<double>& values(int field) const {
        return values_[static_cast<std::size_t>(field)];
    }

    // Row 0: the last value; row 1: the highest spectral line; else 0.
    double value(int field, int row) const;
    // Row 0: the largest mean magnitude of three neighbouring samples; row 1: the same over three
    // neighbouring spectral lines; else 0.
    double smoothedMaximum(int field, int row) const;
    const Spectrum& spectrum(int field) const;

  private:
    double stepS_ = 1e-10;
    std::array<std::vector<double>, kFieldCount> values_;
    // The spectrum of each field, kept until its history or the step changes.
    struct CachedSpectrum {
        std::size_t samples = 0;
        double stepS = 0;
        bool valid = false;
        Spectrum spectrum;
    };
    mutable std::array<CachedSpectrum, kFieldCount> spectra_;
};

class Chart {
  public:
    static constexpr int kDefaultWidth = 400;
    static constexpr int kDefaultHeight = 150;
    // Divisions of the grid, like a scope screen.
    static constexpr int kTimeDivisions = 10;
    static constexpr int kValueDivisions = 8;

    explicit Chart(std::int32_t window);

    std::int32_t window() const { return window_; }
    bool setPixels(int width, int height);
    // False (nothing changes) when a limit is not finite.
    bool setAxes(double t1, double t2, double low, double high);

    void clear();
    void grid();
    // Both return false when the field is outside 0..3.
    bool drawTime(const ProbeHistory& history, int field);
    bool drawSpectrum(const ProbeHistory& history, int field);
    void display() { shown_ = working_; }

    const Canvas& working() const { return working_; }
    const Canvas& shown() const { return shown_; }

  private:
    struct Plot {
        int left = 0, top = 0, right = 0, bottom = 0;  // inclusive pixel box
    };
    Plot plot() const;
    bool axesAcross() const { return t2_ > t1_; }
    // The value range to draw with: the axes' when low < high, else the data's own extent.
    bool valueRange(double dataLow, double dataHigh, double& low, double& high) const;

    std::int32_t window_ = 0;
    double t1_ = 0, t2_ = 0, low_ = 0, high_ = 0;
    Canvas working_;
    Canvas shown_;
};

}  // namespace qor::simlib
