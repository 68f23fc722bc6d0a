/*
 * Shows a dialog where the user types heart rates one per line, with an interval and lower and
 * upper limits, and checks them when OK closes it. ShowHeartManual then writes those values as
 * CRLF-separated text lines into a ".raw" file in the files folder.
 * TfrmMaintenance::btnManualClick calls ShowHeartManual with the editor's athlete, date, time and
 * duration, and passes a test for heart files that other exercises use. It then imports the
 * written file into the open exercise. btnOKClick only arms FCanClose; FormCloseQuery does the
 * checking. Callers can therefore rely on at least three valid rates once the dialog returns mrOk.
 */
#include "editor/Form_HeartManual.h"

#include "editor/Form_Maintenance.h"
#include "foundation/HVComboBox.h"
#include "foundation/HVDateTime.h"
#include "foundation/HVModalRunner.h"
#include "foundation/HVUtilities.h"
#include "mainwindow/ExerciseTables.h"
#include "mainwindow/Form_Main.h"
#include "platform/ui/NumberEdit.h"

#include <QFormLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TfrmHeartManual::TfrmHeartManual(QWidget *AOwner) : TfrmHVDialog(AOwner, QStringLiteral("frmHeartManual")) {
    setWindowTitle(QStringLiteral("Manual Entry"));
    btnApply->hide();
    btnApply->setEnabled(false);
    // Each of the three number edits accepts 0..9999. A 0 is still possible in the edit, and
    // FormCloseQuery refuses it.
    const auto spin = [this](const char *AName) {
        auto *edit = new hv::WholeNumberEdit(ClientArea());
        edit->setObjectName(QLatin1String(AName));
        edit->setRange(0, 9999);
        return edit;
    };
    edtInterval = spin("edtInterval");
    edtLower = spin("edtLower");
    edtUpper = spin("edtUpper");
    memHRData = new QPlainTextEdit(ClientArea());
    memHRData->setObjectName(QStringLiteral("memHRData"));
    memHRData->setTabChangesFocus(true);
    lblInfo = new QLabel(QStringLiteral("Set date, time and duration before doing this \n\n"
                                        "Enter heart rate values one     per line, e.g.\n"
                                        "136\n142\n151\n150\n144\n141"),
                         ClientArea());
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    lblInfo->setAutoFillBackground(true);
    lblInfo->setFrameShape(QFrame::StyledPanel);
    lblInfo->setMargin(6);
    // The hint panel takes the palette's tooltip colours so that it reads as a hint and not as an
    // input.
    QPalette tip = lblInfo->palette();
    tip.setColor(QPalette::Window, tip.color(QPalette::ToolTipBase));
    tip.setColor(QPalette::WindowText, tip.color(QPalette::ToolTipText));
    lblInfo->setPalette(tip);

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Interval in seconds"), edtInterval);
    fields->addRow(QStringLiteral("Lower Limit"), edtLower);
    fields->addRow(QStringLiteral("Upper Limit"), edtUpper);
    auto *left = new QVBoxLayout;
    left->addLayout(fields);
    left->addWidget(new QLabel(QStringLiteral("Heart Rate Data"), ClientArea()));
    left->addWidget(memHRData, 1);
    auto *row = new QHBoxLayout(ClientArea());
    row->addLayout(left, 1);
    row->addWidget(lblInfo, 0, Qt::AlignTop);
    lblInfo->setFixedWidth(120);
    resize(298 + 20, 321 + 45);
}

int TfrmHeartManual::ShowModal() {
    // The base dialog's modal run goes through RunModal, which wraps it.
    return RunModal(this, [this] { return TfrmHVDialog::ShowModal(); });
}

// OK only clears FCanClose, so the next close query runs the checks below. Cancel skips them
// because FCanClose stays true.
void TfrmHeartManual::btnOKClick() { FCanClose = false; }

QStringList TfrmHeartManual::HeartRateLines() const {
    QStringList lines = memHRData->toPlainText().split(QLatin1Char('\n'));
    // Trailing blank lines are dropped, so a final Enter is not a missing rate. Blank lines inside
    // the text stay and fail the check as a line that is not a number.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines;
}

void TfrmHeartManual::FormCloseQuery(bool &ACanClose) {
    TfrmHVDialog::FormCloseQuery(ACanClose);
    if (FCanClose)
        return;
    FCanClose = true;   // a Cancel after a refused OK closes at once
    ACanClose = false;
    const QStringList lines = HeartRateLines();
    QString message;
    if (edtInterval->value() == 0)
        message = QStringLiteral("You must enter an interval in seconds");
    else if (edtLower->value() == 0)
        message = QStringLiteral("You must enter a lower limit");
    else if (edtUpper->value() == 0)
        message = QStringLiteral("You must enter an upper limit");
    else if (lines.size() < 3)
        message = QStringLiteral("You must enter at least 3 heart rate values");
    else if (edtLower->value() > edtUpper->value())
        message = QStringLiteral("Lower Limit cannot be greater than the Upper Limit");
    else
        for (int i = 0; i < lines.size() && message.isEmpty(); ++i) {
            // The reader stops at "254" and reads "." decimals: anything else would cut the
            // curve short or make the file unreadable.
            bool ok = false;
            const double rate = lines[i].trimmed().toDouble(&ok);
            // A line must parse as a number from 1 to 253. For example, "0", "300" and "abc" are
            // refused, and "72.5" passes. The message counts lines from 1.
            if (!ok || !(rate >= 1 && rate <= 253))
                message = Format(QStringLiteral("Line %d is not a heart rate value."), {i + 1});
        }
    if (!message.isEmpty()) {
        MessageDlg(message, mtError, mbOK);
        return;
    }
    ACanClose = true;
}

