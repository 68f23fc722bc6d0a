// The ordinary suite's side of fuzzing: every target replays its seeds and the inputs that
// once failed. One test per target, FuzzReplay.<name>.
#include "fuzz/FuzzTarget.h"
#include "platform/core/HVCompat.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTextStream>
#include <map>

namespace hvfuzz {
void PrepareEnvironment();

// A function-local static is built on first use, so registrations run from static initialisers in
// other files find the map ready, whatever the order.
std::map<std::string, TargetFn> &Targets() {
    static std::map<std::string, TargetFn> targets;
    return targets;
}
bool RegisterTarget(const char *name, TargetFn fn) {
    // A repeated name replaces the earlier function. The map yields targets in name order.
    Targets()[name] = fn;
    return true;
}
} // namespace hvfuzz

namespace {

// Seed folders of a target: its own kept inputs, then the fixture folders its .seeds file names.
QStringList SeedFiles(const QString &name) {
    // The target's own kept inputs come first.
    QStringList folders{QStringLiteral(HV_TEST_DATA_DIR "/fuzz/") + name};
    QFile list(QStringLiteral(HV_FUZZ_DIR "/") + name + QStringLiteral(".seeds"));
    if (list.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&list);
        while (!in.atEnd()) {
            const QString line = in.readLine().trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            // "data:" lines are relative to the test data folder, and others to the fixtures
            // folder: "data:cateye" becomes HV_TEST_DATA_DIR "/cateye", with the five-character
            // prefix stripped.
            if (line.startsWith(QStringLiteral("data:")))
                folders << QStringLiteral(HV_TEST_DATA_DIR "/") + line.mid(5);
            else
                folders << QStringLiteral(HV_FIXTURES_DIR "/") + line;
        }
    }
    QStringList files;
    for (const QString &folder : folders) {
        // A folder that does not exist yields no files.
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    // Sorting makes the replay order independent of directory listing order.
    files.sort();
    return files;
}

class Replay : public ::testing::Test {
public:
    Replay(std::string name, hvfuzz::TargetFn fn) : FName(std::move(name)), FFn(fn) {}
    void TestBody() override {
        const QStringList files = SeedFiles(QString::fromStdString(FName));
        for (const QString &path : files) {
            QFile file(path);
            // An unreadable seed ends this target's test at once.
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            const QByteArray bytes = file.readAll();
            // Any failure report names the seed being fed.
            SCOPED_TRACE(path.toStdString());
            FFn(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
        }
        // An empty input must be handled too.
        FFn(reinterpret_cast<const uint8_t *>(""), 0);
    }

private:
    std::string FName;
    hvfuzz::TargetFn FFn;
};

} // namespace

int main(int argc, char **argv) {
    hvfuzz::PrepareEnvironment();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Halvoran Runvale");
    ::testing::InitGoogleTest(&argc, argv);
    // Fixed English format settings make number parsing independent of the machine's locale.
    hv::setFormatSettings(hv::FormatSettings::english());
    for (const auto &[name, fn] : hvfuzz::Targets()) {
        // Copies are captured by value because the factory runs later, after the loop has moved
        // on.
        const std::string testName = name;
        const hvfuzz::TargetFn target = fn;
        ::testing::RegisterTest("FuzzReplay", testName.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                                [testName, target]() -> ::testing::Test * { return new Replay(testName, target); });
    }
    return RUN_ALL_TESTS();
}
