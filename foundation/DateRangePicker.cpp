/*
 * A dialog that asks for a start and an end date, keeps the start from falling after the end, and
 * offers a box that pins the end to today. GetDateRange loads the given values with signals
 * blocked, runs the dialog modally and, on OK, hands back whole days. OK, Cancel, Escape and
 * closing the window all pass through CloseWith, which takes the result and runs FormCloseQuery as
 * the check.
 */
#include "foundation/DateRangePicker.h"

#include "foundation/HVCheckBox.h"
#include "foundation/HVDateTime.h"
#include "foundation/HVModalRunner.h"
#include "platform/ui/DateTimeEdit.h"
#include "platform/ui/MessageService.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

// Both pickers start at now and keep nothing in the registry. GetDateRange then sets the real
// dates and the box.
TfrmDateRangePicker::TfrmDateRangePicker(QWidget *AOwner) : TfrmHVBase(AOwner, QStringLiteral("frmDateRangePicker")) {
    setWindowTitle(QStringLiteral("Date Range"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    SetBorderStyle(bsDialog);
    setToolTip(QStringLiteral("Select a date range by dragging the mouse over the dates"));
    resize(312, 118);

    lblStart = new QLabel(QStringLiteral("Start"), this);
    lblStart->setObjectName(QStringLiteral("lblStart"));
    lblEnd = new QLabel(QStringLiteral("End"), this);
    lblEnd->setObjectName(QStringLiteral("lblEnd"));
    const QString format = hv::DateEditFormat(hv::formatSettings(), false);
    auto makePicker = [this, &format](const char *AName) {
        auto *p = new THVDateTime(this);
        p->setObjectName(QString::fromLatin1(AName));
        p->SetStoreInRegistry(false);
        p->setCalendarPopup(true);
        p->setDisplayFormat(format);
        p->SetDateTime(Now());
        return p;
    };
    dtStart = makePicker("dtStart");
    dtEnd = makePicker("dtEnd");
    chkUseToday = new THVCheckBox(QStringLiteral("Use current day for End"), this);
    chkUseToday->setObjectName(QStringLiteral("chkUseToday"));
    chkUseToday->SetStoreInRegistry(false);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(lblStart, 0, 0);
    grid->addWidget(dtStart, 0, 1);
    grid->addWidget(btnOK, 0, 2);
    grid->addWidget(lblEnd, 1, 0);
    grid->addWidget(dtEnd, 1, 1);
    grid->addWidget(btnCancel, 1, 2);
    grid->addWidget(chkUseToday, 2, 1);

    // Each picker's change keeps the range ordered. A drag sets the other picker, whose own signal
    // then fires but finds the range already ordered, so the two handlers never loop.
    connect(dtStart, &QDateTimeEdit::dateTimeChanged, this, &TfrmDateRangePicker::dtStartChange);
    connect(dtEnd, &QDateTimeEdit::dateTimeChanged, this, &TfrmDateRangePicker::dtEndChange);
    connect(chkUseToday, &QCheckBox::clicked, this, &TfrmDateRangePicker::chkUseTodayClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmDateRangePicker::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmDateRangePicker::btnCancelClick);
}

// A start moved past the end drags the end along. Start on day 5 with end on day 3 sets the end to
// day 5, and equal values are left alone.
void TfrmDateRangePicker::dtStartChange() {
    if (dtEnd->DateTime() < dtStart->DateTime())
        dtEnd->SetDateTime(dtStart->DateTime());
}

// The mirror of dtStartChange: an end moved before the start pulls the start back to it.
void TfrmDateRangePicker::dtEndChange() {
    if (dtStart->DateTime() > dtEnd->DateTime())
        dtStart->SetDateTime(dtEnd->DateTime());
}

void TfrmDateRangePicker::chkUseTodayClick() {
    const bool useToday = chkUseToday->isChecked();
    // A ticked box locks the end picker. Either way the end's date becomes today, and its time of
    // day is kept.
    dtEnd->setEnabled(!useToday);
    {
        // Set by the program, not moved by the user: the start stays where it is. While
        // the box is ticked the close refuses a start that is not before today.
        const QSignalBlocker block(dtEnd);
        dtEnd->SetDateTime(Date() + TimeOf(dtEnd->DateTime()));
    }
    // Unticked, today is an end like any the user picks: one before the start drags the
    // start with it, so the range given back is never inverted.
    if (!useToday)
        dtEndChange();
}

// Checks only when closing with OK and the box ticked. If the end's day is not after the start's
// day, the end is moved to today (time kept), the error is shown and the close is refused.
void TfrmDateRangePicker::FormCloseQuery(bool &ACanClose) {
    if (FModalResult != mrOk || !chkUseToday->isChecked())
        return;
    if (DateOf(dtEnd->DateTime()) <= DateOf(dtStart->DateTime())) {
        // Blocked so that resetting the end cannot drag the start through dtEndChange.
        const QSignalBlocker block(dtEnd);
        dtEnd->SetDateTime(Date() + TimeOf(dtEnd->DateTime()));
        MessageDlg(QStringLiteral("Start date must be less than current date"), mtError, mbOK);
        ACanClose = false;
    }
}

// Every close path funnels through here. It passes FModalResult by reference, together with the
// new result and FormCloseQuery as the check.
void TfrmDateRangePicker::CloseWith(int AResult) {
    CloseModalWithQuery(this, FModalResult, AResult, [this](bool &ACanClose) { FormCloseQuery(ACanClose); });
}

// OK does nothing while EndTypingIn returns false.
void TfrmDateRangePicker::btnOKClick() {
    if (hv::DateTimeEdit::EndTypingIn(this))
        CloseWith(mrOk);
}

void TfrmDateRangePicker::btnCancelClick() { CloseWith(mrCancel); }

// Escape and other rejects become Cancel, so they take the same close path as the button.
void TfrmDateRangePicker::reject() { btnCancelClick(); }

// The close event itself is never accepted. A window close while no result is set becomes Cancel,
// and one arriving after a result is set is ignored.
void TfrmDateRangePicker::closeEvent(QCloseEvent *AEvent) {
    AEvent->ignore();
    if (isVisible() && FModalResult == mrNone)
        CloseWith(mrCancel);
}

// Clears the result before each run so closeEvent can tell an unanswered window from one already
// closing. It returns the result stored by the close path.
int TfrmDateRangePicker::ShowModal() {
    FModalResult = mrNone;
    return RunModal(this, [this] {
        exec();
        return FModalResult;
    });
}

bool GetDateRange(TDateTime &AStart, TDateTime &AEnd, bool &AUseToday) {
    TfrmDateRangePicker picker;
    // The given dates stand as they are: only the user's changes drag the other date.
    QSignalBlocker blockStart(picker.dtStart), blockEnd(picker.dtEnd);
    picker.dtStart->SetDateTime(AStart);
    picker.dtEnd->SetDateTime(AEnd);
    picker.chkUseToday->setChecked(AUseToday);
    // With today pinned, the end shows today at its given time of day and cannot be edited.
    if (AUseToday) {
        picker.dtEnd->setEnabled(false);
        picker.dtEnd->SetDateTime(Date() + TimeOf(picker.dtEnd->DateTime()));
    }
    // Signals come back before the dialog runs, so the user's edits keep the range ordered.
    blockStart.unblock();
    blockEnd.unblock();
    // Given inverted, the range opens as the end's own change would leave it.
    if (!AUseToday)
        picker.dtEndChange();
    const bool ok = picker.ShowModal() == mrOk;
    if (ok) {
        // The start is cut to midnight and the end pushed to the end of its day, so both whole
        // days are covered.
        AStart = DateOf(picker.dtStart->DateTime());
        AEnd = EndOfTheDay(picker.dtEnd->DateTime());
        AUseToday = picker.chkUseToday->isChecked();
    }
    picker.hide();
    return ok;
}
