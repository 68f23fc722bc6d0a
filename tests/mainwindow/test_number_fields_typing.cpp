// Every number field of the program's forms and of their grids' cells, found by walking each
// form's widgets (every spin box that is no date or time field), read typing by one rule under
// the number formats of several system locales, with real clicks and keys: after a click a
// number inside the field's range, ended with Tab, is that number; a minus gives the negative
// number where the field holds values below 0 and is refused with the field's mark and a tip
// that says why elsewhere, the value kept; Escape while a number is typed drops the typing and
// leaves the form open. The form hears a typed number once, whole: after a number whose keys
// pass through others ("210" through 21) and Tab, its fields hold what they hold when the
// program gives that number, and after Escape what they held before. In a ribbon, Tab ends the
// typing as in a dialog: a click and another number then give that number. A count (a set's
// sets and reps) refuses a minus. The forms are those the program's installation opens: the
// main window's ribbons, the exercise editor with its sets and manual heart data, the athlete
// editor with its measurements, the zone dialogs and their suggestions, the options, a sport,
// an exercise type, a programme with its days, the programme's repetitions, the calendar's
// weeks, the weekly target and the planner's day.
#include "FormPages.h"
#include "LogFixture.h"

#include "dialogs/Form_HeartZoneSuggestion.h"
#include "dialogs/Form_HeartZones.h"
#include "dialogs/Form_Options.h"
#include "dialogs/Form_PowerZoneSuggestion.h"
#include "dialogs/Form_PowerZones.h"
#include "dialogs/Form_Sport.h"
#include "dialogs/Form_Type.h"
#include "dialogs/HVDialogRun.h"
#include "dialogs/HVUserMaintenance.h"
#include "editor/Form_HeartManual.h"
#include "editor/Form_Maintenance.h"
#include "foundation/HVGraph.h"
#include "foundation/Unit_ObjectProg.h"
#include "mainwindow/Form_Main_Chart.h"
#include "planner/Form_CustomWeeks.h"
#include "planner/Form_MaintainProgramme.h"
#include "planner/Form_PlannerMaintenance.h"
#include "planner/Form_Programme.h"
#include "planner/Form_WeeklyTarget.h"
#include "platform/core/FormatSettingsLocale.h"
#include "platform/ui/TypedField.h"
#include "support/CellTyping.h"
#include "support/TypingWays.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QHash>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QToolTip>

