#pragma once
// A device chart over a data module whose athlete Ann has cycling zones (180, 160, 140, 120,
// 100 since 2000), and files written into the test's home.
#include "foundation/HVConstants.h"
#include "foundation/HVDataModule.h"
#include "recordings/HVHeartChart_Samples.h"
#include "platform/credentials/Credentials.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"

#include <QFile>
#include <gtest/gtest.h>
#include <memory>

template <class TChart> class DeviceChartTest : public ::testing::Test {
protected:
    void SetUp() override {
        hv::SetKeyringAllowed(false);
        InitializeHVConstants();
        dm = std::make_unique<TdmHalvoran>();
        dm->cdsZones->AppendRecord({"Ann", "Cycling", EncodeDate(2000, 1, 1), 180, 160, 140, 120, 100});
        chart = std::make_unique<TChart>();
        chart->resize(900, 560);
    }
    void TearDown() override {
        chart.reset();
        dm.reset();
        hv::SetKeyringAllowed(true);
    }
    QString Write(const QString &AName, const QByteArray &ABytes) {
        const QString file = hvtest::homeDir() + "/" + AName;
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ABytes);
        return file;
    }
    std::unique_ptr<TdmHalvoran> dm;
    std::unique_ptr<TChart> chart;
};

// AFile, loaded into AChart, is rewritten with ASecond: RefreshChart reloads it only while the
// chart is shown and refreshing is not locked. AValue reads what tells the two files apart.
template <class TChart, class TRead>
void ExpectRefreshReloadsWhenShown(TChart &AChart, const QString &AFile, const QByteArray &ASecond, TRead AValue) {
    const auto before = AValue();
    QFile f(AFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ASecond);
    f.close();
    AChart.hide();
    AChart.RefreshChart();
    EXPECT_EQ(AValue(), before);
    AChart.show();
    ChartRefreshLocked = true;
    AChart.RefreshChart();
    ChartRefreshLocked = false;
    EXPECT_EQ(AValue(), before);
    AChart.RefreshChart();
    EXPECT_NE(AValue(), before);
}
