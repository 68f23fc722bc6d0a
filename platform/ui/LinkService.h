#pragma once
// The one road by which the program opens an address outside itself: web pages
// (http, https), mail (mailto) and files, each with the desktop's handler. Anything
// else is refused. Tests install an opener that records instead of opening.

#include <QString>
#include <QUrl>
#include <functional>

namespace hv {

// The URL an address opens as, or an invalid URL when it may not be opened: http, https
// and mailto addresses, and existing local files (a path or a file: URL).
QUrl linkUrl(const QString &address);

// Opens the address with the desktop's handler; false when refused, when no program can
// show it (a web page with no web browser on the desktop) or when opening failed.
bool openLink(const QString &address);

// Whether the desktop has a program that shows web pages: the BROWSER setting, the
// desktop's handler of web addresses, or a known browser on the PATH.
bool haveWebBrowser();

// The opener behind openLink (QDesktopServices unless a test installs another); an
// empty function restores the desktop.
using LinkOpener = std::function<bool(const QUrl &)>;
void setLinkOpener(LinkOpener opener);

} // namespace hv