namespace number_fields {

// A spin box of the program's own: no date or time field, and none of a date field's calendar
// (its year).
bool IsNumberField(const QAbstractSpinBox *AField) {
    if (qobject_cast<const QDateTimeEdit *>(AField))
        return false;
    for (const QWidget *w = AField->parentWidget(); w; w = w->parentWidget())
        if (qobject_cast<const QCalendarWidget *>(w))
            return false;
    return true;
}

double ValueOf(const QAbstractSpinBox *AField) {
    if (auto *whole = qobject_cast<const QSpinBox *>(AField))
        return whole->value();
    return static_cast<const QDoubleSpinBox *>(AField)->value();
}
double MinimumOf(const QAbstractSpinBox *AField) {
    if (auto *whole = qobject_cast<const QSpinBox *>(AField))
        return whole->minimum();
    return static_cast<const QDoubleSpinBox *>(AField)->minimum();
}
double MaximumOf(const QAbstractSpinBox *AField) {
    if (auto *whole = qobject_cast<const QSpinBox *>(AField))
        return whole->maximum();
    return static_cast<const QDoubleSpinBox *>(AField)->maximum();
}
int DecimalsOf(const QAbstractSpinBox *AField) {
    auto *decimal = qobject_cast<const QDoubleSpinBox *>(AField);
    return decimal ? decimal->decimals() : 0;
}

// A number inside the field's range other than AOther, with a decimal where it takes
// decimals; nothing where the range holds one number only.
std::optional<double> NumberInside(const QAbstractSpinBox *AField, double AOther) {
    const double fraction = DecimalsOf(AField) > 0 ? 0.5 : 0;
    for (const double n : {12.0, 7.0, 3.0, 2.0, 1.0, MinimumOf(AField), MaximumOf(AField)}) {
        const double candidate = n == MinimumOf(AField) || n == MaximumOf(AField) ? n : n + fraction;
        if (candidate >= MinimumOf(AField) && candidate <= MaximumOf(AField) && candidate != AOther)
            return candidate;
    }
    return std::nullopt;
}

// A number inside the field's range whose keys pass through another it holds ("210" through
// 21, "12" through 1), so that a form hearing each key would act on a number never given;
// else any number inside.
std::optional<double> NumberThroughOthers(const QAbstractSpinBox *AField, double AOther) {
    for (const double n : {210.0, 120.0, 25.0, 12.0})
        if (n <= MaximumOf(AField) && std::floor(n / 10) >= MinimumOf(AField) && n != AOther)
            return n;
    return NumberInside(AField, AOther);
}

// ANumber given to the field as the program gives one.
void GiveNumber(QAbstractSpinBox *AField, double ANumber) {
    if (auto *whole = qobject_cast<QSpinBox *>(AField))
        whole->setValue(int(std::lround(ANumber)));
    else
        static_cast<QDoubleSpinBox *>(AField)->setValue(ANumber);
}

// The keys a user types for ANumber: the locale's digits and decimal point.
QString KeysFor(double ANumber, const QAbstractSpinBox *AField) {
    QLocale l = AField->locale();
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(ANumber, 'f', ANumber == std::floor(ANumber) ? 0 : 1);
}

// The number field with the keyboard (a cell's editor).
QAbstractSpinBox *FieldWithTheKeyboard() {
    for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (auto *spin = qobject_cast<QAbstractSpinBox *>(w))
            return spin;
    return nullptr;
}

bool CellEditor(const QWidget *AField) {
    for (const QWidget *w = AField->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
        if (qobject_cast<const QAbstractItemView *>(w))
            return true;
    return false;
}

// The tip a refusal shows, where the user looks.
QString TipShown() { return QToolTip::isVisible() ? QToolTip::text() : QString(); }

// A field of a ribbon's group (shown on the ribbon or in its group's drop-down).
bool InRibbon(const QWidget *AField) {
    for (const QWidget *w = AField->parentWidget(); w; w = w->parentWidget())
        if (qobject_cast<const hv::RibbonGroup *>(w))
            return true;
    return false;
}

// Sets and reps are counts: never below 0, whatever range a cell's editor is given.
bool CountColumn(const QAbstractItemView *AView, const QModelIndex &ACell) {
    const QString caption = AView->model()->headerData(ACell.column(), Qt::Horizontal).toString();
    return caption == QLatin1String("Sets") || caption == QLatin1String("Reps");
}

// What the fields of a window hold (a number field its value and range, a list its choice, a
// box its tick, a line its text), to compare and to put back.
class TFieldsHeld {
public:
    explicit TFieldsHeld(const QWidget *AWindow) {
        for (QWidget *w : AWindow->findChildren<QWidget *>()) {
            if (CellEditor(w))
                continue;
            THeld held{w, w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName(), {}, 0, 0};
            if (auto *date = qobject_cast<QDateTimeEdit *>(w)) {
                held.value = date->dateTime();
            } else if (auto *spin = qobject_cast<QAbstractSpinBox *>(w)) {
                if (!IsNumberField(spin))
                    continue;
                held.value = ValueOf(spin);
                held.minimum = MinimumOf(spin);
                held.maximum = MaximumOf(spin);
            } else if (auto *list = qobject_cast<QComboBox *>(w)) {
                held.value = QStringList{QString::number(list->currentIndex()), list->currentText()};
            } else if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w)) {
                held.value = static_cast<QAbstractButton *>(w)->isChecked();
            } else if (auto *line = qobject_cast<QLineEdit *>(w);
                       line && !qobject_cast<QAbstractSpinBox *>(w->parentWidget()) && !qobject_cast<QComboBox *>(w->parentWidget())) {
                held.value = line->text();
            } else {
                continue;
            }
            FHeld << held;
        }
    }

    // Every field as it was, its form told nothing.
    void PutBack() const {
        for (const THeld &held : FHeld) {
            if (!held.field)
                continue;
            const QSignalBlocker quiet(held.field.data());
            if (auto *date = qobject_cast<QDateTimeEdit *>(held.field)) {
                date->setDateTime(held.value.toDateTime());
            } else if (auto *whole = qobject_cast<QSpinBox *>(held.field)) {
                whole->setRange(int(held.minimum), int(held.maximum));
                whole->setValue(held.value.toInt());
            } else if (auto *decimal = qobject_cast<QDoubleSpinBox *>(held.field)) {
                decimal->setRange(held.minimum, held.maximum);
                decimal->setValue(held.value.toDouble());
            } else if (auto *list = qobject_cast<QComboBox *>(held.field)) {
                list->setCurrentIndex(held.value.toStringList().at(0).toInt());
                if (list->isEditable())
                    list->setEditText(held.value.toStringList().at(1));
            } else if (auto *box = qobject_cast<QAbstractButton *>(held.field)) {
                box->setChecked(held.value.toBool());
            } else if (auto *line = qobject_cast<QLineEdit *>(held.field)) {
                line->setText(held.value.toString());
            }
        }
    }

