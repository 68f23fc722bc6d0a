#pragma once
// The device charts, converters and row readers that the heart-file import and the heart page
// reach by kind. Each reader fills its own entry in InstallDeviceReaders(); an entry left empty
// means that kind cannot be read yet, and callers say so instead of failing.

#include "platform/core/HVCompat.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

class QWidget;
class THeartChart;
class THeartDataObject;
class TGarminConnectHeartDataObject;

// The fourteen device charts, in the order of the import's device table.
enum class TDeviceChart {
    Polar,          // chtHRM, ".hrm"
    PowerTap,       // chtPowerTap, ".tap"
    SLG,            // chtSLG, ".sl2"
    Timex,          // chtTimex, ".tmx"
    Cardio,         // chtCardio, ".raw"
    HAC4,           // chtHAC4, ".txt"
    Suunto,         // chtSuunto, ".sdf"
    Garmin,         // chtGarmin, ".gf3"
    SRM,            // chtSRM, ".srm"
    Cateye,         // chtCateye, ".cat"
    Tacx,           // chtTacx, ".tax"
    CompuTrainer,   // chtCompuTrainer, ".cpt"
    iBike,          // chtiBike, ".ibk"
    Moxy,           // chtMoxy, ".mox"
};
constexpr int DeviceChartCount = 14;

// The component name of a chart kind ("chtGarmin"), as settings and object names know it.
QString DeviceChartName(TDeviceChart AKind);

struct TDeviceReaders {
    // Makes a new chart of each kind (owned by AParent).
    using TChartMaker = std::function<THeartChart *(QWidget *AParent)>;
    std::array<TChartMaker, DeviceChartCount> Charts;

    // Converters of a device file (AFrom) into the file the import stores (ATo). False when
    // nothing usable was written; the converter has then shown its own message, which names
    // the file.
    using TConverter = std::function<bool(const QString &AFrom, const QString &ATo)>;
    TConverter ConvertGPXtoGF3, ConvertPolarXMLtoGF3, ConvertTimexPWXtoGF3, ConvertCompuTrainerPWXtoGF3,
        ConvertKettlerToPowerTap;
    // The heart-data lines of one exercise of a Suunto FBE archive (date text, time text, its XML).
    std::function<QString(const QString &ADate, const QString &ATime, const QString &AText)> ConvertFBEtoGF3;

    // Garmin history and TCX files: the user (or, with AAgent, the new sessions) chooses sessions
    // of AFile; each is written into the heart-files folder and its full path returned.
    std::function<QStringList(const QString &AFile, const QString &AAthlete, bool ASingleExercise, bool AUploader,
                              bool AAgent)>
        SelectGarminSession;
    // SLG files: the chosen session is written as ".sl2" and loaded into AChart (an SLG chart,
    // which keeps the session's summary); its full path, or "" when none was chosen.
    std::function<QString(THeartChart &AChart, const QString &AFile, const QString &AAthlete)> SelectSLGSession;
    // Session start times read from a chosen file's name (PowerTap, CompuTrainer); they throw
    // std::exception when the name holds none.
    std::function<TDateTime(const QString &AFileName)> PowerTapSessionTime, CompuTrainerSessionTime;

    // Rows of exported lists: a PoolMate data row; a Garmin Connect header giving the reader of
    // its data rows (nullptr for a row that cannot be read), none for a line that is no such
    // header.
    std::function<std::unique_ptr<THeartDataObject>(const QString &ALine)> ReadPoolMateExercise;
    using TGarminConnectRowReader = std::function<std::unique_ptr<TGarminConnectHeartDataObject>(const QString &ALine)>;
    std::function<TGarminConnectRowReader(const QString &AHeader)> ReadGarminConnectColumns;
};

TDeviceReaders &DeviceReaders();
// A new chart of AKind, or nullptr while that kind has no chart.
THeartChart *MakeDeviceChart(TDeviceChart AKind, QWidget *AParent);

// Fills DeviceReaders() with every reader built into the program (HVDeviceReaders_Install.cpp).
// Called once at start-up; tests call it too.
void InstallDeviceReaders();
