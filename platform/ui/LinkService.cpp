#include "platform/ui/LinkService.h"

#include <QDesktopServices>
#include <QFileInfo>

namespace hv {

namespace {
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
        if (fi.isAbsolute() && fi.exists())
            return QUrl::fromLocalFile(fi.absoluteFilePath());
    }
    return {};
}

bool openLink(const QString &address) {
    const QUrl url = linkUrl(address);
    if (!url.isValid())
        return false;
    if (opener())
        return opener()(url);
    return QDesktopServices::openUrl(url);
}

void setLinkOpener(LinkOpener o) { opener() = std::move(o); }

} // namespace hv