    // The fields that hold otherwise in AOther: each one's name, value and range here and there.
    QStringList Differences(const TFieldsHeld &AOther) const {
        QHash<const QWidget *, const THeld *> other;
        for (const THeld &held : AOther.FHeld)
            other.insert(held.field.data(), &held);
        QStringList differences;
        for (const THeld &held : FHeld) {
            const THeld *there = held.field ? other.value(held.field.data()) : nullptr;
            if (there && (there->value != held.value || there->minimum != held.minimum || there->maximum != held.maximum))
                differences << QStringLiteral("%1 %2 (%3 to %4), there %5 (%6 to %7)")
                                   .arg(held.name, Text(held.value)).arg(held.minimum).arg(held.maximum)
                                   .arg(Text(there->value)).arg(there->minimum).arg(there->maximum);
        }
        return differences;
    }

private:
    struct THeld {
        QPointer<QWidget> field;
        QString name;
        QVariant value;
        double minimum, maximum;
    };
    static QString Text(const QVariant &AValue) {
        return AValue.typeId() == QMetaType::QStringList ? AValue.toStringList().join(QLatin1Char(':')) : AValue.toString();
    }
    QList<THeld> FHeld;
};

class TWalk {
public:
    TWalk(QStringList &AWrong, QString AWhere) : FWrong(AWrong), FWhere(std::move(AWhere)) {}

    // Every number field of AWindow and every number cell of its grids, typed into as the
    // user does; with AOnly, the fields of those names (switched on since the last walk).
    // ASwitchedOff: a form whose number fields are all switched off (kept for later use).
    // Whether the form is still open after.
    bool Form(QWidget *AWindow, const QString &AName, const QStringList &AOnly = {}, bool ASwitchedOff = false) {
        QPointer<QWidget> window(AWindow);
        FForm = FWhere + QLatin1Char(' ') + AName;
        FTyped = 0;
        QApplication::setActiveWindow(AWindow);
        // The grids first: a field may change what they show (a programme's count of weeks
        // shows its last week).
        for (QAbstractItemView *view : AWindow->findChildren<QAbstractItemView *>()) {
            if (!window || !window->isVisible() || !AOnly.isEmpty())
                break;
            Grid(window, view);
        }
        if (!window || !window->isVisible())
            return false;
        for (QAbstractSpinBox *field : AWindow->findChildren<QAbstractSpinBox *>()) {
            if (!window || !window->isVisible())
                return false;
            // A cell's editor is walked with its grid.
            if (IsNumberField(field) && !CellEditor(field) && (AOnly.isEmpty() || AOnly.contains(field->objectName())))
                Field(window, field);
        }
        // A form opened for its numbers where none took keys was not reached as meant.
        if (!ASwitchedOff && FTyped < std::max<qsizetype>(1, AOnly.size()))
            Wrong(QStringLiteral("%1 fields took keys").arg(FTyped));
        return window && window->isVisible();
    }

private:
    void Wrong(const QString &AWhat) { FWrong << FForm + QLatin1Char(' ') + AWhat; }

    bool StillOpen(const QPointer<QWidget> &AWindow, const QString &AHow) {
        if (AWindow && AWindow->isVisible())
            return true;
        Wrong(AHow + QStringLiteral(": the form closed"));
        return false;
    }

