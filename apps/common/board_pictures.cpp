#include "board_pictures.h"

#include <unistd.h>

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>

#include "qor/kernel/kernel.h"
#include "qor/platform/number_text.h"
#include "qor/platform/units.h"

namespace qor::apps {

const int32_t kHeatColours[16] = {21, 27,  33,  39,  45,  51,  49,  47,
                                  82, 118, 154, 190, 226, 220, 208, 196};

namespace {

// Layout colours off the heat scale: copper in greys from light (front) to dark (inner layers),
// component outlines in pink, the board outline in magenta, names and the scale bar in white on
// black (isotherms are drawn in white too, over everything but the names).
constexpr int32_t kFrontCopper = 250, kBackCopper = 245, kInnerCopper = 240, kPartOutline = 218;
constexpr int32_t kOutlineColour = 13, kWhite = 15, kBlack = 0;
// The kernel's own colours: front copper red, back blue, inner green, yellow and magenta,
// component outlines white.
constexpr int32_t kKernelFront = 9, kKernelBack = 12, kKernelInner[] = {10, 11, 13};
constexpr int32_t kKernelPartOutline = 15;

constexpr int32_t kScaleBandPixels = 36;  // below the board, for the scale bar
constexpr int32_t kEdgePixels = 6;        // beside the board's margin
constexpr int32_t kMinWidthPixels = 480;  // room for the scale bar and the title line
constexpr int32_t kLabelPixels = 13;      // height of the part names

// The surface openBoardSurface made last and its view.
struct OpenPicture {
    int32_t surface = 0;
    KViewRecord view{};
};
OpenPicture& openPicture() {
    static OpenPicture p;
    return p;
}

PictureNotes& notes() {
    static PictureNotes n;
    return n;
}

using numbers::fixed;  // numbers in texts never follow the process locale

// Design units of a pixel of the open picture.
int32_t unitsX(const KViewRecord& v, double px) {
    return static_cast<int32_t>(std::lround(v.originX + (px - v.width / 2.0) * v.zoom));
}
int32_t unitsY(const KViewRecord& v, double py) {
    return static_cast<int32_t>(std::lround(v.originY - (py - v.height / 2.0) * v.zoom));
}
double pixelX(const KViewRecord& v, double x) {
    return v.width / 2.0 + (x - v.originX) / v.zoom;
}
double pixelY(const KViewRecord& v, double y) {
    return v.height / 2.0 - (y - v.originY) / v.zoom;
}

// Kernel texts are single-byte (Latin-1).
std::string latin1(const std::string& utf8) {
    return QString::fromUtf8(utf8.c_str()).toLatin1().toStdString();
}

void drawScaleBar(const KViewRecord& v) {
    const ScaleBar bar = scaleBarFor(v.zoom, std::max(40, v.width / 4));
    if (bar.pixels <= 0) return;
    const double left = 16, y = v.height - kScaleBandPixels / 2.0, tick = 5;
    G_SetColor(kWhite);
    G_SetWidth(2);
    G_Line(unitsX(v, left), unitsY(v, y), unitsX(v, left + bar.pixels), unitsY(v, y));
    for (const double x : {left, left + bar.pixels})
        G_Line(unitsX(v, x), unitsY(v, y - tick), unitsX(v, x), unitsY(v, y + tick));
    G_SetWidth(1);
    G_Text(unitsX(v, left + bar.pixels + 10), unitsY(v, y + kLabelPixels / 2.0 - 1),
           kLabelPixels * v.zoom, 0, bar.text.c_str());
}

struct PixelBox {
    double left, top, right, bottom;
    bool overlaps(const PixelBox& o) const {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
};

// Each noted part framed in white with its text on black above its frame (below, or further up,
// where another name stands already).
void drawPartLabels(const KViewRecord& v) {
    std::vector<PixelBox> taken;
    for (const PartLabel& part : notes().parts) {
        const int32_t index = OM_FindName(DB_LayCompMap(), part.reference.c_str());
        if (!index) continue;
        KRect frame{};
        KRect items{};
        const bool haveFrame = L_FrameCompEntries(index, &frame) != 0;
        if (L_FrameCompItems(index, &items)) {
            if (!haveFrame) frame = items;
            frame = {std::min(frame.left, items.left), std::min(frame.bottom, items.bottom),
                     std::max(frame.right, items.right), std::max(frame.top, items.top)};
        } else if (!haveFrame) {
            continue;
        }
        G_SetColor(kWhite);
        G_SetStyle(0);
        G_Rectangle(frame.left, frame.bottom, frame.right - frame.left, frame.top - frame.bottom,
                    0);

        const std::string text = latin1(part.text.empty() ? part.reference : part.text);
        const double w = text.size() * kLabelPixels * 0.62 + 6, h = kLabelPixels + 4;
        const double fl = pixelX(v, frame.left), ft = pixelY(v, frame.top),
                     fb = pixelY(v, frame.bottom);
        const double maxLeft = v.width - w - 1, maxTop = v.height - kScaleBandPixels - h;
        std::vector<PixelBox> candidates;
        for (int k = 0; k < 6; ++k) candidates.push_back({fl, ft - h - 2 - k * h, 0, 0});
        candidates.insert(candidates.begin() + 1, PixelBox{fl, fb + 2, 0, 0});
        PixelBox chosen{};
        bool placed = false;
        for (PixelBox c : candidates) {
            c.left = std::clamp(c.left, 1.0, std::max(1.0, maxLeft));
            c.top = std::clamp(c.top, 1.0, std::max(1.0, maxTop));
            c.right = c.left + w, c.bottom = c.top + h;
            if (!placed) chosen = c, placed = true;
            if (std::none_of(taken.begin(), taken.end(),
                             [&](const PixelBox& t) { return t.overlaps(c); })) {
                chosen = c;
                break;
            }
        }
        taken.push_back(chosen);
        G_SetColor(kBlack);
        G_SetStyle(16);
        G_Rectangle(unitsX(v, chosen.left), unitsY(v, chosen.bottom),
                    static_cast<int32_t>(std::lround(w * v.zoom)),
                    static_cast<int32_t>(std::lround(h * v.zoom)), 0);
        G_SetColor(kWhite);
        G_Text(unitsX(v, chosen.left + 3), unitsY(v, chosen.bottom - 3), kLabelPixels * v.zoom, 0,
               text.c_str());
    }
}

}  // namespace

int32_t openBoardSurface(int32_t widthPx) {
    KRect frame;
    if (widthPx < 1 || !T_FrameTraceLines(K_OUTLINE_TRACE, K_OUTLINE_LAYER_MASK, &frame)) return 0;
    // A 5 % margin around the board, the board within widthPx both ways; 64-bit arithmetic,
    // since boards reach 2^31 units.
    const int64_t boardW = int64_t{frame.right} - frame.left,
                  boardH = int64_t{frame.top} - frame.bottom;
    const int64_t spanW = std::max<int64_t>(1, boardW * 105 / 100),
                  spanH = std::max<int64_t>(1, boardH * 105 / 100);
    // A few pixels more on every side, so that a thin board keeps its edges in the picture.
    const int64_t box = std::max(widthPx - 2 * kEdgePixels, 1);
    const auto zoom = static_cast<int32_t>(std::clamp<int64_t>(
        std::max((spanW + box - 1) / box, (spanH + box - 1) / box), 1, INT32_MAX));
    const auto widthPixels = static_cast<int32_t>(
        std::clamp<int64_t>(spanW / zoom + 2 * kEdgePixels, std::min(kMinWidthPixels, widthPx),
                            std::max(kMinWidthPixels, widthPx)));
    const auto heightPixels = static_cast<int32_t>(std::clamp<int64_t>(spanH / zoom, 1, box) +
                                                   2 * kEdgePixels + kScaleBandPixels);
    const int32_t surface = G_CreateRasterSurface(widthPixels, heightPixels);
    // The board's centre in the middle of the part above the scale band.
    const KViewRecord view{
        zoom,
        widthPixels,
        heightPixels,
        static_cast<int32_t>(frame.left + boardW / 2),
        static_cast<int32_t>(frame.bottom + boardH / 2 - int64_t{kScaleBandPixels} * zoom / 2),
        0};
    if (!surface) return 0;
    if (!G_OpenDC(surface, &view)) {
        G_DeleteSurface(surface);
        return 0;
    }
    openPicture() = {surface, view};
    return surface;
}

void drawLayout() {
    G_MapKernelColor(kKernelFront, kFrontCopper);
    G_MapKernelColor(kKernelBack, kBackCopper);
    for (const int32_t inner : kKernelInner) G_MapKernelColor(inner, kInnerCopper);
    G_MapKernelColor(kKernelPartOutline, kPartOutline);
    S_DrawSymbol(-DB_CurHier() - 400, -1, -1);  // copper areas
    T_DrawAllTraceMask(1, 1);
    V_DrawAllVias(1);
    L_DrawAllComponents(1);
    G_MapKernelColor(-1, 0);
}

void drawOutline() {
    G_SetColor(kOutlineColour);
    G_SetWidth(2);
    T_DrawAllRecords(K_OUTLINE_TRACE, 1);
    G_SetWidth(1);
}

bool closeAndSave(int32_t surface, const std::filesystem::path& png) {
    if (surface == openPicture().surface && G_ContextSurface() == surface) {
        drawPartLabels(openPicture().view);
        drawScaleBar(openPicture().view);
    }
    if (surface == openPicture().surface) openPicture() = {};
    G_CloseDC();
    const bool saved = G_SaveSurfacePng(surface, png.c_str()) == 1;
    G_DeleteSurface(surface);
    return saved;
}

bool addLegend(const std::filesystem::path& png, const std::string& title,
               const std::vector<LegendRow>& rows) {
    const QImage board(QString::fromStdString(png.string()));
    if (board.isNull()) return false;
    constexpr int kRow = 28, kWidth = 250;
    const QString titleLine = QString::fromStdString(notes().titleLine);
    const int top = titleLine.isEmpty() ? 0 : 32;
    QImage out(board.width() + kWidth,
               top + std::max(board.height(), static_cast<int>(rows.size() + 1) * kRow + 20),
               QImage::Format_RGB32);
    out.fill(Qt::black);
    QPainter p(&out);
    p.drawImage(0, top, board);
    QFont font = p.font();
    font.setPixelSize(15);
    p.setFont(font);
    p.setPen(Qt::white);
    if (!titleLine.isEmpty())
        p.drawText(12, 22,
                   QFontMetrics(font).elidedText(titleLine, Qt::ElideRight, out.width() - 24));
    const int x = board.width() + 14;
    p.drawText(x, top + 24, QString::fromStdString(title));
    for (size_t i = 0; i < rows.size(); ++i) {
        const int y = top + 40 + static_cast<int>(i) * kRow;
        p.fillRect(x, y, 36, kRow - 6,
                   QColor::fromRgb(static_cast<QRgb>(G_PaletteRgb(rows[i].colour))));
        p.drawText(x + 46, y + kRow - 11, QString::fromStdString(rows[i].text));
    }
    p.end();
    QSaveFile file(QString::fromStdString(png.string()));
    if (!file.open(QIODevice::WriteOnly) || !out.save(&file, "PNG")) return false;
    return file.commit();
}

std::vector<LegendRow> scaleLegend(const int32_t colours[16], double min, double step,
                                   const char* unit, int decimals) {
    std::vector<LegendRow> rows;
    for (int i = 15; i >= 0; --i) {
        const std::string from = numbers::fixed(min + i * step, decimals);
        const std::string to = numbers::fixed(min + (i + 1) * step, decimals);
        const std::string text = i == 15  ? from + " " + unit + " and above"
                                 : i == 0 ? "below " + to + " " + unit
                                          : from + " to " + to + " " + unit;
        rows.push_back({colours[i], text});
    }
    return rows;
}

bool writeFileAtomically(const std::filesystem::path& path, const std::string& text) {
    const std::filesystem::path temporary = path.string() + ".writing" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            std::error_code ec;
            std::filesystem::remove(temporary, ec);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) std::filesystem::remove(temporary, ec);
    return !ec;
}

void setPictureNotes(PictureNotes n) {
    notes() = std::move(n);
}

std::string thermalTitleLine(const std::string& design, double ambientC, double totalPowerW,
                             int32_t coolingDirection, double airVelocityMPerS) {
    static const char* const kFrom[] = {"", "the left", "the right", "the bottom", "the top"};
    std::string cooling = "natural convection";
    if (coolingDirection >= 1 && coolingDirection <= 4 && airVelocityMPerS > 0)
        cooling =
            "forced air " + fixed(airVelocityMPerS, 1) + " m/s from " + kFrom[coolingDirection];
    return design + " \u2013 ambient " + fixed(ambientC, 1) + " \u00B0C \u2013 " +
           fixed(totalPowerW, 2) + " W in all \u2013 " + cooling;
}

std::string fieldTitleLine(const std::string& design, const std::vector<std::string>& nets,
                           const std::string& units) {
    std::string list;
    for (const std::string& n : nets) list += (list.empty() ? "" : ", ") + n;
    return design + " \u2013 near field of " + (list.empty() ? std::string("no net") : list) +
           " \u2013 " + units;
}

std::vector<PartLabel> hottestParts(std::vector<PartTemperature> parts, size_t count) {
    std::stable_sort(parts.begin(), parts.end(),
                     [](const auto& a, const auto& b) { return a.temperatureC > b.temperatureC; });
    std::vector<PartLabel> out;
    for (size_t i = 0; i < parts.size() && i < count; ++i)
        out.push_back({parts[i].reference,
                       parts[i].reference + " " + fixed(parts[i].temperatureC, 1) + " \u00B0C"});
    return out;
}

ScaleBar scaleBarFor(double unitsPerPixel, int32_t maxPixels) {
    ScaleBar best;
    if (!(unitsPerPixel > 0) || maxPixels < 1) return best;
    // 0.01 mm upward: 1, 2, 5, 10, 20, 50 ... hundredths of a millimetre.
    for (double hundredths = 1; hundredths < 1e9; hundredths *= 10)
        for (const double m : {1.0, 2.0, 5.0}) {
            const double units = hundredths * m * qor::units::kUnitsPerMillimetre / 100;
            const double pixels = units / unitsPerPixel;
            if (pixels > maxPixels) return best;
            best.lengthUnits = static_cast<int32_t>(std::min(units, 2.0e9));
            best.pixels = static_cast<int32_t>(std::lround(pixels));
            const double lengthMm = hundredths * m / 100;
            best.text = lengthMm >= 1 ? fixed(lengthMm, 0) + " mm"
                                      : fixed(lengthMm, lengthMm >= 0.1 ? 1 : 2) + " mm";
        }
    return best;
}

}  // namespace qor::apps
