// Draws the two splash pictures once: splash.jpg (what shows) and splash_mask.jpg (its
// opacity: white opaque, black transparent). Built by hand, not by the project:
//   g++ -std=c++20 -fPIC -I. resources/splash/make_splash.cpp platform/image/Jpeg.cpp \
//       $(pkg-config --cflags --libs Qt6Gui) -ljpeg -o /tmp/make_splash
//   QT_QPA_PLATFORM=offscreen /tmp/make_splash resources/splash
#include "platform/image/Jpeg.h"
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

// The output folder is the first argument, or the current folder when none is given; the exit code
// is 0 only when both pictures were saved, otherwise 1.
int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    const QString dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    const QSize size(500, 290);
    // The card is inset 14 pixels on every side (500 - 2 * 14 = 472 wide, 290 - 2 * 14 = 262
    // high), which leaves room in the mask for the shadow around it.
    const QRectF card(14, 14, 472, 262);
    QPainterPath shape;
    // The same rounded path fills the picture, clips the hills and the trace, and becomes the
    // opaque part of the mask, so the picture and the mask line up pixel for pixel.
    shape.addRoundedRect(card, 26, 26);

    QImage picture(size, QImage::Format_RGB32);
    // This colour only shows outside the card, where the mask is black or the grey of the shadow.
    picture.fill(QColor(18, 28, 46));
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient sky(card.topLeft(), card.bottomRight());
        sky.setColorAt(0.0, QColor(16, 52, 96));
        sky.setColorAt(0.55, QColor(22, 86, 140));
        sky.setColorAt(1.0, QColor(236, 118, 48));
        p.fillPath(shape, sky);
        // The glow fades from alpha 150 at (380, 70) to nothing at radius 160, which lightens the
        // upper right of the sky.
        QRadialGradient glow(QPointF(380, 70), 160);
        glow.setColorAt(0, QColor(255, 210, 140, 150));
        glow.setColorAt(1, QColor(255, 210, 140, 0));
        p.fillPath(shape, glow);
        // Hills of an endurance course.
        QPainterPath hills;
        hills.moveTo(card.left(), 230);
        // The x steps are 4 pixels from 0 to 472, 119 points in all. The height is 214 less two
        // sines of amplitude 18 and 9, so the ridge stays between 187 and 241; at x = 0 it is
        // exactly 214.
        for (int x = 0; x <= 472; x += 4)
            hills.lineTo(card.left() + x, 214 - 18 * std::sin(x / 55.0) - 9 * std::sin(x / 17.0));
        hills.lineTo(card.right(), card.bottom());
        hills.lineTo(card.left(), card.bottom());
        hills.closeSubpath();
        // The hills run out to the card's square corners, so the clip keeps them inside the
        // rounded ones. It stays set for the trace and is lifted only before the text.
        p.setClipPath(shape);
        p.fillPath(hills, QColor(10, 34, 58, 210));
        // A heart-rate trace across the card.
        QPainterPath trace;
        const double base = 150;
        trace.moveTo(40, base);
        const double beats[] = {0, -6, 8, -62, 40, -10, 0};
        double x = 40;
        // Each beat is a 40-pixel flat run, then seven points 7 pixels apart that follow the
        // offsets in beats (negative is upward). Four beats advance x by 4 * (40 + 49) = 356, from
        // 40 to 396, and the last line runs flat to 460.
        for (int beat = 0; beat < 4; ++beat) {
            trace.lineTo(x += 40, base);
            for (double dy : beats)
                trace.lineTo(x += 7, base + dy);
        }
        trace.lineTo(460, base);
        // The trace is drawn twice: first as a wide, faint white halo, then as the thin red line
        // on top of it.
        p.setPen(QPen(QColor(255, 255, 255, 90), 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(trace);
        p.setPen(QPen(QColor(255, 92, 72), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(trace);
        p.setClipping(false);
        // Title.
        QFont title(QStringLiteral("DejaVu Sans"), 30, QFont::Bold);
        p.setFont(title);
        p.setPen(Qt::white);
        p.drawText(QRectF(44, 36, 420, 50), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Halvoran Runvale"));
        QFont sub(QStringLiteral("DejaVu Sans"), 12);
        p.setFont(sub);
        p.setPen(QColor(220, 232, 245));
        p.drawText(QRectF(46, 84, 420, 24), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Training diary for endurance athletes"));
        QFont small(QStringLiteral("DejaVu Sans"), 9);
        p.setFont(small);
        p.setPen(QColor(235, 240, 248));
        p.drawText(QRectF(44, 240, 412, 20), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Loading your diary..."));
    }

    // Each pixel's grey level is the opacity of the same pixel in the picture.
    QImage mask(size, QImage::Format_RGB32);
    mask.fill(Qt::black);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        // A soft shadow under the card, then the card itself fully opaque.
        for (int i = 12; i >= 1; --i) {
            QPainterPath s;
            s.addRoundedRect(card.adjusted(-i, -i + 4, i, i + 4), 26 + i, 26 + i);
            const int g = 120 - i * 9;
            p.fillPath(s, QColor(g, g, g));
        }
        p.fillPath(shape, Qt::white);
    }

    // Because of the &&, the mask is not written when saving the picture fails.
    const bool ok = hv::SaveJpeg(picture, dir + QStringLiteral("/splash.jpg"), 92) &&
                    hv::SaveJpeg(mask, dir + QStringLiteral("/splash_mask.jpg"), 95);
    return ok ? 0 : 1;
}
