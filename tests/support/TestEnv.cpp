/*
 * Resolves the test folders from paths fixed at build time; outputDir creates its folder on every
 * call, so callers can write into it at once.
 */
#include "TestEnv.h"
#include <QDir>
#include <QFileInfo>

namespace hvtest {

QString fixturesDir() { return QDir::cleanPath(QStringLiteral(HV_FIXTURES_DIR)); }
bool haveFixtures() { return QFileInfo(fixturesDir()).isDir(); }
QString fixture(const QString &relative) { return fixturesDir() + "/" + relative; }
QString testDataDir() { return QStringLiteral(HV_TEST_DATA_DIR); }
QString outputDir() {
    QString d = QStringLiteral(HV_TEST_OUTPUT_DIR);
    QDir().mkpath(d);
    return d;
}

} // namespace hvtest
