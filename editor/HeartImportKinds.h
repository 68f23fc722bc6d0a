#pragma once
// What the heart-file import asks of the editor's side of each device kind: the summary loader
// that copies a chart's values into the editor, and the Polar readers that fill the editor
// themselves. Filled in InstallHeartImportKinds(); an empty entry leaves the editor as it is.

#include "recordings/HVDeviceReaders.h"

#include <array>
#include <functional>

class TfrmMaintenance;

struct THeartImportKinds {
    // Copies what AChart read into the editor's fields (the chart's kind is the index).
    using TSummaryLoader = std::function<void(TfrmMaintenance &AEditor, THeartChart &AChart)>;
    std::array<TSummaryLoader, DeviceChartCount> LoadSummary;

    // A Polar recording: reads the stored file into the chart and the chosen file's neighbours
    // (day and person files) into the editor. False when the file was refused (after its
    // message).
    std::function<bool(TfrmMaintenance &AEditor, THeartChart &AChart, const QString &AChosenFile,
                       const QString &AStoredFile, const QString &AAthlete)>
        LoadPolarSummary;
    // A Polar day file: puts each exercise of the day into the editor in turn and calls
    // AAdded after each one (which saves it in an immediate import); writes the day's note.
    std::function<void(TfrmMaintenance &AEditor, const QString &AFile, const QString &AAthlete,
                       const std::function<void()> &AAdded)>
        ImportPolarDayFile;
};

THeartImportKinds &HeartImportKinds();

// Fills HeartImportKinds() with every loader built into the editor (HeartImportKinds_Install.cpp).
void InstallHeartImportKinds();
