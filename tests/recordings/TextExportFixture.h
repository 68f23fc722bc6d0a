#pragma once
// The charts of the text exports (Cateye, HAC4, SRM, Moxy, Suunto) on files the tests write:
// a diary with one athlete's zones, and a writer of files into the test's home.
#include "foundation/HVConstants.h"
#include "foundation/HVDataModule.h"
#include "platform/credentials/Credentials.h"
#include "platform/dataset/DataSet.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"

#include <QFile>
#include <gtest/gtest.h>
#include <memory>

class TextExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        hv::SetKeyringAllowed(false);
        InitializeHVConstants();
        dm = std::make_unique<TdmHalvoran>();
        dm->cdsSport->AppendRecord({"Cycling", "km", "", "", 0, 0, ""});
        // Zone limits highest first: zone 0 above 180, zone 1 161..180, ..., zone 5 1..100.
        dm->cdsZones->AppendRecord({"Ann", "Cycling", EncodeDate(2000, 1, 1), 180, 160, 140, 120, 100});
    }
    void TearDown() override {
        hv::setClock({});
        dm.reset();
        hv::SetKeyringAllowed(true);
    }
    // AText (lines joined by CR LF) as a file of the test's home.
    static QString Write(const QString &AName, const QStringList &ALines) {
        const QString file = hvtest::homeDir() + "/" + AName;
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ALines.join("\r\n").toUtf8() + "\r\n");
        return file;
    }
    static QString Data(const QString &ARelative) { return hvtest::testDataDir() + "/" + ARelative; }
    static bool Unsupported() { return hvtest::dialogs().lastText() == UnsupportedFileMessage; }
    static TDateTime Seconds(double ASeconds) { return ASeconds / SecsPerDay; }
    std::unique_ptr<TdmHalvoran> dm;
};
