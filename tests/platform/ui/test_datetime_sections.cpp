// A click into a date or time edit selects the part under it, so typed digits replace that part.
#include "platform/ui/DateTimeSections.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>
#include <QTimeEdit>

namespace {

// A click that leaves the cursor at the text position, then the typed keys.
void ClickAndType(QDateTimeEdit &AEdit, int APosition, const char *AKeys) {
    auto *line = AEdit.findChild<QLineEdit *>();
    ASSERT_NE(line, nullptr);
    // The edit has the keyboard, as the click's press gives it.
    AEdit.show();
    QApplication::setActiveWindow(&AEdit);
    AEdit.setFocus();
    QApplication::processEvents();
    line->setCursorPosition(APosition);
    QTest::mouseRelease(line, Qt::LeftButton, {}, QPoint(2, line->height() / 2));
    QApplication::processEvents();
    QTest::keyClicks(&AEdit, AKeys);
}

} // namespace

TEST(DateTimeSections, ATypedDurationReplacesThePartClickedIn) {
    hv::SelectDateTimeSectionsOnClick(qApp);
    hv::SelectDateTimeSectionsOnClick(qApp); // once is enough
    struct Case { int position; const char *keys; QTime expected; };
    const Case cases[] = {
        {1, "0130", QTime(1, 30, 0)},  // inside the hours, then on into the minutes
        {0, "0130", QTime(1, 30, 0)},
        {3, "45", QTime(0, 45, 0)},    // just after the first colon
        {4, "45", QTime(0, 45, 0)},
        {7, "09", QTime(0, 0, 9)},
        {8, "09", QTime(0, 0, 9)},     // at the end: the last part
    };
    for (const Case &c : cases) {
        QTimeEdit edit;
        edit.setDisplayFormat(QStringLiteral("HH:mm:ss"));
        edit.setTime(QTime(0, 0));
        ClickAndType(edit, c.position, c.keys);
        EXPECT_EQ(edit.time(), c.expected) << "position " << c.position << " keys " << c.keys;
    }

    QDateEdit date;
    date.setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    date.setDate(QDate(2026, 12, 14));
    ClickAndType(date, 4, "03");
    EXPECT_EQ(date.date(), QDate(2026, 3, 14));

    // A selection the user dragged stays; a read-only edit is left alone.
    QTimeEdit dragged;
    dragged.setDisplayFormat(QStringLiteral("HH:mm:ss"));
    dragged.show();
    auto *line = dragged.findChild<QLineEdit *>();
    line->setSelection(0, 5);
    QTest::mouseRelease(line, Qt::LeftButton, {}, QPoint(2, line->height() / 2));
    QApplication::processEvents();
    EXPECT_EQ(line->selectedText(), "00:00");
    dragged.setReadOnly(true);
    line->setCursorPosition(4);
    QTest::mouseRelease(line, Qt::LeftButton, {}, QPoint(2, line->height() / 2));
    QApplication::processEvents();
    EXPECT_FALSE(line->hasSelectedText());
}
