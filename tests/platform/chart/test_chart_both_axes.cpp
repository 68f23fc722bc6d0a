// A series drawn against the bottom axis and standing on the top one too: the top axis spans
// the same values and labels the series' points through the label callback.
#include "platform/chart/Chart.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace hv;

TEST(ChartModel, SeriesOnBothHorizontalAxesLabelsTheTopOneByPoint) {
    ChartModel m;
    m.SetSize(QSize(900, 400));
    Series &hidden = m.AddSeries(SeriesType::FastLine, "Distance");
    Series &speed = m.AddSeries(SeriesType::FastLine, "Speed");
    for (Series *s : {&hidden, &speed}) {
        s->HorizAxisBoth = true;
        for (int i = 0; i <= 10; ++i)
            s->AddXY(i * 60, s == &hidden ? i * 0.5 : 20 + i);
    }
    hidden.Active = false;
    m.TopAxis().LabelsAtPoints = true;
    QList<int> labelled;
    m.OnGetAxisLabel = [&](Axis &axis, Series *series, int index, double, QString &text) {
        if (&axis != &m.TopAxis() || !series)
            return;
        EXPECT_EQ(series, &speed);   // the first active series on the axis
        labelled << index;
        text = QString::number(hidden.Y(index), 'f', 1);
    };
    m.Layout();
    EXPECT_DOUBLE_EQ(m.TopAxis().Minimum, m.BottomAxis().Minimum);
    EXPECT_DOUBLE_EQ(m.TopAxis().Maximum, m.BottomAxis().Maximum);
    const QImage picture = m.ToImage();
    EXPECT_FALSE(picture.isNull());
    EXPECT_TRUE(labelled.contains(0));
    EXPECT_TRUE(labelled.contains(10));

    // Without the switch, points without labels of their own leave the axis to its values.
    labelled.clear();
    m.TopAxis().LabelsAtPoints = false;
    m.ToImage();
    EXPECT_TRUE(labelled.isEmpty());
}
