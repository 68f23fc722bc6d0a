// Every value the program stores, found again under another kind (an edited settings file,
// a backup of another version restored), never stops a start: the window opens, every page
// shows and the window closes without an error reaching the user. The whole window, as the
// program installs it.
#include "MainCommands.h"
#include "app/Modules.h"
#include "mainwindow/ExerciseTables.h"
#include "mainwindow/Form_Main.h"
#include "foundation/HVErrorForm.h"
#include "platform/ipc/Programs.h"
#include "platform/registry/Registry.h"
#include "support/Waits.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>
#include <memory>

namespace startstoredkinds {

namespace {

using namespace maincmd;

const QString kRoot = QStringLiteral("\\Software\\Halvoran");
const QString kOptions = QStringLiteral("\\Software\\Halvoran\\RV3\\Options\\");
const QString kChart = QStringLiteral("\\Software\\Halvoran\\RV3\\Graph\\Chart");

const hv::RegDataType kKinds[3] = {hv::RegDataType::String, hv::RegDataType::DWord, hv::RegDataType::Binary};

void WriteAs(hv::Registry &AReg, const QString &AName, hv::RegDataType AKind) {
    switch (AKind) {
    case hv::RegDataType::String: AReg.WriteString(AName, QStringLiteral("abc")); break;
    case hv::RegDataType::DWord: AReg.WriteInteger(AName, 7); break;
    default: AReg.WriteBinaryData(AName, QByteArray("\x01\x02\x03", 3)); break;
    }
}

// Rewrites every value under AKey as the kind AShift places after its own (string, double
// word, binary, round again); the values rewritten, as "key\name".
QStringList RewriteEveryValue(const QString &AKey, int AShift) {
    QStringList done;
    hv::Registry reg;
    if (!reg.OpenKey(AKey, false))
        return done;
    for (const QString &name : reg.GetValueNames()) {
        const hv::RegDataType kind = reg.GetDataType(name);
        int i = 0;
        while (i < 3 && kKinds[i] != kind)
            ++i;
        if (i == 3)
            continue;
        WriteAs(reg, name, kKinds[(i + AShift) % 3]);
        done << AKey + QLatin1Char('\\') + name;
    }
    const QStringList subkeys = reg.GetKeyNames();
    reg.CloseKey();
    for (const QString &sub : subkeys)
        done << RewriteEveryValue(AKey + QLatin1Char('\\') + sub, AShift);
    return done;
}

struct StartStoredKinds : ::testing::TestWithParam<int> {
    std::unique_ptr<TdmHalvoran> dm;
    TfrmMain *form = nullptr;
    QList<QUrl> links;
    TInstalledState saved;
    QStringList reported;   // what reached the error window

    void SetUp() override {
        PrepareWindowTest(links, 1);
        SetReturningUser();
        saved = TInstalledState();
        InstallModules();
        // The agent's switch, read as its default, starts the agent: no program is started.
        hv::setProgramStarter([](const QString &, const QStringList &) { return true; });
        // Windows shown modally (the tips, when their switch reads as its default) close at once.
        SetModalRunner([this](QDialog *ADialog) {
            if (auto *e = qobject_cast<TfrmHVError *>(ADialog))
                reported << e->lblErrorMessage->Text();
            return int(mrCancel);
        });
        dm = std::make_unique<TdmHalvoran>();
        dm->cdsSport->AppendRecord({"Run", "km", "km/h", "min/km", 10, 0x0000FF, ""});
        dm->cdsUser->Append();
        dm->cdsUser->FieldByName("Name")->SetAsString(QStringLiteral("Ann"));
        dm->cdsUser->Post();
    }
    void TearDown() override {
        if (form) {
            Options.ConfirmExit = false;
            form->close();
            FinishMainWindow(form).reset();
            form = nullptr;
        }
        saved.Restore();
        hv::setProgramStarter({});
        dm.reset();
        hv::SetKeyringAllowed(true);
    }
    // A run: the window starts, every page shows, the window closes and goes.
    void Run() {
        Options = TOptions();
        frmMain = form = new TfrmMain(nullptr);
        form->show();
        QApplication::setActiveWindow(form);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form, hvtest::kWaitMs));
        for (int p = apPlanner; p <= apProgramme; ++p) {
            form->SetActivePage(THVActivePage(p));
            QTest::qWait(20);
        }
        ASSERT_TRUE(QTest::qWaitFor([this] { return !form->timTip->isActive(); }, hvtest::kWaitMs));
        QTest::qWait(50);
        Options.ConfirmExit = false;
        ASSERT_TRUE(form->close());
        FinishMainWindow(form).reset();
        form = nullptr;
        dm.reset();
        dm = std::make_unique<TdmHalvoran>();
    }
    QStringList Errors() const {
        QStringList out = reported;
        for (const hv::DialogRequest &r : hvtest::dialogs().shown)
            if (r.kind == hv::DialogRequest::Message && r.dlgType == mtError)
                out << r.text;
        return out;
    }
};

} // namespace

TEST_P(StartStoredKinds, EveryValueOfAnotherKindTakesItsDefault) {
    ASSERT_NO_FATAL_FAILURE(Run());
    const QStringList rewritten = RewriteEveryValue(kRoot, GetParam());
    // The store the first run filled: the options, the training chart's settings and more.
    EXPECT_TRUE(rewritten.contains(kOptions + "Logging"));
    for (const char *name : {"ArrangeByIndex", "StyleLeftIndex", "FilterStartDate", "LeftAxisAuto", "RightAxisMax",
                             "UseTodayAsEndDate"})
        EXPECT_TRUE(rewritten.contains(kChart + "\\" + name)) << name;
    hvtest::dialogs().shown.clear();

    ASSERT_NO_THROW(Run());
    EXPECT_EQ(Errors().join("\n").toStdString(), "");
    // The close wrote good values over them: a third run starts as the first did.
    ASSERT_NO_THROW(Run());
    EXPECT_EQ(Errors().join("\n").toStdString(), "");
}

// Each value once as each of the two other kinds.
INSTANTIATE_TEST_SUITE_P(BothOtherKinds, StartStoredKinds, ::testing::Values(1, 2));

} // namespace startstoredkinds
