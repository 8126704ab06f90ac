// The colour legend down the right side of a main window (F_CoPan): 16 cells F_TColor(0) to
// F_TColor(15), each filled with a colour of the window's colour table. The front ends write
// their captions into the cells (temperatures, field strengths) in a text colour that reads on
// the cell.
#pragma once

#include <QColor>
#include <QWidget>
#include <array>
#include <cstdint>
#include <string>

class QLabel;

namespace qor::widgets {

class ColourLegend : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kCells = 16;

    explicit ColourLegend(QWidget* parent);

    // Fills the cells from a colour table of Windows RGB numbers (red in the low byte).
    void SetColours(const std::array<int32_t, kCells>& colours);
    QColor colour(int cell) const;
    // A cell's caption and its text colour; an empty caption clears the cell's text.
    void SetCaption(int cell, const std::string& text);
    void SetTextColour(int cell, const QColor& colour);
    // Every caption at once (cell 0 first).
    void SetCaptions(const std::array<std::string, kCells>& captions);
    void ClearCaptions();
    std::string caption(int cell) const;
    QColor textColour(int cell) const;

    // A Windows RGB number as a colour.
    static QColor RgbColour(int32_t value);

  private:
    QLabel* cell(int i) const { return cells_.at(static_cast<size_t>(i)); }

    std::array<QLabel*, kCells> cells_{};
};

}  // namespace qor::widgets
