// Kernel texts on the Qt painter surface: the kernel's texts are 8-bit, so a temperature label's
// degree sign (byte 176) is drawn as the degree sign.
#include "qor/widgets/painter_surface.h"

#include <QImage>
#include <QPainter>

#include "fixture.h"

namespace qor::widgets {
namespace {

TEST(KernelText, OneCharacterPerByte) {
    EXPECT_EQ(KernelText("25.00\xB0"
                         "C"),
              QString::fromUtf16(u"25.00\u00B0C"));
    EXPECT_EQ(KernelText("2.2\xB5"
                         "F"),
              QString::fromUtf16(u"2.2\u00B5F"));
    EXPECT_EQ(KernelText("R1"), QStringLiteral("R1"));
    EXPECT_TRUE(KernelText("").isEmpty());
    EXPECT_TRUE(KernelText(nullptr).isEmpty());
}

TEST(PainterSurface, DrawsTheDegreeSignOfALabel) {
    App();
    const KViewRecord view{1000, 120, 60, 50000, 50000, 0};
    const auto picture = [&](const std::function<void(QPainter&)>& draw) {
        QImage image(view.width, view.height, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        draw(painter);
        return image;
    };
    const QImage drawn = picture([&](QPainter& painter) {
        PainterSurface surface;
        surface.setPainter(&painter);
        surface.begin(view);
        surface.setColor(15);
        surface.drawText(10000, 30000, 20000, 0, "25\xB0");
    });
    // The same text as Qt draws it with the degree sign itself.
    const QImage expected = picture([&](QPainter& painter) {
        QFont font = painter.font();
        font.setPixelSize(20);
        painter.setFont(font);
        painter.setPen(PaletteColour(15));
        const kernel::ViewMapping map(view);
        painter.translate(map.px(10000), map.py(30000));
        painter.drawText(QPointF(0, 0), QString::fromUtf16(u"25\u00B0"));
    });
    EXPECT_EQ(drawn, expected);
    const QImage blank = picture([](QPainter&) {});
    EXPECT_NE(drawn, blank) << "the text was drawn";
}

}  // namespace
}  // namespace qor::widgets