    void Field(const QPointer<QWidget> &AWindow, QAbstractSpinBox *AField) {
        const QString name = AField->objectName();
        if (!dynamic_cast<hv::TypedField *>(AField)) {
            Wrong(name + QStringLiteral(": not one of the program's typed fields"));
            return;
        }
        hvtest::ShowPageOf(AField, AWindow);
        // A field the form shows read-only (or set with its arrows only) or switched off takes
        // no keys now.
        if (!AField->isVisible() || !AField->isEnabled() || AField->isReadOnly() || hvtest::LineOf(AField)->isReadOnly())
            return;
        ++FTyped;
        QPointer<QAbstractSpinBox> field(AField);
        auto typeInto = [&](const QString &AKeys, Qt::Key AEnd) {
            hvtest::GetInto(field, hvtest::In::ClickPart, 0);
            QTest::keyClicks(field, AKeys);
            QTest::keyClick(field, AEnd);
            QApplication::processEvents();
        };

        // A number whose keys pass through others, and Tab: the form holds what it holds when
        // the program gives that number from where the typing began. The program takes the
        // number back first, so that the form goes back where its fields do not say (the
        // programme's count of weeks shows its last week), then the fields are put back.
        if (const std::optional<double> n = NumberThroughOthers(field, ValueOf(field))) {
            const QString keys = KeysFor(*n, field);
            const QString how = QStringLiteral("%1 \"%2\" and Tab").arg(name, keys);
            const double first = ValueOf(field);
            const TFieldsHeld before(AWindow);
            typeInto(keys, Qt::Key_Tab);
            if (!StillOpen(AWindow, how) || !field)
                return;
            if (ValueOf(field) != *n)
                Wrong(how + QStringLiteral(": holds %1").arg(ValueOf(field)));
            const TFieldsHeld typed(AWindow);
            GiveNumber(field, first);
            before.PutBack();
            GiveNumber(field, *n);
            QApplication::processEvents();
            if (!StillOpen(AWindow, how + QStringLiteral(" given")) || !field)
                return;
            if (const QStringList differences = typed.Differences(TFieldsHeld(AWindow)); !differences.isEmpty())
                Wrong(how + QStringLiteral(": the form holds %1 when the number is given").arg(differences.join(QStringLiteral("; "))));
        }

        // A number inside the range.
        if (const std::optional<double> n = NumberInside(field, ValueOf(field))) {
            const QString keys = KeysFor(*n, field);
            const QString how = QStringLiteral("%1 \"%2\" and Tab").arg(name, keys);
            typeInto(keys, Qt::Key_Tab);
            if (!StillOpen(AWindow, how) || !field)
                return;
            if (ValueOf(field) != *n)
                Wrong(how + QStringLiteral(": holds %1").arg(ValueOf(field)));
        }

        // A minus.
        const double before = ValueOf(field);
        const double below = MinimumOf(field) < 0 ? -std::min(5.0, -MinimumOf(field)) : -5;
        const QString minus = KeysFor(below, field);
        const QString how = QStringLiteral("%1 \"%2\" and Tab").arg(name, minus);
        typeInto(minus, Qt::Key_Tab);
        if (!StillOpen(AWindow, how) || !field)
            return;
        const bool refused = dynamic_cast<hv::TypedField *>(field.data())->ShowsRefusal();
        if (MinimumOf(field) < 0) {
            if (ValueOf(field) != below || refused)
                Wrong(how + QStringLiteral(": holds %1%2").arg(ValueOf(field)).arg(refused ? QStringLiteral(", refused") : QString()));
        } else {
            if (ValueOf(field) != before || !refused)
                Wrong(how + QStringLiteral(": holds %1%2").arg(ValueOf(field)).arg(refused ? QString() : QStringLiteral(", not marked")));
            if (!TipShown().contains(minus) || !TipShown().contains(QStringLiteral("negative")))
                Wrong(how + QStringLiteral(": tip \"%1\"").arg(TipShown()));
        }

        // Escape while a number waits.
        if (const std::optional<double> n = NumberInside(field, ValueOf(field))) {
            const double held = ValueOf(field);
            const QString shown = hvtest::LineOf(field)->text();
            const QString keys = KeysFor(*n, field);
            const QString how = QStringLiteral("%1 \"%2\" and Escape").arg(name, keys);
            const TFieldsHeld before(AWindow);
            typeInto(keys, Qt::Key_Escape);
            if (!StillOpen(AWindow, how) || !field)
                return;
            if (ValueOf(field) != held || hvtest::LineOf(field)->text() != shown ||
                dynamic_cast<hv::TypedField *>(field.data())->Typing())
                Wrong(how + QStringLiteral(": holds %1, shows \"%2\"").arg(ValueOf(field)).arg(hvtest::LineOf(field)->text()));
            if (const QStringList differences = before.Differences(TFieldsHeld(AWindow)); !differences.isEmpty())
                Wrong(how + QStringLiteral(": the form held %1 after").arg(differences.join(QStringLiteral("; "))));
        }

        // In a ribbon, as in a dialog: a number and Tab, then a click on the field and another
        // number give that number (Tab ended the first typing, wherever the keyboard went).
        const std::optional<double> first = InRibbon(field) ? NumberInside(field, ValueOf(field)) : std::nullopt;
        if (const std::optional<double> second = first ? NumberInside(field, *first) : std::nullopt) {
            const QString how = QStringLiteral("%1 \"%2\", Tab, a click and \"%3\"").arg(name, KeysFor(*first, field), KeysFor(*second, field));
            hvtest::GetInto(field, hvtest::In::ClickPart, 0);
            QTest::keyClicks(field, KeysFor(*first, field));
            QTest::keyClick(field, Qt::Key_Tab);
            QApplication::processEvents();
            // The keyboard went on to the next field of the window's order (round to the first),
            // none that does not show.
            QWidget *next = hvtest::FocusNeighbour(field, true);
            if (QWidget *focus = QApplication::focusWidget(); !focus || (focus != next && !next->isAncestorOf(focus)))
                Wrong(how + QStringLiteral(": Tab took the keyboard to %1, not %2")
                                .arg(focus ? focus->objectName() : QStringLiteral("nothing"), next->objectName()));
            hvtest::ClickAsAHand(hvtest::LineOf(field));
            hvtest::TypeWhereTheKeyboardIs(KeysFor(*second, field));
            if (QWidget *focus = QApplication::focusWidget())
                QTest::keyClick(focus, Qt::Key_Tab);
            QApplication::processEvents();
            if (!StillOpen(AWindow, how) || !field)
                return;
            if (ValueOf(field) != *second)
                Wrong(how + QStringLiteral(": holds %1, shows \"%2\"").arg(ValueOf(field)).arg(hvtest::LineOf(field)->text()));
        }
    }

