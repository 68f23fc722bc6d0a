// A whole date typed into a date edit gives that date, however soon after the click the keys come.
#include "platform/ui/DateTimeSections.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>

TEST(DateTimeTyping, AWholeDateTypedAfterAClickGivesThatDate) {
    hv::SelectDateTimeSectionsOnClick(qApp);
    struct Case { int position; bool keysWaiting; };
    // keysWaiting: the keys arrive before the event loop turns after the click's release.
    for (const Case c : {Case{0, true}, Case{0, false}, Case{1, true}, Case{1, false}, Case{2, true}}) {
        QDateEdit edit;
        edit.setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        edit.setDate(QDate(2026, 12, 14));
        edit.show();
        QApplication::setActiveWindow(&edit);
        edit.setFocus();
        QApplication::processEvents();
        auto *line = edit.findChild<QLineEdit *>();
        ASSERT_NE(line, nullptr);
        line->setCursorPosition(c.position);
        QTest::mouseRelease(line, Qt::LeftButton, {}, QPoint(2, line->height() / 2));
        if (!c.keysWaiting)
            QApplication::processEvents();
        QTest::keyClicks(&edit, "01/01/2000");
        QApplication::processEvents();
        EXPECT_EQ(edit.date(), QDate(2000, 1, 1)) << edit.text().toStdString() << " position " << c.position << " waiting " << c.keysWaiting;
    }
}
