// Pictures of every page of the options dialog as a user first sees them (written to the
// test output folder).
#include "test_options_fixture.h"

#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>

using hvtest::OptionsTest;

// Pictures every options page with a seeded athlete, two sports, a type and an event, so the pages
// that list rows show some.
TEST_F(OptionsTest, PicturesOfEveryPage) {
    dm->cdsUser->AppendRecord({"Ann"});
    dm->cdsSport->AppendRecord({"Running", "km", "kph", "1", 4, 0x00A5FF, ""});
    dm->cdsSport->AppendRecord({"Cycling", "miles", "mph", "", 1, 0xFF901E, ""});
    dm->cdsTypes->AppendRecord({"Intervals", 0x3C14DC});
    dm->cdsEvents->AppendRecord({"Club Race", 0x32CD32, ""});
    const QString folder = hvtest::outputDir() + "/options";
    QDir().mkpath(folder);
    Run([&folder](TfrmOptions &f) {
        // Page index i matches the list row. Each picture is taken after choosing that page's row.
        for (int i = 0; i < TfrmOptions::PageCount; ++i) {
            f.lbxOptions->setCurrentRow(i);
            // The file name is the two-digit index plus the title in lower case with spaces as
            // underscores. For index 3, "Some Title" gives "03_some_title.png".
            const QString name = QString::fromLatin1(TfrmOptions::PageTitles[i]).toLower().replace(' ', '_');
            EXPECT_TRUE(f.grab().save(QStringLiteral("%1/%2_%3.png").arg(folder).arg(i, 2, 10, QChar('0')).arg(name)))
                << i;
        }
        // Cancel ends the modal run so Run can delete the form.
        f.btnCancel->click();
    });
}