    // The number cells of a grid: those whose editor is a number field.
    void Grid(const QPointer<QWidget> &AWindow, QAbstractItemView *AView) {
        hvtest::ShowPageOf(AView, AWindow);
        if (!AView->isVisible() || !AView->model())
            return;
        QAbstractItemModel *model = AView->model();
        for (int row = 0; row < model->rowCount(); ++row)
            for (int column = 0; column < model->columnCount(); ++column) {
                const QModelIndex cell = model->index(row, column);
                if (!(model->flags(cell) & Qt::ItemIsEditable))
                    continue;
                QAbstractSpinBox *editor = OpenEditor(AView, cell);
                if (!editor)
                    continue;
                const bool number = IsNumberField(editor);
                QTest::keyClick(editor, Qt::Key_Escape);
                QApplication::processEvents();
                if (number) {
                    ++FTyped;
                    Cell(AWindow, AView, cell);
                }
                if (!AWindow)
                    return;
            }
    }

    // The editor of ACell opened as F2 does, when it is a spin box.
    static QAbstractSpinBox *OpenEditor(QAbstractItemView *AView, const QModelIndex &ACell) {
        AView->setFocus();
        AView->setCurrentIndex(ACell);
        AView->edit(ACell);
        QApplication::processEvents();
        QWidget *editor = QApplication::focusWidget();
        if (!editor || editor == AView || !AView->isAncestorOf(editor))
            return nullptr;
        if (QAbstractSpinBox *field = FieldWithTheKeyboard())
            return field;
        QTest::keyClick(editor, Qt::Key_Escape);   // a text or a list: not a number cell
        QApplication::processEvents();
        return nullptr;
    }

    // What a cell holds: its editor's value as it opens.
    static double CellValue(QAbstractItemView *AView, const QModelIndex &ACell) {
        QAbstractSpinBox *editor = OpenEditor(AView, ACell);
        const double value = editor ? ValueOf(editor) : qQNaN();
        if (editor)
            QTest::keyClick(editor, Qt::Key_Escape);
        QApplication::processEvents();
        return value;
    }

    void Cell(const QPointer<QWidget> &AWindow, QAbstractItemView *AView, const QModelIndex &ACell) {
        QPointer<QAbstractSpinBox> probe = OpenEditor(AView, ACell);
        if (!probe)
            return;
        const QString name = QStringLiteral("cell (%1, %2)").arg(ACell.row()).arg(ACell.column());
        if (!dynamic_cast<hv::TypedField *>(probe.data())) {
            Wrong(name + QStringLiteral(": not one of the program's typed fields"));
            QTest::keyClick(probe, Qt::Key_Escape);
            return;
        }
        // The editor's range and keys, read while it is open.
        const double minimum = MinimumOf(probe);
        const std::optional<double> n = NumberInside(probe, ValueOf(probe));
        const QString keys = n ? KeysFor(*n, probe) : QString();
        const bool negatives = minimum < 0 && !CountColumn(AView, ACell);
        const double below = minimum < 0 ? -std::min(5.0, -minimum) : -5;
        const QString minus = KeysFor(below, probe);
        const std::optional<double> other = n ? NumberInside(probe, *n) : std::nullopt;
        const QString otherKeys = other ? KeysFor(*other, probe) : QString();
        QTest::keyClick(probe, Qt::Key_Escape);
        QApplication::processEvents();
        // Keys typed on the cell after a click on it, ended with Enter or Escape; an editor
        // left open on a refusal is closed after.
        auto typeInto = [&](const QString &AKeys, Qt::Key AEnd) {
            hvtest::ClickCell(AView, ACell);
            hvtest::TypeWhereTheKeyboardIs(AKeys);
            if (QWidget *focus = QApplication::focusWidget())
                QTest::keyClick(focus, AEnd);
            QApplication::processEvents();
        };
        // The editor open on the cell; any editor of the grid closed.
        auto editorOnCell = [AView, ACell]() -> QAbstractSpinBox * {
            QWidget *open = AView->indexWidget(ACell);
            auto *spin = qobject_cast<QAbstractSpinBox *>(open);
            return spin || !open ? spin : open->findChild<QAbstractSpinBox *>();
        };
        auto closeEditor = [AView] {
            if (QWidget *open = QApplication::focusWidget(); open && open != AView && AView->isAncestorOf(open))
                QTest::keyClick(open, Qt::Key_Escape);
            QApplication::processEvents();
        };

        if (n) {
            const QString how = QStringLiteral("%1 \"%2\" and Enter").arg(name, keys);
            typeInto(keys, Qt::Key_Return);
            if (!StillOpen(AWindow, how))
                return;
            closeEditor();
            if (const double held = CellValue(AView, ACell); held != *n)
                Wrong(how + QStringLiteral(": holds %1").arg(held));
        }

        const double before = CellValue(AView, ACell);
        const QString how = QStringLiteral("%1 \"%2\" and Enter").arg(name, minus);
        typeInto(minus, Qt::Key_Return);
        if (!StillOpen(AWindow, how))
            return;
        const auto *typed = dynamic_cast<const hv::TypedField *>(editorOnCell());
        const bool stays = typed && typed->ShowsRefusal();
        const QString tip = TipShown();
        closeEditor();
        const double held = CellValue(AView, ACell);
        if (negatives && (held != below || stays))
            Wrong(how + QStringLiteral(": holds %1%2").arg(held).arg(stays ? QStringLiteral(", refused") : QString()));
        if (!negatives && (held != before || !stays || !tip.contains(minus) || !tip.contains(QStringLiteral("negative"))))
            Wrong(how + QStringLiteral(": holds %1%2, tip \"%3\"").arg(held).arg(stays ? QString() : QStringLiteral(", not kept marked in the cell"), tip));

        // Escape on a number other than the one the cell holds.
        const double kept = CellValue(AView, ACell);
        const QString escaped = other && kept == *n ? otherKeys : keys;
        if (escaped.isEmpty())
            return;
        const QString escape = QStringLiteral("%1 \"%2\" and Escape").arg(name, escaped);
        typeInto(escaped, Qt::Key_Escape);
        if (!StillOpen(AWindow, escape))
            return;
        if (editorOnCell())
            Wrong(escape + QStringLiteral(": the cell's editor stays open"));
        closeEditor();
        if (const double after = CellValue(AView, ACell); after != kept)
            Wrong(escape + QStringLiteral(": holds %1").arg(after));
    }

