#include "platform/browser/WebBrowser.h"

#include "platform/ui/LinkService.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/PrintFile.h"

#include <QChildEvent>
#include <QContextMenuEvent>
#include <QDir>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QPrinter>
#include <QTimer>
#include <QWebEnginePage>
#include <memory>

namespace hv {

namespace {

bool isPageScheme(const QString &scheme) {
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("file");
}

// Takes the first address of a window a page asks for and hands it to the desktop
// through the link service; the program opens no browser windows of its own.
class LinkCatcherPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override {
        if (!isMainFrame)
            return false;
        // A script may open an empty window first and give it its address afterwards.
        if (url.isEmpty() || url.scheme().compare(QLatin1String("about"), Qt::CaseInsensitive) == 0)
            return true;
        openLink(url.toString());
        deleteLater();
        return false;
    }
};

class WebPage : public QWebEnginePage {
public:
    WebPage(WebBrowser *view) : QWebEnginePage(view), m_view(view) {}

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override {
        const QString scheme = url.scheme().toLower();
        bool allowed = isPageScheme(scheme) || url == QUrl(QStringLiteral("about:blank"))
                       || url == QUrl(QStringLiteral("about:srcdoc"));
        // Inline content: the program's own loads of generated HTML and a page's frames,
        // never a page sending the main frame there.
        if (scheme == QLatin1String("data") || scheme == QLatin1String("blob"))
            allowed = !isMainFrame || type == NavigationTypeTyped;
        if (!allowed) {
            // A clicked link the browser does not open itself (mail) goes to the desktop;
            // the link service refuses every other kind.
            if (isMainFrame && type == NavigationTypeLinkClicked)
                openLink(url.toString());
            return false;
        }
        if (isMainFrame && m_view)
            emit m_view->beforeNavigate(url);
        return true;
    }

    QWebEnginePage *createWindow(WebWindowType) override { return new LinkCatcherPage(profile(), this); }

    // Script boxes look like the program's own.
    void javaScriptAlert(const QUrl &origin, const QString &msg) override {
        MessageDlgCaption(caption(origin), msg, mtInformation, mbOK);
    }
    bool javaScriptConfirm(const QUrl &origin, const QString &msg) override {
        return MessageDlgCaption(caption(origin), msg, mtConfirmation, mbOK | mbCancel) == mrOk;
    }
    bool javaScriptPrompt(const QUrl &origin, const QString &msg, const QString &defaultValue, QString *result) override {
        QString value = defaultValue;
        if (!InputQuery(caption(origin), msg, value))
            return false;
        if (result)
            *result = value;
        return true;
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int, const QString &) override {}

private:
    static QString caption(const QUrl &origin) {
        const QString host = origin.host();
        return host.isEmpty() ? QStringLiteral("Message from webpage") : QStringLiteral("Message from ") + host;
    }

    QPointer<WebBrowser> m_view;
};

bool isF1(QEvent *e) {
    switch (e->type()) {
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return static_cast<QKeyEvent *>(e)->key() == Qt::Key_F1;
    default:
        return false;
    }
}

} // namespace

QUrl browserUrl(const QString &address) {
    const QString a = address.trimmed();
    if (a.isEmpty())
        return {};
    QUrl url;
    if (a.startsWith(QLatin1Char('/')))
        url = QUrl::fromLocalFile(QDir::cleanPath(a));
    else {
        url = QUrl(a, QUrl::TolerantMode);
        // "www.example.org" as a user types it.
        if (url.scheme().isEmpty())
            url = QUrl::fromUserInput(a);
    }
    if (!url.isValid())
        return {};
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return url.host().isEmpty() ? QUrl() : url;
    if (scheme == QLatin1String("file"))
        return url.host().isEmpty() && !url.path().isEmpty() ? url : QUrl();
    return {};
}

WebBrowser::WebBrowser(QWidget *parent) : QWebEngineView(parent) {
    setContextMenuPolicy(Qt::NoContextMenu);
    setPage(new WebPage(this));
    for (QObject *child : children())
        watchChild(child);
}

bool WebBrowser::navigate(const QString &address) {
    if (address.trimmed().isEmpty()) {
        load(QUrl(QStringLiteral("about:blank")));
        return true;
    }
    const QUrl url = browserUrl(address);
    if (!url.isValid())
        return false;
    load(url);
    return true;
}

QString WebBrowser::locationUrl() const {
    const QUrl u = url();
    return u.isEmpty() ? QString() : u.toString();
}

bool WebBrowser::printPage(QPrinter &printer, int timeoutMs) {
    // What the answer brings; it may come after this call gave up waiting.
    struct TAnswer {
        bool finished = false, success = false;
        QByteArray pdf;
        QPointer<QEventLoop> loop;
    };
    const auto state = std::make_shared<TAnswer>();
    QEventLoop loop;
    state->loop = &loop;
    const auto answer = [state](bool ok) {
        state->finished = true;
        state->success = ok;
        if (state->loop)
            state->loop->quit();
    };
    QMetaObject::Connection done;
    const QString target = PrintFileOf(printer);
    if (!target.isEmpty()) {
        // The view's print paints each page as one picture; the page's own PDF keeps its text.
        // It comes back whole and is written as every printed file is.
        page()->printToPdf(
            [state, answer](const QByteArray &APdf) {
                state->pdf = APdf;
                answer(!APdf.isEmpty());
            },
            printer.pageLayout(), printer.pageRanges());
    } else {
        done = connect(this, &QWebEngineView::printFinished, &loop, answer);
        print(&printer);
    }
    if (!state->finished) {
        // A printer that never answers must not hold the program for ever.
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (done)
        disconnect(done);
    const bool printed = state->finished && state->success;
    if (printed && !target.isEmpty())
        SavePrintedFile(target, state->pdf);
    return printed;
}

void WebBrowser::watchChild(QObject *child) {
    // The page's own widget takes the focus and the keys; it is made when a page starts.
    if (child && child->isWidgetType())
        child->installEventFilter(this);
}

bool WebBrowser::event(QEvent *e) {
    if (e->type() == QEvent::ChildAdded)
        watchChild(static_cast<QChildEvent *>(e)->child());
    if (isF1(e)) {
        e->accept();
        return true;
    }
    return QWebEngineView::event(e);
}

bool WebBrowser::eventFilter(QObject *watched, QEvent *e) {
    if (isF1(e)) {
        e->accept(); // a shortcut override accepted keeps the program's F1 command from firing
        return true;
    }
    if (e->type() == QEvent::ContextMenu)
        return true;
    return QWebEngineView::eventFilter(watched, e);
}

void WebBrowser::contextMenuEvent(QContextMenuEvent *e) { e->accept(); }

} // namespace hv
