#pragma once
// The editor's diary with the device readers installed, a stand-in chart for a kind whose
// real chart is not part of the program (its file holds one number: the distance), and the
// tables of kinds put back after each test.
#include "EditorFixture.h"
#include "editor/DeviceSummary.h"
#include "editor/HeartImport.h"
#include "editor/HeartImportKinds.h"
#include "foundation/HVConstants.h"
#include "foundation/HVMainForm_Options.h"
#include "recordings/HVDeviceReaders.h"
#include "recordings/HVHeartChart.h"
#include "recordings/HeartDataFile.h"

#include <QDir>
#include <QFile>

class TStandInChart : public THeartChart {
public:
    using THeartChart::THeartChart;
    void RefreshChart() override {}
    void LoadFile(const QString &AName, const QString &AFileName, const QString &ASport) override {
        THeartChart::LoadFile(AName, AFileName, ASport);
        QString text;
        Distance = ReadTextFile(AFileName, text) ? text.trimmed().toDouble() : 0;
        SessionDateTime = EncodeDate(2024, 5, 1) + EncodeTime(6, 30, 0, 0);
        ExerciseDuration = EncodeTime(1, 0, 0, 0);
        ReadFiles << AFileName;
    }
    double Distance = 0;
    static inline QStringList ReadFiles;
};

struct HeartImportTest : EditorTest {
    TDeviceReaders savedReaders;
    THeartImportKinds savedKinds;
    TOptions savedOptions;

    void SetUp() override {
        EditorTest::SetUp();
        InitializeHVConstants();
        savedOptions = Options;
        InstallDeviceReaders();
        savedReaders = DeviceReaders();
        savedKinds = HeartImportKinds();
        main->SetActivePage(apLog);
        TStandInChart::ReadFiles.clear();
    }
    void TearDown() override {
        DeviceReaders() = savedReaders;
        HeartImportKinds() = savedKinds;
        Options = savedOptions;
        EditorTest::TearDown();
    }

    // The stand-in chart as the chart of AKind, with a loader that takes its date, duration
    // and distance.
    static void StandIn(TDeviceChart AKind) {
        DeviceReaders().Charts[size_t(AKind)] = [](QWidget *AParent) -> THeartChart * {
            return new TStandInChart(AParent);
        };
        HeartImportKinds().LoadSummary[size_t(AKind)] = [](TfrmMaintenance &AEditor, THeartChart &AChart) {
            TDeviceSummary s;
            s.Date = s.Time = AChart.SessionDateTime;
            s.Duration = AChart.ExerciseDuration;
            s.Distance = static_cast<TStandInChart &>(AChart).Distance;
            ApplyDeviceSummary(AEditor, s);
        };
    }

    // Each exercise of an FBE archive converted as a run of half an hour at its date and time.
    static void StandInFbeConverter() {
        DeviceReaders().ConvertFBEtoGF3 = [](const QString &ADate, const QString &ATime, const QString &AText) {
            EXPECT_TRUE(AText.startsWith("<StartDate>"));
            EXPECT_FALSE(AText.contains("TrainingCoachExercise"));
            THeartDataWriter w;
            const TDateTime start =
                EncodeDate(ADate.mid(6, 4).toInt(), ADate.mid(3, 2).toInt(), ADate.left(2).toInt()) +
                EncodeTime(ATime.left(2).toInt(), ATime.mid(3, 2).toInt(), 0, 0);
            w.Session(start, "Running", 1800, 5000, 300, QString());
            w.Integer("time", 0);
            w.Integer("hr", 130);
            w.EndLine();
            return QString::fromUtf8(w.Bytes().data(), qsizetype(w.Bytes().size()));
        };
    }

    static QString WriteFile(const QString &AName, const QByteArray &AText) {
        const QString path = hvtest::homeDir() + "/" + AName;
        QDir().mkpath(ExtractFilePath(path));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(AText);
        return path;
    }

    // The unsupported-file message as the import shows it for a file it refuses: the file's
    // name on a line of its own above it, with the decode log kept of a FIT file.
    static QString Refused(const QString &AFile, const QString &ALog = {}) {
        return ExtractFileName(AFile) + (ALog.isEmpty() ? QString() : "\r\n" + ALog) + "\r\n\r\n" +
               UnsupportedFileMessage;
    }

    // Imports AFiles unseen into the diary, as the main window's callers do.
    void Import(const QStringList &AFiles, int AIndex, const QString &AAthlete = "Ann") {
        auto editor = Editor();
        editor->ImportHeartFiles(AFiles, AIndex, true, false, AAthlete, false);
    }

    // Every exercise row as field name -> value, without its key.
    QList<QMap<QString, QVariant>> Rows() const {
        QList<QMap<QString, QVariant>> rows;
        hv::DataSet copy;
        copy.CloneCursor(*Master(), true);
        for (copy.First(); !copy.Eof(); copy.Next()) {
            QMap<QString, QVariant> row;
            for (int i = 0; i < copy.FieldCount(); ++i)
                if (copy.Fields(i)->FieldName() != "Key")
                    row[copy.Fields(i)->FieldName()] = copy.Fields(i)->Value();
            rows << row;
        }
        return rows;
    }
};