    QStringList &FWrong;
    QString FWhere;
    QString FForm;
    int FTyped = 0;   // fields and cells of the form typed into
};

// Runs AStep on the window of class T once the program shows it (in its own modal loop), then
// closes it.
template <class T> void OnceShown(const std::function<void(T &)> &AStep) {
    hvtest::whenShown<T>([AStep](T &AForm) {
        QPointer<T> guard(&AForm);
        AStep(AForm);
        if (guard && guard->isVisible())
            guard->close();
    });
}

struct NumberFields : logtest::InstalledLogWindow {
    const QLocale savedLocale;
    void SetUp() override {
        InstalledLogWindow::SetUp();
        AddAthlete(QStringLiteral("Ann"));
        dm->cdsUser->First();
        dm->cdsStatistics->AppendRecord({EncodeDate(2015, 4, 1), "Ann", 70, 0, 180, 0, 188, 48});
        AddProgramme();
    }
    void TearDown() override {
        InstalledLogWindow::TearDown();
        QLocale::setDefault(savedLocale);
    }
    // A programme with a run on the first week's Tuesday, so that its grid has a day to edit.
    static void AddProgramme() {
        TProgrammeObject *p = ProgrammeObject;
        p->SetName(QStringLiteral("Base"));
        p->SetWeekCount(2);
        p->Insert();
        const int id = p->ID();
        p->Locate("ID", id);
        p->Weeks()->SetProgID(id);
        p->Weeks()->SetWeek(0);
        p->Weeks()->Insert();
        p->Locate("ID", id);
        p->Weeks()->Locate("Week", 0);
        TExerciseObject *e = p->Weeks()->Exercises();
        e->SetProgID(id);
        e->SetWeekID(p->Weeks()->ID());
        e->SetDay(1);
        e->SetExercise(QStringLiteral("Easy Run"));
        e->SetDuration(1 / 24.0);
        e->SetDistance(10);
        e->Insert();
    }
};

} // namespace number_fields

using namespace number_fields;

