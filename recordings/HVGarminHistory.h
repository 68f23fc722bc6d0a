#pragma once
// Garmin Training Center histories (.hst) and TCX files (a history section, activities, or a
// multisport session) split into sessions, and one session written as a heart-data file
// named by its local start time. The text is lower-cased once and namespace prefixes are
// dropped from tags, so elements are found by their plain lower-case names. No widgets here:
// THVGarminChart::SelectSession shows the sessions and converts the chosen ones.

#include "platform/core/HVCompat.h"
#include "recordings/HeartDataFile.h"

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

// One session of a history, as the selector lists it.
struct TGarminSession {
    TDateTime ExerciseDateTime = 0;   // local start
    TDateTime ExerciseDuration = 0;   // 0 when the history form does not give it
    int ExerciseDistance = 0;         // metres, 0 when not given
    QString ExerciseSport;
    qint64 ExerciseStartIndex = -1;   // the session's text in the history text, or -1
    qint64 ExerciseEndIndex = -1;     // its end, or -1 (TCX history section), -2 (TCX activities)
    bool ExerciseSelected = false;
    bool ExerciseNew = false;         // no heart-data file of this start time yet
    // Minutes east of UTC at the session's own start; every local time of the session uses it.
    int Offset = 0;
};

class TGarminHistory {
public:
    TGarminHistory();

    QString OtherSport;    // the name of Garmin's "other" sport; empty: "Other"
    QString FilesFolder;   // where session files go; empty: the heart-files folder
    // Which names of session files are taken (SaveHeartDataFile): a session never replaces
    // another recording that has its start's name. None by default.
    THeartFileTaken HeartFileTaken;

    // The sessions in start-time order (no two start at the same time).
    std::vector<TGarminSession> Sessions;

    // Fills Sessions from the file: ".hst" and ".tcx" by their lower-cased extension, any other
    // file gives no session. False with the reason when the file or a value does not read;
    // the sessions found before the failure stay.
    bool SplitHistoryFile(const QString &AFileName, QString *AError = nullptr);
    bool SplitHSTHistory(const QByteArray &ABytes, QString *AError = nullptr);
    bool SplitTCXHistory(const QByteArray &ABytes, QString *AError = nullptr);

    // The sport of the session whose text is at APosition, from the section it lies in.
    QString GetMultiSportName(size_t APosition) const;

    // The heart-data file of a session: the heart-files folder + "yyyymmdd_hhnnss.gf3".
    QString SessionFileName(TDateTime ALocalStart) const;

    // Writes one session as a heart-data file (see SessionFileName) and sets AFileName to it.
    // AStart/AEnd as the session's row holds them; AOffset the row's minutes east of UTC.
    // ANotWritten: the system's reason when the session read but its file could not be written
    // (as on a full disk); AFileName then names that file.
    bool ConvertTCXActivityToGF3(const QString &ASport, qint64 AStart, qint64 AEnd, QString &AFileName, int AOffset,
                                 TDateTime AStartTime, QString *AError = nullptr,
                                 QString *ANotWritten = nullptr) const;
    bool ConvertSession(const TGarminSession &ASession, QString &AFileName, QString *AError = nullptr,
                        QString *ANotWritten = nullptr) const;
    // The heart-data bytes of that session.
    bool SessionText(const QString &ASport, qint64 AStart, qint64 AEnd, int AOffset, TDateTime AStartTime,
                     std::string &AOut, QString *AError = nullptr) const;

    // The history text as searched: lower case, tags without namespace prefixes.
    const std::string &HistoryText() const { return FHistoryFile; }

private:
    void LoadText(const QByteArray &ABytes);
    void SectionPositions(std::string_view AOpening, size_t AFrom, size_t ATo, bool AWords);
    bool AddSession(int64_t AUtcStart, TDateTime ADuration, int ADistance, const QString &ASport, qint64 AStart,
                    qint64 AEnd, QString *AError);

    std::string FHistoryFile;
    size_t FRunning = 0, FBiking = 0, FOther = 0, FMultiSport = 0;
};

// Every value of AInner inside each AOuter element (opening matched with attributes); an
// empty text for an element without it.
QStringList GetNestedTagValues(const QString &AText, const QString &AOuter, const QString &AInner);
