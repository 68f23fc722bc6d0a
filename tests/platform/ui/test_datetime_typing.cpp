// A whole date typed into a date edit gives that date: after a click, however soon the keys come,
// and over a selection of the whole text.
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

// Select all, a drag over the whole text or a click on the first part, then a whole date typed:
// that date, in every date format, whatever day the edit showed before.
TEST(DateTimeTyping, AWholeDateTypedOverASelectionGivesThatDate) {
    hv::SelectDateTimeSectionsOnClick(qApp);
    struct Case { const char *format; QDate before; const char *typed; QDate expected; };
    const Case cases[] = {
        {"dd/MM/yyyy", QDate(2026, 12, 14), "31/12/1999", QDate(1999, 12, 31)},
        {"dd/MM/yyyy", QDate(2026, 12, 14), "15/06/2001", QDate(2001, 6, 15)},
        {"dd/MM/yyyy", QDate(2026, 2, 14), "31/12/1999", QDate(1999, 12, 31)},  // no 31st in the month shown
        {"d/M/yyyy", QDate(2026, 12, 14), "5/6/2001", QDate(2001, 6, 5)},
        {"MM/dd/yyyy", QDate(2026, 12, 14), "06/15/2001", QDate(2001, 6, 15)},
        {"yyyy-MM-dd", QDate(2026, 12, 14), "1999-12-31", QDate(1999, 12, 31)},
        {"dd.MM.yy", QDate(2026, 12, 14), "15.06.01", QDate(2001, 6, 15)},
    };
    enum Selection { SelectAll, Dragged, Clicked };
    for (const Case &c : cases)
        for (const Selection how : {SelectAll, Dragged, Clicked}) {
            QDateEdit edit;
            edit.setDisplayFormat(QString::fromLatin1(c.format));
            edit.setDate(c.before);
            edit.show();
            QApplication::setActiveWindow(&edit);
            edit.setFocus();
            QApplication::processEvents();
            auto *line = edit.findChild<QLineEdit *>();
            ASSERT_NE(line, nullptr);
            if (how == Clicked) {
                line->setCursorPosition(1);
                QTest::mouseRelease(line, Qt::LeftButton, {}, QPoint(2, line->height() / 2));
                QApplication::processEvents();
            } else {
                if (how == Dragged)
                    line->setSelection(0, int(line->text().size()));
                else
                    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
                ASSERT_EQ(line->selectedText(), line->text()) << c.format;
            }
            QTest::keyClicks(&edit, c.typed);
            QApplication::processEvents();
            EXPECT_EQ(edit.date(), c.expected) << c.format << " typed " << c.typed << " shows " << edit.text().toStdString()
                                               << " selection " << int(how);
        }
}