TEST_F(NumberFields, EveryNumberFieldOfEveryFormReadsTypingByOneRule) {
    QStringList wrong;
    const hvtest::TTypingLocale *const locales[] = {&hvtest::kTypingLocales[1], &hvtest::kTypingLocales[0],
                                                    &hvtest::kTypingLocales[2]};
    for (const hvtest::TTypingLocale *l : locales) {
        // The window of the last locale goes before its dates would be read in this one's.
        form.reset();
        QLocale::setDefault(l->locale);
        hv::setFormatSettings(hv::FormatSettingsOf(l->locale));
        TWalk walk(wrong, QString::fromLatin1(l->name));
        auto step = [&walk](const char *AName) {
            return [&walk, AName](QWidget &AWindow) { walk.Form(&AWindow, QString::fromLatin1(AName)); };
        };
        Create(apPlanner);
        Show();
        // Wide enough for every group of the ribbons to show its fields, not a drop-down.
        form->resize(2800, 800);
        // The chart's and the heart page's ribbons are built with their pages; the chart's
        // ranges take a number once the axes do not scale themselves.
        for (const THVActivePage page : {apChart, apHeart}) {
            form->SetActivePage(page);
            for (const char *autoscale : {"dxmLeftAutoscale", "dxmRightAutoscale"})
                if (auto *a = form->findChild<QAction *>(QLatin1String(autoscale)); a && a->isChecked())
                    a->trigger();
            walk.Form(form.get(), QStringLiteral("main window"));
        }
        form->SetActivePage(apPlanner);

        OnceShown<TfrmMaintenance>([&walk](TfrmMaintenance &AForm) {
            AForm.resize(1000, 750);
            if (!walk.Form(&AForm, QStringLiteral("exercise editor")))
                return;
            // A race's numbers take keys once the exercise is a race.
            AForm.chkRace->click();
            if (!walk.Form(&AForm, QStringLiteral("exercise editor"),
                           {"edtCustomNumber1", "edtCustomNumber2", "edtCustomNumber3", "edtCustomNumber4", "edtCustomNumber5"}))
                return;
            // Manual heart data asks for an athlete and a duration first.
            AForm.cbxPerson->setCurrentIndex(AForm.cbxPerson->findText(QStringLiteral("Ann")));
            AForm.SetDuration(EncodeTime(1, 0, 0, 0));
            OnceShown<TfrmHeartManual>([&walk](TfrmHeartManual &AManual) { walk.Form(&AManual, QStringLiteral("manual heart data")); });
            AForm.dxmManual->trigger();
        });
        form->InvokeNewItem(0);
        OnceShown<TUserMaintenance>(step("athlete editor"));
        OpenAthlete(nullptr, TUserMaintenance::pgGeneral, Date());
        TDateTime date = Date();
        QString sport;
        int z[7];
        OnceShown<TfrmHeartZones>([&walk](TfrmHeartZones &AZones) {
            if (!walk.Form(&AZones, QStringLiteral("heart zones")))
                return;
            OnceShown<TfrmHeartZoneSuggestion>([&walk](TfrmHeartZoneSuggestion &AForm) {
                if (!walk.Form(&AForm, QStringLiteral("heart zone suggestion")))
                    return;
                // The other ways of suggesting take their own numbers.
                AForm.rbMaximum->click();
                if (!walk.Form(&AForm, QStringLiteral("heart zone suggestion"), {"edtMaxOnly"}))
                    return;
                AForm.rbAge->click();
                walk.Form(&AForm, QStringLiteral("heart zone suggestion"), {"edtAgeOnly"});
            });
            AZones.btnSuggest->click();
        });
        AddHeartZones(date, sport, z[0], z[1], z[2], z[3], z[4]);
        OnceShown<TfrmPowerZones>([&walk](TfrmPowerZones &AZones) {
            if (!walk.Form(&AZones, QStringLiteral("power zones")))
                return;
            OnceShown<TfrmPowerZoneSuggestion>([&walk](QWidget &AForm) { walk.Form(&AForm, QStringLiteral("power zone suggestion")); });
            AZones.btnSuggest->click();
        });
        AddPowerZones(date, sport, z[0], z[1], z[2], z[3], z[4], z[5], z[6]);
        OnceShown<TfrmOptions>(step("options"));
        form->actToolsOptions->trigger();
        OnceShown<TfrmSport>(step("sport"));
        ::AddSport();
        OnceShown<TfrmType>([&walk](TfrmType &AForm) { walk.Form(&AForm, QStringLiteral("exercise type"), {}, true); });
        AddType();
        OnceShown<TfrmProgramme>(step("programme"));
        OpenProgramme(QStringLiteral("Base"));
        OnceShown<TfrmMaintainProgramme>(step("programme repetitions"));
        RunDialogOnce<TfrmMaintainProgramme>(new TfrmMaintainProgramme);
        OnceShown<TfrmCustomWeeks>(step("calendar weeks"));
        GetCustomWeeks(4);
        OnceShown<TfrmWeeklyTarget>(step("weekly target"));
        GetWeeklyTarget(5);
        // The planner's day is shown beside the calendar, not modally.
        ShowPlannerMaintenance(QStringLiteral("Ann"), Date(), Date());
        QPointer<TfrmPlannerMaintenance> day;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *shown = qobject_cast<TfrmPlannerMaintenance *>(w); shown && shown->isVisible())
                day = shown;
        if (!day)
            wrong << QStringLiteral("no planner day was shown");
        else if (walk.Form(day, QStringLiteral("planner day")))
            day->close();
        // The forms closed go now, under the locale they were made in.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_EQ(wrong.join(QLatin1Char('\n')).toStdString(), "");
}

