#pragma once
// Every test runs with HOME, XDG_DATA_HOME and XDG_CONFIG_HOME in a fresh temporary
// folder, Qt offscreen, English format settings and a scripted dialog service.
#include <QString>

namespace hvtest {

QString homeDir();               // the current test's temporary home
QString fixturesDir();           // ../shared/fixtures (may not exist)
bool haveFixtures();
QString fixture(const QString &relative); // fixturesDir()/relative
QString testDataDir();           // tests/data
QString outputDir();             // build/test-output (kept: screenshots, pictures)

// Skip the current test with a reason when the real device files are absent.
#define HV_REQUIRE_FIXTURES() \
    do { if (!hvtest::haveFixtures()) GTEST_SKIP() << "device fixtures folder not found: " << hvtest::fixturesDir().toStdString(); } while (0)

} // namespace hvtest
