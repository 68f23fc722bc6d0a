// The exercise editor's distance and speed as the user types them under the decimal
// separators of en_GB and de_DE: the keyboard got by a click into the field or by Tab, a number
// typed, the typing ended by Tab, Enter or the ribbon's Save and Close. The number typed is the
// number held, shown and saved, and the speed and pace follow a distance typed; a number the
// field's decimals would make 0 and a text that is no number are refused where they were typed
// (the field's mark and tip), the value kept, and nothing is saved on them.
#include "EditorFixture.h"
#include "support/TypingWays.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <optional>

namespace {

QToolButton *SaveAndCloseButton(TfrmMaintenance &AForm) {
    for (QToolButton *b : AForm.findChildren<QToolButton *>())
        if (b->defaultAction() == AForm.dxmSaveAndClose && b->isVisible())
            return b;
    return nullptr;
}

// Whether a field shows the red frame of a refusal, as the user sees it.
bool ShowsRedFrame(QWidget *AField) {
    const QImage shot = AField->grab().toImage();
    const QColor edge = shot.pixelColor(1, shot.height() / 2);
    return edge.red() > 160 && edge.green() < 80 && edge.blue() < 80;
}

// A new exercise of an hour's cycling.
struct EditorNumbers : EditorTest {
    void SetUp() override {
        EditorTest::SetUp();
        main->SetActivePage(apLog);
    }
};

} // namespace

TEST_F(EditorNumbers, ANumberTypedAfterAClickOrTabIsThatNumberOrRefusedWhereItWasTyped) {
    // Keys with '.' for the locale's decimal point; the value held after them (none: refused).
    const struct {
        bool speed;
        const char *keys;
        std::optional<double> expected;
        const char *tip;
    } cases[] = {
        {false, "10", 10, nullptr},
        {false, "12.346", 12.35, nullptr},   // more decimals than shown: rounded
        {false, "0.0010", std::nullopt, "Rounds to 0 with 2 decimals"},
        {false, "ten", std::nullopt, "Not a number"},
        {true, "27.5", 27.5, nullptr},
        {true, "0.012", std::nullopt, "Rounds to 0 with 1 decimal"},
    };
    const struct {
        const char *name;
        QLocale locale;
    } locales[] = {{"en_GB", QLocale(QLocale::English, QLocale::UnitedKingdom)}, {"de_DE", QLocale(QLocale::German, QLocale::Germany)}};
    // In by Tab, by a click on the field's first digits or on its last ones, and by a click
    // into the field that Tab gave the keyboard (the cursor left in the text shown).
    const struct {
        hvtest::In in;
        bool lastPart;
    } waysIn[] = {{hvtest::In::Tab, false}, {hvtest::In::ClickPart, false}, {hvtest::In::ClickPart, true},
                  {hvtest::In::ClickAgain, true}};
    QStringList wrong;
    for (const auto &l : locales)
        for (const auto &c : cases)
            for (const auto &way : waysIn)
                for (const hvtest::Out out : {hvtest::Out::Tab, hvtest::Out::Enter, hvtest::Out::Save}) {
                    const QString keys = QString::fromLatin1(c.keys).replace(QLatin1Char('.'), l.locale.decimalPoint());
                    const QString how = QStringLiteral("%1 %2 \"%3\" in by %4%5, out by %6")
                                            .arg(QString::fromLatin1(l.name), c.speed ? QStringLiteral("speed") : QStringLiteral("distance"),
                                                 keys, hvtest::Describe(way.in, 0), way.lastPart ? QStringLiteral(" (last)") : QString(),
                                                 hvtest::Describe(out));
                    while (Master()->RecordCount() > 0) {
                        Master()->First();
                        Master()->Delete();
                    }
                    bool closed = false;
                    WhileShown([&](TfrmMaintenance &f) {
                        Choose(f, "Ann", "Cycling");
                        f.SetDuration(EncodeTime(1, 0, 0, 0));
                        THVSpinEdit *field = c.speed ? f.edtAverage : f.edtDistance;
                        field->setLocale(l.locale);
                        QLineEdit *line = hvtest::LineOf(field);
                        const int part = way.lastPart ? int(hvtest::TextParts(line->text()).size()) - 1 : 0;
                        hvtest::GetInto(field, way.in, part);
                        QTest::keyClicks(field, keys);
                        QApplication::processEvents();
                        QPointer<TfrmMaintenance> guard(&f);
                        hvtest::GetOutOf(field, out, SaveAndCloseButton(f));
                        closed = !guard || !guard->isVisible();
                        if (closed) {
                            if (!c.expected)
                                wrong << how + ": the editor closed on a number that was refused";
                            return;
                        }
                        const double held = c.expected.value_or(0);
                        if (field->value() != held || field->text() != l.locale.toString(held, 'f', field->decimals()))
                            wrong << how + QStringLiteral(": holds %1, shows %2").arg(field->value()).arg(field->text());
                        if (ShowsRedFrame(field) != !c.expected)
                            wrong << how + (c.expected ? ": marked refused" : ": not marked");
                        if (!c.expected && !(QToolTip::isVisible() && QToolTip::text() == QStringLiteral("%1: %2").arg(QString::fromLatin1(c.tip), keys)))
                            wrong << how + ": tip \"" + (QToolTip::isVisible() ? QToolTip::text() : QString()) + "\"";
                        // 10 km in the hour: 10 km/h, 6 minutes a km; nothing from a refused distance.
                        if (!c.speed && (held == 10 || held == 0) &&
                            (f.edtAverage->value() != held || f.dtPaceAvg->time() != QTime(0, held == 10 ? 6 : 0)))
                            wrong << how + QStringLiteral(": speed %1 and pace %2 for the distance").arg(f.edtAverage->value()).arg(f.dtPaceAvg->time().toString());
                        if (Master()->RecordCount() != 0)
                            wrong << how + ": saved on a refused number";
                        if (QToolButton *save = SaveAndCloseButton(f))
                            QTest::mouseClick(save, Qt::LeftButton);
                    });
                    main->InvokeNewItem(0);
                    if (Master()->RecordCount() != 1) {
                        wrong << how + ": nothing saved";
                        continue;
                    }
                    Master()->First();
                    const double saved = Master()->FieldByName(c.speed ? "Average" : "Distance")->AsFloat();
                    if (saved != c.expected.value_or(0))
                        wrong << how + QStringLiteral(": saved %1").arg(saved);
                }
    EXPECT_EQ(wrong.join(QLatin1Char('\n')).toStdString(), "");
}

