/*
 * Builds a vertical column of kCells coloured label cells and lets callers set and read each
 * cell's background colour, caption and caption colour by index. Cells are stored in cells_ by
 * index but added to the layout from the highest index down, so index 0 sits at the bottom.
 * Colours arrive as packed integers with red in the lowest byte.
 */
#include "qor/widgets/colour_legend.h"

#include <QLabel>
#include <QVBoxLayout>

namespace qor::widgets {

namespace {

constexpr int kCellWidth = 28;
constexpr int kCellHeight = 14;

}  // namespace

ColourLegend::ColourLegend(QWidget* parent) : QWidget(parent) {
    setObjectName("F_CoPan");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    // Cell 0 (the coldest or weakest) at the bottom, cell 15 at the top.
    for (int i = kCells - 1; i >= 0; --i) {
        auto* l = new QLabel(this);
        l->setObjectName(QString("F_TColor(%1)").arg(i));
        l->setFixedSize(kCellWidth, kCellHeight);
        // Without auto-fill the Window colour set by SetColours would not be painted behind the
        // caption.
        l->setAutoFillBackground(true);
        l->setAlignment(Qt::AlignCenter);
        column->addWidget(l);
        // cells_ follows the index, not the layout order, so cell(0) is the bottom label.
        cells_[static_cast<size_t>(i)] = l;
    }
    column->addStretch(1);
}

QColor ColourLegend::RgbColour(int32_t value) {
    // Red comes from bits 0-7, green from 8-15 and blue from 16-23; the top byte is ignored. For
    // example 0x00FF8000 gives red 0, green 128, blue 255.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

void ColourLegend::SetColours(const std::array<int32_t, kCells>& colours) {
    for (int i = 0; i < kCells; ++i) {
        QPalette p = cell(i)->palette();
        p.setColor(QPalette::Window, RgbColour(colours[static_cast<size_t>(i)]));
        cell(i)->setPalette(p);
    }
}

QColor ColourLegend::colour(int i) const {
    return cell(i)->palette().color(QPalette::Window);
}

void ColourLegend::SetCaption(int i, const std::string& text) {
    cell(i)->setText(QString::fromStdString(text));
}

void ColourLegend::SetTextColour(int i, const QColor& colour) {
    QPalette p = cell(i)->palette();
    p.setColor(QPalette::WindowText, colour);
    cell(i)->setPalette(p);
}

void ColourLegend::SetCaptions(const std::array<std::string, kCells>& captions) {
    for (int i = 0; i < kCells; ++i) SetCaption(i, captions[static_cast<size_t>(i)]);
}

void ColourLegend::ClearCaptions() {
    // Only the captions are emptied; background and text colours stay as they were.
    for (int i = 0; i < kCells; ++i) SetCaption(i, {});
}

std::string ColourLegend::caption(int i) const {
    return cell(i)->text().toStdString();
}

QColor ColourLegend::textColour(int i) const {
    return cell(i)->palette().color(QPalette::WindowText);
}

}  // namespace qor::widgets
