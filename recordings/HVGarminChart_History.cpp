// The Garmin chart's import of Training Center histories and TCX files: split into sessions,
// chosen in the selector, each converted into its own heart-data file.
#include "recordings/HVGarminChart.h"

#include "foundation/HVModalRunner.h"
#include "foundation/HVUtilities.h"
#include "platform/ui/MessageService.h"
#include "recordings/HVGarminSelector.h"
#include "recordings/HVUtilities_Converters.h"

#include <QApplication>
#include <algorithm>

namespace {

struct TWaitCursor {
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TGarminHistory &THVGarminChart::History() {
    if (!FHistoryFile)
        FHistoryFile = std::make_unique<TGarminHistory>();
    return *FHistoryFile;
}

bool THVGarminChart::SplitHistoryFile(const QString &AFileName, const QString &) {
    TGarminHistory &history = History();
    history.OtherSport = OtherSport;
    history.FilesFolder = GetFilesFolder();
    history.HeartFileTaken = HeartFileTaken;
    bool split = false;
    {
        TWaitCursor wait;
        split = history.SplitHistoryFile(AFileName);
    }
    if (!split)
        ShowUnsupportedFile();
    return split;
}

QStringList THVGarminChart::SelectSession(const QString &AFileName, const QString &AAthlete, bool ASingleExercise,
                                          bool AUploader, bool AAgent) {
    QStringList files;
    const bool split = SplitHistoryFile(AFileName, AAthlete);
    std::vector<TGarminSession> &sessions = History().Sessions;
    if (AAgent && std::none_of(sessions.begin(), sessions.end(),
                               [](const TGarminSession &s) { return s.ExerciseSelected; }))
        return files;
    // A file with no session to offer (empty, or a route without an activity) is said to be
    // one the program cannot read, rather than shown as an empty choice.
    if (sessions.empty()) {
        if (split)
            ShowUnsupportedFile();
        return files;
    }

    {
        TfrmHVGarminSelector form;
        form.SetSessions(sessions);
        if (RunModal(&form, [&form] { return form.ShowModal(); }) != mrOk)
            return files;
        form.Choices(sessions);
        form.hide();
    }
    QApplication::processEvents();

    TWaitCursor wait;
    for (const TGarminSession &session : sessions) {
        if (!session.ExerciseSelected)
            continue;
        if (ASingleExercise && !files.isEmpty()) {
            MessageDlg(QStringLiteral("Only the first selected exercise has been imported.\r\rTo import multiple "
                                      "exercises use the import option on the main toolbar."),
                       mtWarning, mbOK);
            break;
        }
        QString name, why;
        if (!History().ConvertSession(session, name, nullptr, &why)) {
            // The sessions written before stay; this one left nothing behind. A file that could
            // not be written is said as such, not as a file the program cannot read.
            if (why.isEmpty())
                ShowConversionFailure(AFileName);
            else
                ShowRecordingNotWritten(AFileName, name, why);
            break;
        }
        files << name;
        QApplication::processEvents();
        if (!AUploader)
            LoadFile(AAthlete, name, session.ExerciseSport);
    }
    return files;
}
