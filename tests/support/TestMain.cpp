// Test main: Qt offscreen, and a fresh home, format settings, clock and dialog
// script for every test, so no test sees another's files or touches the real user's.
#include "TestEnv.h"
#include "ScriptedDialogs.h"
#include "platform/core/HVCompat.h"
#include <gtest/gtest.h>
#include <QApplication>
#include <QTemporaryDir>
#include <memory>

namespace hvtest {

static std::unique_ptr<QTemporaryDir> g_home;
static std::shared_ptr<ScriptedDialogs> g_dialogs;

QString homeDir() { return g_home ? g_home->path() : QString(); }
ScriptedDialogs &dialogs() { return *g_dialogs; }

class FreshEnvironment : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override {
        g_home = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/hvtest-XXXXXX");
        const QByteArray home = g_home->path().toUtf8();
        qputenv("HOME", home);
        qputenv("XDG_DATA_HOME", home + "/.local/share");
        qputenv("XDG_CONFIG_HOME", home + "/.config");
        qputenv("HV_MACHINE_REGISTRY", home + "/machine/machine.db");
        hv::setFormatSettings(hv::FormatSettings::english());
        hv::setClock({});
        g_dialogs = std::make_shared<ScriptedDialogs>();
        hv::setDialogService(g_dialogs);
    }
    void OnTestEnd(const ::testing::TestInfo &) override {
        hv::setDialogService(nullptr);
        g_dialogs.reset();
        g_home.reset();
    }
};

} // namespace hvtest

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qgetenv("QTWEBENGINE_DISABLE_SANDBOX").isEmpty())
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // WebEngine views share GL contexts; this must be set before the application exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName("Halvoran Runvale");
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new hvtest::FreshEnvironment);
    return RUN_ALL_TESTS();
}