void ShowHeartManual(const QString &AAthlete, const QString &ADateText, const QString &ATimeText,
                     const QString &ADurationText, QString &AFileName, const THeartFileTaken &ATaken) {
    Q_UNUSED(AAthlete);
    AFileName.clear();
    // The QPointer becomes null if the dialog is destroyed while it runs. TRelease deletes
    // whatever is left on every way out, including the early return and a thrown error.
    QPointer<TfrmHeartManual> form = new TfrmHeartManual;
    struct TRelease {
        QPointer<TfrmHeartManual> &form;
        ~TRelease() { delete form.data(); }
    } release{form};
    if (form->ShowModal() != mrOk || !form)
        return;
    try {
        const QStringList rates = form->HeartRateLines();
        // rates.first() and rates.last() need no empty check: mrOk is only reached after
        // FormCloseQuery accepted at least three lines. The first rate goes into the opening
        // lines, after the limits and before ATimeText.
        QStringList lines{QStringLiteral("251"), QString::number(form->edtInterval->value()), QStringLiteral("0"),
                          QString::number(form->edtLower->value()), QString::number(form->edtUpper->value()),
                          QStringLiteral("0"), QStringLiteral("0"), rates.first().trimmed(), ATimeText,
                          QStringLiteral("0")};
        // Only the middle rates are copied here. For rates 136, 142 and 151, this loop adds just
        // 142, and 151 follows the "254" line below.
        for (qsizetype i = 1; i + 1 < rates.size(); ++i)
            lines << rates[i].trimmed();
        lines << QStringLiteral("254") << rates.last().trimmed() << ADurationText << QStringLiteral("255");
        QByteArray bytes;
        for (const QString &line : lines)
            bytes += line.toUtf8() + "\r\n";
        const QString folder = GetFilesFolder();
        // The time loses its full stops, so "07.30.15" gives a name ending in "_073015.raw".
        QString name = folder + QStringLiteral("h") + ADateText + QStringLiteral("_") +
                       QString(ATimeText).remove(QLatin1Char('.')) + QStringLiteral(".raw");
        // A refused write becomes an exception so that it gets the same message as any other
        // failure. AFileName then stays empty, because it was cleared on entry.
        if (!SaveHeartDataFile(name, std::string_view(bytes.constData(), size_t(bytes.size())), ATaken))
            throw std::runtime_error("not written");
        AFileName = name;
    } catch (const std::exception &) {
        MessageDlg(QStringLiteral("There was a problem adding the manual heart rate data.  Please contact Halvoran "
                                  "support."),
                   mtError, mbOK);
    }
}

// ---- the editor's command --------------------------------------------------------------------------------

namespace {

// Whether an exercise other than the one being edited (whose own file is AOwn) refers to AName.
THeartFileTaken TakenByOthers(const QString &AOwn) {
    // The exercise's own file never counts as taken, so re-entering data for the same exercise may
    // overwrite it. Names are compared case-insensitively. Without a main window or its tables, no
    // name is taken.
    return [AOwn](const QString &AName) {
        if (AName.compare(AOwn, Qt::CaseInsensitive) == 0 || !frmMain || !frmMain->Tables())
            return false;
        hv::DataSet all;
        // The scan uses a cloned cursor over the master table, so the log's own current row does
        // not move. Every row is checked in both heart file fields.
        all.CloneCursor(*frmMain->Tables()->cdsMaster, true);
        for (all.First(); !all.Eof(); all.Next())
            for (const char *field : {"heartfile", "heartfile2"})
                if (all.FieldByName(QLatin1String(field))->AsString().compare(AName, Qt::CaseInsensitive) == 0)
                    return true;
        return false;
    };
}

} // namespace

void TfrmMaintenance::btnManualClick() {
    if (!FHeartFileName.trimmed().isEmpty() &&
        MessageDlg(QStringLiteral("You already have heart data loaded for this workout.  Do you wish to overwrite?"),
                   mtWarning, mbYes | mbNo) == mrNo)
        return;
    // An index of 0 or below means no athlete is chosen, which also covers the list's first entry.
    // A zero duration is refused as well, because the file needs a duration.
    if (cbxPerson->currentIndex() <= 0 || Duration() == 0) {
        MessageDlg(QStringLiteral("You must select an athlete and duration before entering manual heart rate data"),
                   mtError, mbOK);
        return;
    }
    QString file;
    // The date is formatted as "yymmdd" and both times as "hh.nn.ss". This matches the file name
    // and lines that ShowHeartManual builds.
    ShowHeartManual(cbxPerson->currentText(), FormatDateTime(QStringLiteral("yymmdd"), dtDate->DateTime()),
                    FormatDateTime(QStringLiteral("hh.nn.ss"), dtTime->DateTime()),
                    FormatDateTime(QStringLiteral("hh.nn.ss"), Duration()), file,
                    TakenByOthers(ExtractFileName(FHeartFileName)));
    // A cancelled dialog or a failed write leaves the name empty, so the exercise keeps its
    // earlier heart data.
    if (file.trimmed().isEmpty())
        return;
    // The full path is held while ImportHeartFiles runs. Afterwards only the file name is kept,
    // which is the form that TakenByOthers compares against.
    FHeartFileName = file;
    ImportHeartFiles(QStringList{file}, 5, false, true, cbxPerson->currentText(), false);
    FHeartFileName = ExtractFileName(file);
}
