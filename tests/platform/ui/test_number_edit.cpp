// The program's number field heard by what follows it: a number typed is given once, when the
// typing ends, never the numbers its keys pass through, and until then the field holds its
// value; Escape and a refused number give nothing. The arrow keys end the typing and step from
// the number typed, also in a field held at an end of its range; the program's setValue is
// heard at once.
#include "platform/ui/NumberEdit.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTest>

namespace number_edit_test {

// A field (20 to 255, holding AHeld) in a window with another field after it, and every value
// the field gave.
struct TNumberWindow {
    QWidget window;
    hv::WholeNumberEdit *field;
    QLineEdit *other;
    QList<int> heard;
    explicit TNumberWindow(int AHeld) {
        auto *layout = new QHBoxLayout(&window);
        field = new hv::WholeNumberEdit(&window);
        field->setRange(20, 255);
        field->setValue(AHeld);
        other = new QLineEdit(&window);
        layout->addWidget(field);
        layout->addWidget(other);
        QObject::connect(field, &QSpinBox::valueChanged, [this](int AValue) { heard << AValue; });
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        field->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
    }
    // AKeys typed one by one: what the field holds and gave after each.
    QStringList Type(const QString &AKeys) {
        QStringList seen;
        for (const QChar c : AKeys) {
            QTest::keyClicks(field, QString(c));
            seen << QStringLiteral("%1 gave [%2] holds %3").arg(Text(), Heard()).arg(field->value());
        }
        return seen;
    }
    QString Text() const { return field->findChild<QLineEdit *>()->text(); }
    QString Heard() const {
        QStringList values;
        for (int v : heard)
            values << QString::number(v);
        return values.join(QLatin1Char(' '));
    }
};

} // namespace number_edit_test

TEST(NumberEdit, ATypedNumberIsGivenOnceWhenItsTypingEnds) {
    const struct {
        const char *keys;
        Qt::Key end;
        int holds;
        const char *gave;
    } cases[] = {
        {"210", Qt::Key_Tab, 210, "210"},
        {"210", Qt::Key_Return, 210, "210"},
        {"25", Qt::Key_Escape, 200, ""},
        {"999", Qt::Key_Tab, 200, ""},   // refused: outside the range
        {"200", Qt::Key_Tab, 200, ""},   // what it held
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("\"%1\" and key %2").arg(QString::fromLatin1(c.keys)).arg(int(c.end)).toStdString());
        number_edit_test::TNumberWindow w(200);
        const QStringList seen = w.Type(QString::fromLatin1(c.keys));
        QStringList expected;
        QString text;
        for (const char *k = c.keys; *k; ++k)
            expected << QStringLiteral("%1 gave [] holds 200").arg(text += QLatin1Char(*k));
        EXPECT_EQ(seen.join(QStringLiteral("; ")).toStdString(), expected.join(QStringLiteral("; ")).toStdString())
            << "the keys were heard before the typing ended";
        QTest::keyClick(w.field, c.end);
        QApplication::processEvents();
        EXPECT_EQ(w.field->value(), c.holds);
        EXPECT_EQ(w.Heard().toStdString(), c.gave);
    }
}

TEST(NumberEdit, TheArrowsEndTheTypingAndStepFromTheNumberTyped) {
    const struct {
        int held;
        const char *keys;
        Qt::Key arrow;
        int holds;
        const char *gave;
    } cases[] = {
        {255, "200", Qt::Key_Up, 201, "200 201"},   // held at the top: the arrow still steps
        {20, "100", Qt::Key_Down, 99, "100 99"},    // held at the bottom
        {100, "255", Qt::Key_Up, 255, "255"},       // typed at the top: stays there
        {100, "30", Qt::Key_Up, 31, "30 31"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1, \"%2\"").arg(c.held).arg(QString::fromLatin1(c.keys)).toStdString());
        number_edit_test::TNumberWindow w(c.held);
        w.Type(QString::fromLatin1(c.keys));
        QTest::keyClick(w.field, c.arrow);
        QApplication::processEvents();
        EXPECT_EQ(w.field->value(), c.holds);
        EXPECT_EQ(w.Text().toStdString(), std::to_string(c.holds));
        EXPECT_EQ(w.Heard().toStdString(), c.gave);
        EXPECT_FALSE(w.field->Typing());
    }
}

TEST(NumberEdit, AValueTheProgramSetsIsHeardAtOnceAndDropsTheKeysWaiting) {
    number_edit_test::TNumberWindow w(200);
    w.field->setValue(150);
    EXPECT_EQ(w.Heard().toStdString(), "150");
    w.Type(QStringLiteral("21"));
    w.field->setValue(120);
    EXPECT_EQ(w.Heard().toStdString(), "150 120");
    EXPECT_FALSE(w.field->Typing());
    EXPECT_EQ(w.Text().toStdString(), "120");
    QTest::keyClick(w.field, Qt::Key_Tab);
    EXPECT_EQ(w.field->value(), 120);
    EXPECT_EQ(w.Heard().toStdString(), "150 120");
}
