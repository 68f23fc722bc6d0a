#pragma once
// A data module with the sports and zones the device-chart tests use, and the helpers they
// share: files in the test's home, and the scripted answers to every message box.
#include "foundation/HVConstants.h"
#include "foundation/HVDataModule.h"
#include "platform/credentials/Credentials.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"

#include <QFile>
#include <gtest/gtest.h>
#include <memory>

class RecordingsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        hv::SetKeyringAllowed(false);
        InitializeHVConstants();
        dm = std::make_unique<TdmHalvoran>();
        for (const auto &[sport, unit] : {std::pair{"Running", "km"}, {"Cycling", "miles"}, {"Spinning", "km"}})
            dm->cdsSport->AppendRecord({sport, unit, "", "", 0, 0, ""});
        for (const char *sport : {"Running", "Cycling", "Spinning"})
            dm->cdsZones->AppendRecord({"Ann", sport, EncodeDate(2000, 1, 1), 180, 160, 140, 120, 100});
    }
    void TearDown() override {
        dm.reset();
        hv::SetKeyringAllowed(true);
    }
    // AText written as AName in the test's home; its full path.
    static QString Write(const QString &AName, const QByteArray &AText) {
        const QString file = hvtest::homeDir() + "/" + AName;
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(AText);
        return file;
    }
    std::unique_ptr<TdmHalvoran> dm;
};
