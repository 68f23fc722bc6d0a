#pragma once
// The embedded browser: a web view whose pages behave like part of the program rather
// than like a browser window. It has no context menu and never passes F1 on (neither to
// the page nor to the program's own F1 command while it has the focus). It opens only
// http, https and file addresses; a clicked link of another kind (mailto) and links a
// page wants in a new window go to the desktop through the link service. Script
// message boxes go through the message service like every other box of the program.

#include <QUrl>
#include <QWebEngineView>

class QPrinter;
class QWebEnginePage;

namespace hv {

// The address as the browser opens it: http and https with a host, file: URLs, and
// absolute local paths (as file URLs). Invalid for anything else, which is not opened.
QUrl browserUrl(const QString &address);

class WebBrowser : public QWebEngineView {
    Q_OBJECT
public:
    explicit WebBrowser(QWidget *parent = nullptr);

    // Opens the address; an empty address shows an empty page. False, and the page
    // left as it is, when the address is not one the browser opens.
    bool navigate(const QString &address);
    // The address of the page shown (empty before anything was loaded).
    QString locationUrl() const;
    // Prints the page shown and waits for the answer (at most ATimeoutMs). A printer that
    // writes a PDF file gets the page's own PDF, with its text as text, written whole or not
    // at all (hv::EFileNotWritten names the file and why; the file there before stays); a
    // real printer gets the view's print. False when printing failed or gave no answer in time.
    bool printPage(QPrinter &printer, int timeoutMs = 120000);

signals:
    // A navigation of the main frame is about to start (after the scheme check).
    void beforeNavigate(const QUrl &url);

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;

private:
    void watchChild(QObject *child);
};

} // namespace hv