// A minus is a number's own where the field holds values below 0 (a temperature, an altitude)
// and refused where it cannot (a distance), saying so; Escape while a number waits drops that
// typing only: the editor stays open on the exercise as it was, and saves it.
TEST_F(EditorNumbers, AMinusIsTakenWhereValuesGoBelowZeroAndEscapeDropsOnlyWhatWasTyped) {
    const struct {
        const char *name;
        QLocale locale;
    } locales[] = {{"en_GB", QLocale(QLocale::English, QLocale::UnitedKingdom)}, {"de_DE", QLocale(QLocale::German, QLocale::Germany)}};
    QStringList wrong;
    for (const auto &l : locales) {
        while (Master()->RecordCount() > 0) {
            Master()->First();
            Master()->Delete();
        }
        const QString where = QString::fromLatin1(l.name) + QLatin1Char(' ');
        WhileShown([&](TfrmMaintenance &f) {
            Choose(f, "Ann", "Running");
            f.SetDuration(EncodeTime(0, 50, 0, 0));
            f.edtDistance->setValue(10);
            f.edtComments->setPlainText(QStringLiteral("Tempo"));
            for (THVSpinEdit *field : {f.edtTemperature, f.edtAltitudeMin, f.edtDistance})
                field->setLocale(l.locale);
            auto typeInto = [&f](THVSpinEdit *AField, const QString &AKeys, Qt::Key AEnd) {
                f.tabMaintenance->setCurrentWidget(AField == f.edtDistance ? f.tabGeneral : f.tabAdvanced);
                QApplication::processEvents();
                hvtest::GetInto(AField, hvtest::In::ClickPart, 0);
                QTest::keyClicks(AField, AKeys);
                QTest::keyClick(AField, AEnd);
                QApplication::processEvents();
            };
            QPointer<TfrmMaintenance> guard(&f);
            typeInto(f.edtTemperature, "-5", Qt::Key_Tab);
            typeInto(f.edtAltitudeMin, "-12", Qt::Key_Tab);
            if (f.edtTemperature->value() != -5 || f.edtAltitudeMin->value() != -12 || f.edtTemperature->ShowsRefusal())
                wrong << where + QStringLiteral("temperature %1, altitude %2").arg(f.edtTemperature->value()).arg(f.edtAltitudeMin->value());
            typeInto(f.edtDistance, "-5", Qt::Key_Tab);
            if (f.edtDistance->value() != 10 || !ShowsRedFrame(f.edtDistance) ||
                !(QToolTip::isVisible() && QToolTip::text() == QStringLiteral("Cannot be negative: -5")))
                wrong << where + QStringLiteral("distance \"-5\": holds %1, tip \"%2\"").arg(f.edtDistance->value()).arg(QToolTip::isVisible() ? QToolTip::text() : QString());
            typeInto(f.edtDistance, "12", Qt::Key_Escape);
            if (!guard || !guard->isVisible()) {
                wrong << where + QStringLiteral("Escape on a distance typed closed the editor");
                return;
            }
            if (f.edtDistance->value() != 10 || f.edtDistance->text() != l.locale.toString(10.0, 'f', 2) || f.edtAverage->value() != 12)
                wrong << where + QStringLiteral("Escape: distance %1 shown \"%2\", speed %3").arg(f.edtDistance->value()).arg(f.edtDistance->text()).arg(f.edtAverage->value());
            if (QToolButton *save = SaveAndCloseButton(f))
                QTest::mouseClick(save, Qt::LeftButton);
        });
        main->InvokeNewItem(0);
        if (Master()->RecordCount() != 1) {
            wrong << where + QStringLiteral("%1 exercises saved").arg(Master()->RecordCount());
            continue;
        }
        Master()->First();
        const QString saved = QStringLiteral("%1 %2 %3 %4").arg(Master()->FieldByName("Distance")->AsFloat()).arg(Master()->FieldByName("Temperature")->AsFloat())
                                  .arg(Master()->FieldByName("AltitudeMinimum")->AsFloat()).arg(Master()->FieldByName("Comment")->AsString());
        if (saved != QStringLiteral("10 -5 -12 Tempo"))
            wrong << where + QStringLiteral("saved %1").arg(saved);
    }
    EXPECT_EQ(wrong.join(QLatin1Char('\n')).toStdString(), "");
}
