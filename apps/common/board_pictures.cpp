/*
 * Draws the open design through the kernel into a PNG and adds a colour legend with Qt. A picture
 * takes openBoardSurface, then drawLayout, drawOutline and any other drawing while its context is
 * open, then closeAndSave, which closes the context, saves the PNG and frees the surface.
 * addLegend then reads that PNG back and writes it over itself, widened by a legend column whose
 * rows scaleLegend builds; writeFileAtomically writes text through a temporary file.
 */
#include "board_pictures.h"

#include <unistd.h>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <algorithm>
#include <fstream>

#include "qor/kernel/kernel.h"
#include "qor/platform/number_text.h"

namespace qor::apps {

const int32_t kHeatColours[16] = {21, 27,  33,  39,  45,  51,  49,  47,
                                  82, 118, 154, 190, 226, 220, 208, 196};

int32_t openBoardSurface(int32_t widthPx) {
    KRect frame;
    if (!T_FrameTraceLines(K_OUTLINE_TRACE, K_OUTLINE_LAYER_MASK, &frame)) return 0;
    // A 5 % margin around the board; 64-bit arithmetic, since boards reach 2^31 units / 105.
    const int64_t boardW = int64_t{frame.right} - frame.left,
                  boardH = int64_t{frame.top} - frame.bottom;
    // Units per pixel, never below 1. Example: a board 200000 units wide at 1000 pixels gives
    // 200000 * 105 / 100 / 1000 = 210, and a board 100000 units high then takes 105000 / 210 = 500
    // pixels, which is kept within 1..20000.
    const auto zoom = static_cast<int32_t>(std::max<int64_t>(1, boardW * 105 / 100 / widthPx));
    const auto heightPx =
        static_cast<int32_t>(std::clamp<int64_t>(boardH * 105 / 100 / zoom, 1, 20000));
    const int32_t surface = G_CreateRasterSurface(widthPx, heightPx);
    // The view is centred on the middle of the outline's frame, so the margin is split evenly on
    // both sides.
    const KViewRecord view{zoom,
                           widthPx,
                           heightPx,
                           static_cast<int32_t>(frame.left + boardW / 2),
                           static_cast<int32_t>(frame.bottom + boardH / 2),
                           0};
    // The result is also 0 when the surface cannot be created or its context cannot be opened.
    if (!surface || !G_OpenDC(surface, &view)) return 0;
    return surface;
}

void drawLayout() {
    // Drawn in this order, so traces, vias and components paint over the copper areas.
    S_DrawSymbol(-DB_CurHier() - 400, -1, -1);  // copper areas
    T_DrawAllTraceMask(1, 1);
    V_DrawAllVias(1);
    L_DrawAllComponents(1);
}

void drawOutline() {
    G_SetColor(11);
    T_DrawAllRecords(-1, 1);
}

bool closeAndSave(int32_t surface, const std::filesystem::path& png) {
    G_CloseDC();
    // Only a result of exactly 1 counts as saved; the surface is deleted either way, so its handle
    // must not be used afterwards.
    const bool saved = G_SaveSurfacePng(surface, png.c_str()) == 1;
    G_DeleteSurface(surface);
    return saved;
}

bool addLegend(const std::filesystem::path& png, const std::string& title,
               const std::vector<LegendRow>& rows) {
    const QImage board(QString::fromStdString(png.string()));
    if (board.isNull()) return false;
    constexpr int kRow = 28, kWidth = 250;
    // The legend column is 250 pixels wide, and the height grows past the board's when the rows
    // need it: 16 rows take 17 * 28 + 20 = 496 pixels.
    QImage out(board.width() + kWidth,
               std::max(board.height(), static_cast<int>(rows.size() + 1) * kRow + 20),
               QImage::Format_RGB32);
    out.fill(Qt::black);
    QPainter p(&out);
    p.drawImage(0, 0, board);
    QFont font = p.font();
    font.setPixelSize(15);
    p.setFont(font);
    p.setPen(Qt::white);
    const int x = board.width() + 14;
    p.drawText(x, 24, QString::fromStdString(title));
    for (size_t i = 0; i < rows.size(); ++i) {
        const int y = 40 + static_cast<int>(i) * kRow;
        p.fillRect(x, y, 36, kRow - 6,
                   QColor::fromRgb(static_cast<QRgb>(G_PaletteRgb(rows[i].colour))));
        p.drawText(x + 46, y + kRow - 11, QString::fromStdString(rows[i].text));
    }
    p.end();
    // QSaveFile replaces the PNG only on commit, so a failed save leaves the board picture as it
    // was; the painter is ended first so that the image is complete.
    QSaveFile file(QString::fromStdString(png.string()));
    if (!file.open(QIODevice::WriteOnly) || !out.save(&file, "PNG")) return false;
    return file.commit();
}

std::vector<LegendRow> scaleLegend(const int32_t colours[16], double min, double step,
                                   const char* unit, int decimals) {
    std::vector<LegendRow> rows;
    // Rows run from index 15 at the top down to 0. With min 25, step 1 and one decimal, the top
    // row reads "40.0 °C and above", index 5 reads "30.0 to 31.0 °C" and the bottom row reads
    // "below 26.0 °C".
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
    // The process id in the temporary name keeps two processes writing the same path apart; the
    // text is renamed over path only after the stream reports no error.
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

}  // namespace qor::apps
