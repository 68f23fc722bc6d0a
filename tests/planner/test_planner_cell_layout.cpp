// Where a calendar cell's lines go: whole lines only, closed up before any is left out, and a
// mark on the side away from the text that never runs into a line.
#include "planner/PlannerData.h"

#include <gtest/gtest.h>
#include <QFontMetrics>

TEST(PlannerCellLayout, WholeLinesOnlyAndAMarkForTheRest) {
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    const QFontMetrics fm(font);
    const int strip = fm.boundingRect(QStringLiteral("1")).height() + 2;
    const int text = fm.tightBoundingRect(QStringLiteral("Wbdfhklgjpqy()0%/")).height() + 1;
    ASSERT_LT(text, fm.height());
    const QStringList totals = {"51", "201 points", "20:30 / 0:00 (0%)", "223 km", "12300 Cals", "climbed 3150",
                                "9 exercises"};
    const struct {
        const char *name;
        int width, height;
        QStringList lines;
        bool fromRight;
        int drawn;          // lines drawn, the strip's included
        bool mark;
        bool markBesideLast;   // the mark shares the last line's place
    } cases[] = {
        {"room for all at the line height", 120, strip + 6 * fm.height(), totals, true, 7, false, false},
        {"closed up to the text's height", 120, strip + 6 * text, totals, true, 7, false, false},
        {"one line too few", 120, strip + 5 * fm.height(), totals, true, 6, true, true},
        {"a last line too wide to share its place", 84, strip + 3 * fm.height(),
         QStringList{"52", "1 points", "20:30 / 10:00 (205%)", "20:30 / 10:00 (205%)", "x"}, true, 3, true, false},
        {"a day's exercises: the mark on the right", 100, strip + 3 * fm.height(),
         QStringList{"15", "Run", "Bike", "Run", "Bike", "Run"}, false, 4, true, true},
        {"no room below the strip: the mark beside the week's number", 120, strip, totals, true, 1, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QRect cell(200, 100, c.width, c.height);
        const TPlannerCellLayout layout = PlannerCellLayout(cell, c.lines, c.fromRight, font);
        EXPECT_EQ(layout.Strip, QRect(200, 100, c.width, strip));
        ASSERT_EQ(layout.Lines.size(), c.drawn);
        EXPECT_EQ(!layout.More.isEmpty(), c.mark);
        for (int i = 0; i < layout.Lines.size(); ++i) {
            EXPECT_TRUE(cell.contains(layout.Lines.at(i))) << i;
            if (i > 0)
                EXPECT_EQ(layout.Lines.at(i).top(), layout.Lines.at(i - 1).bottom() + 1) << i;
        }
        if (!c.mark)
            continue;
        EXPECT_TRUE(cell.contains(layout.More));
        const QRect &last = layout.Lines.last();
        if (!c.markBesideLast) {
            // The mark has the place of the line that gave way to it.
            EXPECT_EQ(layout.More.top(), last.bottom() + 1);
            continue;
        }
        // Beside the last line, on the side away from its text and clear of it.
        EXPECT_EQ(layout.More.top(), last.top());
        const int width = fm.horizontalAdvance(c.lines.at(layout.Lines.size() - 1));
        if (c.fromRight)
            EXPECT_LE(layout.More.right() + 4, last.right() - 3 - width);
        else
            EXPECT_GE(layout.More.left() - 4, last.left() + 3 + width);
    }
}