// The zone suggestion opened from an athlete's zones, resting 50 and maximum 200, its Maximum
// typed after a click: the 30-beat gap is kept for the number typed, never for those its keys
// pass through ("210" is no 21, which would set Resting to 0); Escape leaves Resting as it was;
// OK suggests from the numbers shown, and the zones take them.
TEST_F(NumberFields, TheZoneSuggestionHearsATypedMaximumOnce) {
    const struct {
        const char *keys;
        Qt::Key end;
        int rest, max;
        std::array<int, 5> zones;
    } cases[] = {{"210", Qt::Key_Tab, 50, 210, {210, 194, 178, 162, 146}},
                 {"25", Qt::Key_Escape, 50, 200, {200, 185, 170, 155, 140}},
                 {"60", Qt::Key_Tab, 30, 60, {60, 57, 54, 51, 48}}};
    QStringList wrong;
    for (const auto &c : cases) {
        const QString how = QStringLiteral("Maximum \"%1\" and %2").arg(QString::fromLatin1(c.keys), c.end == Qt::Key_Tab ? "Tab" : "Escape");
        OnceShown<TfrmHeartZones>([&](TfrmHeartZones &AZones) {
            OnceShown<TfrmHeartZoneSuggestion>([&](TfrmHeartZoneSuggestion &AForm) {
                QApplication::setActiveWindow(&AForm);
                if (AForm.edtRest->value() != 50 || AForm.edtMax->value() != 200) {
                    wrong << how + QStringLiteral(": opened with %1 and %2").arg(AForm.edtRest->value()).arg(AForm.edtMax->value());
                    return;
                }
                hvtest::GetInto(AForm.edtMax, hvtest::In::ClickPart, 0);
                QTest::keyClicks(AForm.edtMax, QString::fromLatin1(c.keys));
                QTest::keyClick(AForm.edtMax, c.end);
                QApplication::processEvents();
                if (AForm.edtRest->value() != c.rest || AForm.edtMax->value() != c.max)
                    wrong << how + QStringLiteral(": Resting %1, Maximum %2").arg(AForm.edtRest->value()).arg(AForm.edtMax->value());
                hvtest::ClickAsAHand(AForm.btnOK);
            });
            QApplication::setActiveWindow(&AZones);
            hvtest::ClickAsAHand(AZones.btnSuggest);
            hvtest::ClickAsAHand(AZones.btnOK);
        });
        TDateTime date = Date();
        QString sport;
        std::array<int, 5> z{};
        if (!AddHeartZones(date, sport, z[0], z[1], z[2], z[3], z[4]))
            wrong << how + QStringLiteral(": the zones were not taken");
        else if (z != c.zones)
            wrong << how + QStringLiteral(": zones %1 %2 %3 %4 %5").arg(z[0]).arg(z[1]).arg(z[2]).arg(z[3]).arg(z[4]);
    }
    EXPECT_EQ(wrong.join(QLatin1Char('\n')).toStdString(), "");
}

// The training chart at the window's usual size, its axis options dropped down from their
// collapsed group: "25", Tab, a click on the range and "30", Enter give an axis of 30 hours;
// Tab read the 25 though the keyboard had nowhere else to go in the drop-down.
TEST_F(NumberFields, TabEndsTheTypingInTheDroppedDownAxisRange) {
    Create(apChart);
    Show();
    form->resize(1280, 800);
    form->SetActivePage(apChart);
    QApplication::processEvents();
    if (auto *a = form->findChild<QAction *>(QStringLiteral("dxmLeftAutoscale")); a && a->isChecked())
        a->trigger();
    auto *range = form->findChild<QSpinBox *>(QStringLiteral("spnLeftRange"));
    ASSERT_TRUE(range);
    hv::RibbonGroup *group = nullptr;
    for (QWidget *w = range->parentWidget(); w && !group; w = w->parentWidget())
        group = qobject_cast<hv::RibbonGroup *>(w);
    ASSERT_TRUE(group);
    hvtest::ShowPageOf(group, form.get());
    ASSERT_EQ(group->level(), hv::RibbonGroup::Collapsed) << "the axis options are on the ribbon, not in a drop-down";
    hvtest::ClickAsAHand(group->dropDownButton());
    ASSERT_TRUE(range->isVisible() && range->isEnabled());
    // A click on the range, the keys, and the key that ends them where the keyboard is.
    auto typeInto = [range](const QString &AKeys, Qt::Key AEnd) {
        hvtest::ClickAsAHand(hvtest::LineOf(range));
        hvtest::TypeWhereTheKeyboardIs(AKeys);
        if (QWidget *focus = QApplication::focusWidget())
            QTest::keyClick(focus, AEnd);
        QApplication::processEvents();
    };
    typeInto(QStringLiteral("25"), Qt::Key_Tab);
    EXPECT_EQ(range->value(), 25);
    typeInto(QStringLiteral("30"), Qt::Key_Return);
    EXPECT_EQ(range->value(), 30);
    EXPECT_EQ(hvtest::LineOf(range)->text().toStdString(), "30");
    EXPECT_EQ(ChartPage()->chtSummary->LeftScaleMax(), 30);
    if (QWidget *popup = group->dropDown(); popup && popup->isVisible())
        popup->hide();
}
