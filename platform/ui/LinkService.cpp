/*
 * Turns an address typed by the user into a URL that can be opened, then opens it. linkUrl accepts
 * http or https URLs with a host, mailto URLs with a path, and absolute paths or file: URLs of
 * existing files; anything else gives an empty URL. openLink checks every address through linkUrl
 * first. If setLinkOpener has installed an opener, it gets the URL; otherwise web links need a
 * browser, and xdg-open or QDesktopServices opens the URL.
 */
#include "platform/ui/LinkService.h"
#include "platform/ipc/Programs.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace hv {

namespace {
// The static starts empty, so openLink uses the desktop until setLinkOpener stores a callable
// here.
LinkOpener &opener() {
    static LinkOpener o;
    return o;
}
} // namespace

QUrl linkUrl(const QString &address) {
    const QString a = address.trimmed();
    if (a.isEmpty())
        return {};
    const QUrl url(a, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        return url.host().isEmpty() ? QUrl() : url;
    if (url.isValid() && scheme == QLatin1String("mailto"))
        return url.path().isEmpty() ? QUrl() : url;
    // A file: a local path or a file: URL naming an existing file.
    QString path;
    if (url.isValid() && scheme == QLatin1String("file"))
        path = url.toLocalFile();
    else if (scheme.isEmpty() || a.startsWith(QLatin1Char('/')))
        path = a;
    if (!path.isEmpty()) {
        const QFileInfo fi(path);
        // Relative paths are rejected even when the file exists, so "notes.txt" yields an empty
        // URL.
        if (fi.isAbsolute() && fi.exists())
            return QUrl::fromLocalFile(fi.absoluteFilePath());
    }
    return {};
}

bool haveWebBrowser() {
    if (!qEnvironmentVariableIsEmpty("BROWSER"))
        return true;
    if (!QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty()) {
        QProcess query;
        query.start(QStringLiteral("xdg-mime"),
                    {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/https")});
        // The query waits at most 3000 ms. A timeout or empty answer means no https handler is
        // known, and the search falls through to the browser names.
        if (query.waitForFinished(3000) && !query.readAllStandardOutput().trimmed().isEmpty())
            return true;
    }
    // The browsers the desktop's opener falls back to.
    for (const char *name : {"x-www-browser", "firefox", "firefox-esr", "chromium", "chromium-browser",
                             "google-chrome", "epiphany", "konqueror", "falkon", "opera"})
        if (!QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty())
            return true;
    return false;
}

bool openLink(const QString &address) {
    const QUrl url = linkUrl(address);
    if (!url.isValid())
        return false;
    // An installed opener decides the result alone and skips the browser check.
    if (opener())
        return opener()(url);
    const QString scheme = url.scheme().toLower();
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !haveWebBrowser())
        return false;
    // The desktop's opener, started so that the browser it starts holds none of this
    // program's files or sockets.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!opener.isEmpty())
        return spawnDetached(opener, {url.toString(QUrl::FullyEncoded)});
    return QDesktopServices::openUrl(url);
}

void setLinkOpener(LinkOpener o) { opener() = std::move(o); }

} // namespace hv
