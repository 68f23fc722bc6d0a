// A settings value stored under another kind than the one the window reads (an edited or
// foreign settings file restored from a backup) never stops the start: the window opens
// with that value's default, and its close writes a good value over it. The whole window,
// as the program installs it.
#include "MainCommands.h"
#include "app/Modules.h"
#include "mainwindow/Form_Main.h"
#include "platform/registry/Registry.h"
#include "support/Waits.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>
#include <memory>

namespace mainstoredkinds {

namespace {

using namespace maincmd;

const QString kForm = QStringLiteral("\\Software\\Halvoran\\RV3\\Forms\\frmMain");
const QString kBars = QStringLiteral("\\Software\\Halvoran\\RV3\\Bars\\frmMain");
const QString kLogLayout = QStringLiteral("\\Software\\Halvoran\\RV3\\GridvwMaster\\Last Used31");
const QString kSetsLayout = QStringLiteral("\\Software\\Halvoran\\RV3\\GridvwDetail\\Last Used");
const QString kOptions = QStringLiteral("\\Software\\Halvoran\\RV3\\Options\\");

// One stored value and the kind the window writes back.
struct TStored {
    QString key, name;
    hv::RegDataType written;
};

const TStored kValues[] = {
    {kForm, "Top", hv::RegDataType::DWord},
    {kForm, "Left", hv::RegDataType::DWord},
    {kForm, "Width", hv::RegDataType::DWord},
    {kBars, "ShowTabGroups", hv::RegDataType::DWord},
    {kBars, "QATAboveRibbon", hv::RegDataType::DWord},
    {kLogLayout, "Footers", hv::RegDataType::DWord},
    {kLogLayout, "GridColour", hv::RegDataType::DWord},
    {kLogLayout, "Layout", hv::RegDataType::String},
    {kSetsLayout, "Layout", hv::RegDataType::String},
    {kOptions, "ConfirmDelete", hv::RegDataType::DWord},
    {kOptions, "HRZONE1NAME", hv::RegDataType::String},
};

hv::RegDataType KindOf(const QString &AKey, const QString &AName) {
    hv::Registry reg;
    return reg.OpenKeyReadOnly(AKey) ? reg.GetDataType(AName) : hv::RegDataType::None;
}

struct StoredKinds : ::testing::Test {
    std::unique_ptr<TdmHalvoran> dm;
    TfrmMain *form = nullptr;
    QList<QUrl> links;
    TInstalledState saved;

    void SetUp() override {
        PrepareWindowTest(links, 1);
        SetReturningUser();
        saved = TInstalledState();
        InstallModules();
        dm = std::make_unique<TdmHalvoran>();
        dm->cdsSport->AppendRecord({"Run", "km", "km/h", "min/km", 10, 0x0000FF, ""});
    }
    void TearDown() override {
        if (form)
            Finish();
        saved.Restore();
        dm.reset();
        hv::SetKeyringAllowed(true);
    }
    void Finish() {
        Options.ConfirmExit = false;
        form->close();
        form->FormDestroyOnce();
        delete form;
        frmMain = form = nullptr;
    }
};

} // namespace

TEST_F(StoredKinds, AValueOfAnotherKindTakesItsDefaultAndTheCloseWritesAGoodOne) {
    // Texts where numbers and switches belong, a number where the texts belong.
    hv::Registry reg;
    for (const TStored &v : kValues) {
        ASSERT_TRUE(reg.OpenKey(v.key, true));
        if (v.written == hv::RegDataType::String)
            reg.WriteInteger(v.name, 7);
        else
            reg.WriteString(v.name, QStringLiteral("abc"));
        reg.CloseKey();
    }

    frmMain = form = new TfrmMain(nullptr);
    // Before it is shown, the frame the window will have is estimated.
    const QMargins frame = form->FrameMargins();
    const int fw = frame.left() + frame.right(), fh = frame.top() + frame.bottom();
    ASSERT_NO_THROW(form->show());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form, hvtest::kWaitMs));
    // The defaults: centred on the screen, frame included, the ribbon's groups shown, the options' own.
    const QSize screen = TfrmHVBase::ScreenSize();
    EXPECT_EQ(form->pos(),
              QPoint((screen.width() - form->width() - fw) / 2, (screen.height() - form->height() - fh) / 2));
    EXPECT_TRUE(form->Ribbon()->showTabGroups());
    EXPECT_TRUE(form->Ribbon()->quickAccessToolbarAbove());
    EXPECT_TRUE(Options.ConfirmDelete);
    EXPECT_EQ(Options.HRZone1Name, "Red Line");
    Finish();

    for (const TStored &v : kValues) {
        SCOPED_TRACE((v.key + " " + v.name).toStdString());
        EXPECT_EQ(KindOf(v.key, v.name), v.written);
    }
    EXPECT_EQ(RegReadInteger(kForm, "Left", -1), (screen.width() - RegReadInteger(kForm, "Width", 0) - fw) / 2);
}

} // namespace mainstoredkinds
