#pragma once
// Typing into a grid cell's date or time editor as a user does (keys where the keyboard is,
// a click held for a moment) and the ways the cell's editing ends: Enter, Tab, a click on
// another cell of the grid, a click outside the grid, the window's save.
#include "platform/ui/DateTimeEdit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <gtest/gtest.h>

namespace hvtest {

enum class CellOut { Enter, Tab, ClickInGrid, ClickOutside, Save };

inline QString Describe(CellOut AOut) {
    switch (AOut) {
    case CellOut::Enter: return QStringLiteral("Enter");
    case CellOut::Tab: return QStringLiteral("Tab");
    case CellOut::ClickInGrid: return QStringLiteral("a click on another cell");
    case CellOut::ClickOutside: return QStringLiteral("a click outside the grid");
    case CellOut::Save: return QStringLiteral("the window's save");
    }
    return {};
}

inline const CellOut kCellOuts[] = {CellOut::Enter, CellOut::Tab, CellOut::ClickInGrid, CellOut::ClickOutside, CellOut::Save};

// Each key goes where the keyboard is, as the user's do: the first one typed on a focused
// cell opens its editor.
inline void TypeWhereTheKeyboardIs(const QString &AKeys) {
    for (const QChar c : AKeys) {
        QWidget *target = QApplication::focusWidget();
        EXPECT_NE(target, nullptr);
        if (!target)
            return;
        QTest::keyClicks(target, QString(c));
    }
    QApplication::processEvents();
}

// A click as a hand makes it: pressed, a moment, released.
inline void ClickAsAHand(QWidget *AWidget, QPoint APos = QPoint()) {
    EXPECT_NE(AWidget, nullptr);
    if (!AWidget)
        return;
    const QPoint at = APos.isNull() ? AWidget->rect().center() : APos;
    QTest::mousePress(AWidget, Qt::LeftButton, {}, at);
    QApplication::processEvents();
    QTest::mouseRelease(AWidget, Qt::LeftButton, {}, at);
    QApplication::processEvents();
}

// A click on a cell of an item view.
inline void ClickCell(QAbstractItemView *AView, const QModelIndex &AIndex) {
    ClickAsAHand(AView->viewport(), AView->visualRect(AIndex).center());
}

// The visible ribbon button of a command (ribbon buttons take no keyboard).
inline QToolButton *CommandButton(QWidget *AWindow, QAction *ACommand) {
    for (QToolButton *b : AWindow->findChildren<QToolButton *>())
        if (b->defaultAction() == ACommand && b->isVisible())
            return b;
    ADD_FAILURE() << "no button for " << (ACommand ? ACommand->objectName().toStdString() : std::string("null"));
    return nullptr;
}

// What an editor says of a text it refused, where the user looks: its mark, and a tip naming
// what it takes and what was typed.
inline QString RefusalShown(const hv::DateTimeEdit *AEditor, const QString &ATyped) {
    QStringList missing;
    if (!AEditor || !AEditor->isVisible())
        return QStringLiteral("no editor shown");
    if (!AEditor->ShowsRefusal())
        missing << QStringLiteral("no mark");
    const bool date = AEditor->displayedSections() & QDateTimeEdit::DateSections_Mask;
    if (!QToolTip::isVisible() || !QToolTip::text().contains(ATyped.trimmed()) ||
        !QToolTip::text().contains(date ? QStringLiteral("month") : QStringLiteral("hours")))
        missing << QStringLiteral("tip \"%1\"").arg(QToolTip::isVisible() ? QToolTip::text() : QString());
    return missing.join(QStringLiteral(", "));
}

} // namespace hvtest
