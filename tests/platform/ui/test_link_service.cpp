// The link service opens web, mail and file addresses only.
#include "platform/ui/LinkService.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <QFile>

// The report file is written first because a path or file URL opens only when its file exists; the
// missing.html case in the same folder shows that an absent file is refused.
TEST(LinkService, OpensOnlyWebMailAndExistingFiles) {
    const QString file = hvtest::homeDir() + "/report.html";
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html/>");
    f.close();

    QList<QUrl> opened;
    // A recording opener replaces the real one, so nothing starts and each case can count calls:
    // one for an address that opens, none for one that is refused.
    hv::setLinkOpener([&](const QUrl &u) { opened << u; return true; });
    struct Case { QString address; bool opens; };
    const Case cases[] = {
        {"https://www.example.org/help", true},
        {"http://example.org", true},
        {"  mailto:coach@example.org  ", true},
        {file, true},
        {QUrl::fromLocalFile(file).toString(), true},
        {hvtest::homeDir() + "/missing.html", false},
        {"report.html", false},                    // relative paths are not files we know
        {"javascript:alert(1)", false},
        {"ftp://example.org/file", false},
        {"file:///etc/../no/such", false},
        {"http://", false},
        {"mailto:", false},
        {"", false},
    };
    for (const Case &c : cases) {
        // Cleared on each pass so the count covers only this address.
        opened.clear();
        EXPECT_EQ(hv::openLink(c.address), c.opens) << c.address.toStdString();
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0) << c.address.toStdString();
    }
    // Reset because the lambda captures opened by reference, and opened ends with this test.
    hv::setLinkOpener({});
}
