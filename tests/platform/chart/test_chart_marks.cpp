// Marks above or below their point, and pointers outlined in a colour of their own.
#include "platform/chart/Chart.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace hv;

namespace {

// Scans each row from the left and stops at the first pixel that passes ATest, so a row counts
// once however many pixels match. It returns the first and last matching rows, or -1 for both when
// nothing matches.
template <class Test>
std::pair<int, int> RowsWhere(const QImage &AImage, Test ATest) {
    int first = -1, last = -1;
    for (int y = 0; y < AImage.height(); ++y)
        for (int x = 0; x < AImage.width(); ++x)
            if (ATest(QColor(AImage.pixel(x, y)))) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    return {first, last};
}

// Rows of the picture in which AColour appears.
std::pair<int, int> RowsWith(const QImage &AImage, const QColor &AColour) {
    return RowsWhere(AImage, [&](const QColor &c) { return c == AColour; });
}

} // namespace

// The mark background is pure blue so its rows can be found by exact colour. Only index 2, the
// point at (5,5), gets text, so one mark box is drawn, and its place can be compared with that
// point's pixel row.
TEST(ChartMarks, ArrowLengthPlacesTheMarkAboveOrBelowItsPoint) {
    for (const int length : {10, -24}) {
        ChartModel m;
        m.Legend.Visible = false;
        Series &s = m.AddSeries(SeriesType::Point, "Start");
        s.AddXY(0, 0);
        s.AddXY(10, 10);
        s.AddXY(5, 5);
        s.Marks.Visible = true;
        s.Marks.ArrowLength = length;
        s.Marks.BackColor = QColor(0, 0, 255);
        s.OnGetMarkText = [](Series &, int AIndex, QString &AText) { AText = AIndex == 2 ? "Start" : ""; };
        const QImage image = m.ToImage(QSize(400, 400));
        // CalcPosValue turns value 5 into a pixel row on the left axis. With length 10 the blue
        // box must end at or above pointY - 10; with -24 it must start at or below pointY + 24.
        const int pointY = int(m.LeftAxis().CalcPosValue(5));
        const auto [first, last] = RowsWith(image, QColor(0, 0, 255));
        ASSERT_GE(first, 0) << length;
        if (length > 0) {
            EXPECT_LE(last, pointY - length) << "the mark stands above its point";
        } else {
            EXPECT_GE(first, pointY - length) << "the mark hangs below its point";
        }
    }
}

// The fill is pure green, so only the outline can put reddish pixels in the picture. The first
// render must have some, and after PointerPenColor is reset to an invalid QColor the second render
// must have none.
TEST(ChartMarks, PointerPenColourOutlinesThePointer) {
    ChartModel m;
    m.Legend.Visible = false;
    Series &s = m.AddSeries(SeriesType::Point, "GPS Path");
    s.AddXY(0, 0);
    s.AddXY(10, 10);
    s.Color = QColor(0, 255, 0);
    s.PointerSize = 12;
    s.PointerPenColor = QColor(255, 0, 0);
    // Edges are smoothed, so a pixel counts as red when red clearly leads.
    const auto reddish = [](const QColor &c) { return c.red() > c.green() + 60 && c.red() > c.blue() + 60; };
    QImage image = m.ToImage(QSize(300, 300));
    EXPECT_GE(RowsWhere(image, reddish).first, 0);
    s.PointerPenColor = QColor();  // back to a darker shade of the fill
    image = m.ToImage(QSize(300, 300));
    EXPECT_LT(RowsWhere(image, reddish).first, 0);
}
