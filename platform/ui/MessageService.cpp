#include "platform/ui/MessageService.h"
#include "platform/registry/Registry.h"
#include <QApplication>
#include <QColorDialog>
#include <QCompleter>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaObject>
#include <QMutex>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyle>
#include <QThread>
#include <QWaitCondition>

namespace hv {

QString withDefaultSuffix(const QString &AFile, const QString &ASuffix) {
    const QString suffix = ASuffix.startsWith(QLatin1Char('.')) ? ASuffix.mid(1) : ASuffix;
    // The rule of Qt's own dialog, which adds it before its question.
    if (suffix.isEmpty() || AFile.isEmpty() || QFileInfo(AFile).fileName().contains(QLatin1Char('.')))
        return AFile;
    return AFile + QLatin1Char('.') + suffix;
}

// "Text files (*.txt)|*.txt|All files (*.*)|*.*" -> Qt's name filters; Qt filters pass through.
// Qt reads a filter's patterns from the last parentheses of its text. When every label
// carries parentheses of its own (the label as the program shows it), the patterns are added
// in a second pair and AHideDetails asks the dialog to show the label alone, so a label like
// "Garmin Files (*.hst;*.tcx,*.fit)" shows as written and still filters by its own patterns.
QStringList QtNameFilters(const QString &filter, bool &AHideDetails) {
    AHideDetails = false;
    if (!filter.contains('|'))
        return filter.isEmpty() ? QStringList() : filter.split(QStringLiteral(";;"));
    const QStringList parts = filter.split('|');
    bool labelled = parts.size() >= 2;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        labelled = labelled && parts[i].contains('(');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i];
        const QString pattern =
            parts[i + 1].split(QRegularExpression(QStringLiteral("[;, ]+")), Qt::SkipEmptyParts).join(' ');
        if (labelled || !desc.contains('('))
            desc += " (" + pattern + ")";
        out << desc;
    }
    AHideDetails = labelled;
    return out;
}

namespace {

// Boxes asked from other threads wait for the GUI thread to show them; while the GUI thread
// itself waits for such a thread (TCancelThreadDialogs), they are answered Cancel instead.
struct TThreadDialogs {
    QMutex lock;
    QWaitCondition changed;
    int cancelling = 0;
    int waiting = 0;
};

TThreadDialogs &ThreadDialogs() {
    static TThreadDialogs state;
    return state;
}

// The window that steps aside while boxes are up, and how many boxes are up on the GUI thread.
struct TAboveBoxes {
    QPointer<QWidget> window;
    int boxes = 0;
    bool hidden = false;
};

TAboveBoxes &AboveBoxes() {
    static TAboveBoxes state;
    return state;
}

// Hides the window above boxes for as long as it lives (on the GUI thread; nested boxes
// share one hiding).
class TStepAside {
public:
    TStepAside() : FActive(qApp && QThread::currentThread() == qApp->thread()) {
        if (!FActive)
            return;
        TAboveBoxes &a = AboveBoxes();
        if (a.boxes++ == 0 && a.window && a.window->isVisible()) {
            a.window->hide();
            a.hidden = true;
        }
    }
    ~TStepAside() {
        if (!FActive)
            return;
        TAboveBoxes &a = AboveBoxes();
        if (--a.boxes == 0 && a.hidden) {
            a.hidden = false;
            if (a.window)
                a.window->show();
        }
    }
    TStepAside(const TStepAside &) = delete;
    TStepAside &operator=(const TStepAside &) = delete;

private:
    bool FActive;
};

// Qt's file dialog, whose save side judges a typed name against the folder it shows. Qt's own,
// given a default suffix, judges a relative name against the process's working folder: "out",
// a folder of the folder shown but not of that one, was saved as "out.html" beside it and
// "out/" as a hidden "out/.html". Here a folder typed opens, with or without its slash, and a
// name gets its extension where it has none. (No Q_OBJECT: Qt offers the desktop's own dialog
// only to a dialog of its own class name.)
class TFileDialog : public QFileDialog {
public:
    TFileDialog(QWidget *AParent, const QString &ACaption, const QString &AFolder)
        : QFileDialog(AParent, ACaption, AFolder) {}

    // Qt's name field: the text typed in the folder shown, where Qt's dialog (not the
    // desktop's) asks for a file to save under a default suffix; null otherwise.
    QLineEdit *TypedName() const {
        if (acceptMode() != AcceptSave || defaultSuffix().isEmpty() || testAttribute(Qt::WA_DontShowOnScreen))
            return nullptr;
        return findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    }
    // ATyped as a path, a relative name in the folder shown; empty for what Qt reads itself:
    // a name in a home (~), several quoted names, the parent (..).
    QString InFolderShown(const QString &ATyped) const {
        if (ATyped.isEmpty() || ATyped == QLatin1String("..") || ATyped.startsWith(QLatin1Char('~')) ||
            ATyped.contains(QLatin1Char('"')))
            return QString();
        return directory().filePath(ATyped);
    }
    // The accept button says Open while the name typed is a folder, as Qt's own says where
    // it judges the name right.
    void SayOpenOnFolder() {
        QLineEdit *name = TypedName();
        auto *buttons = findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QPushButton *save = buttons ? buttons->button(QDialogButtonBox::Save) : nullptr;
        const QString path = name ? InFolderShown(name->text()) : QString();
        if (save && !path.isEmpty() && QFileInfo(path).isDir())
            save->setText(QFileDialog::tr("&Open"));
    }

protected:
    void accept() override {
        QLineEdit *name = TypedName();
        const QString typed = name ? name->text() : QString();
        const QString path = InFolderShown(typed);
        if (path.isEmpty())
            return QFileDialog::accept();
        // The folder opens, its name no longer in the way of the name typed next.
        if (QFileInfo(path).isDir()) {
            setDirectory(QDir::cleanPath(path));
            name->clear();
            return;
        }
        if (!QFileInfo(typed).isDir())
            return QFileDialog::accept();
        // A folder of this name where the program was started: Qt would add no extension, so
        // the name is given it with its extension, which it asks about. The name typed comes
        // back if the dialog stays.
        {
            const QSignalBlocker quiet(name);
            name->setText(withDefaultSuffix(typed, defaultSuffix()));
        }
        QFileDialog::accept();
        if (isVisible()) {
            const QSignalBlocker quiet(name);
            name->setText(typed);
        }
    }
};

// A file dialog with no folder of its own opens in the user's home, not wherever the
// program happened to be started from.
QString startFolder(const DialogRequest &req) {
    return req.initialDir.isEmpty() ? QDir::homePath() : req.initialDir;
}

// The buttons of a box as the program names them, as Qt names them, and the answer each gives.
struct TBoxButton {
    int flag;
    QMessageBox::StandardButton qt;
    int result;
};
const TBoxButton kBoxButtons[] = {
    {mbYes, QMessageBox::Yes, mrYes},           {mbNo, QMessageBox::No, mrNo},
    {mbOK, QMessageBox::Ok, mrOk},              {mbCancel, QMessageBox::Cancel, mrCancel},
    {mbAbort, QMessageBox::Abort, mrAbort},     {mbRetry, QMessageBox::Retry, mrRetry},
    {mbIgnore, QMessageBox::Ignore, mrIgnore},  {mbAll, QMessageBox::YesAll, mrAll},
    {mbNoToAll, QMessageBox::NoToAll, mrNoToAll}, {mbYesToAll, QMessageBox::YesToAll, mrYesToAll},
    {mbHelp, QMessageBox::Help, mrHelp},        {mbClose, QMessageBox::Close, mrClose}};

QMessageBox::StandardButtons standardButtons(int AButtons) {
    QMessageBox::StandardButtons buttons;
    for (const TBoxButton &b : kBoxButtons)
        if (AButtons & b.flag)
            buttons |= b.qt;
    if (!buttons && !(AButtons & mbQuit))
        buttons = QMessageBox::Ok;
    return buttons;
}

int resultOf(QMessageBox::StandardButton AButton) {
    for (const TBoxButton &b : kBoxButtons)
        if (AButton == b.qt)
            return b.result;
    return mrCancel;
}

QMessageBox::Icon iconOf(int ADlgType) {
    switch (ADlgType) {
    case mtWarning: return QMessageBox::Warning;
    case mtError: return QMessageBox::Critical;
    case mtInformation: return QMessageBox::Information;
    case mtConfirmation: return QMessageBox::Question;
    default: return QMessageBox::NoIcon;
    }
}

QString captionOf(const DialogRequest &req) {
    return req.caption.isEmpty() ? QApplication::applicationName() : req.caption;
}

// Room for a box's text on the screen its parent is on: the text's width, and the height a
// box may take with its title bar.
struct TBoxRoom {
    int textWidth = 500;
    QRect screen;
};

TBoxRoom roomFor(QWidget *parent) {
    TBoxRoom room;
    QScreen *screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen)
        room.screen = screen->availableGeometry();
    if (room.screen.isValid())
        room.textWidth = qBound(300, room.screen.width() / 2, 500);
    return room;
}

// Space a box takes besides its text: margins, the button row and the window's title bar;
// the title bar's own part of it.
constexpr int kBoxChrome = 160;
constexpr int kTitleBar = 40;

bool tallerThanScreen(const QString &text, const TBoxRoom &room) {
    if (!room.screen.isValid())
        return false;
    QLabel probe;
    probe.setTextFormat(Qt::PlainText);
    probe.setWordWrap(true);
    probe.setText(text);
    return probe.heightForWidth(room.textWidth) + kBoxChrome > room.screen.height();
}

// A box whose text would make it taller than the screen: the same icon, text and buttons,
// with the text scrolling inside a box that fits the screen.
int scrolledMessage(const DialogRequest &req, QWidget *parent, const TBoxRoom &room) {
    QDialog box(parent);
    box.setWindowTitle(captionOf(req));
    auto *grid = new QGridLayout(&box);
    QStyle::StandardPixmap icon = QStyle::SP_CustomBase;
    switch (iconOf(req.dlgType)) {
    case QMessageBox::Warning: icon = QStyle::SP_MessageBoxWarning; break;
    case QMessageBox::Critical: icon = QStyle::SP_MessageBoxCritical; break;
    case QMessageBox::Information: icon = QStyle::SP_MessageBoxInformation; break;
    case QMessageBox::Question: icon = QStyle::SP_MessageBoxQuestion; break;
    default: break;
    }
    if (icon != QStyle::SP_CustomBase) {
        auto *picture = new QLabel(&box);
        const int size = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
        picture->setPixmap(box.style()->standardIcon(icon, nullptr, &box).pixmap(size, size));
        grid->addWidget(picture, 0, 0, Qt::AlignTop);
    }
    auto *text = new QLabel(&box);
    text->setObjectName(QStringLiteral("qt_msgbox_label"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setText(req.text);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto *scroll = new QScrollArea(&box);
    scroll->setObjectName(QStringLiteral("qt_msgbox_scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(text);
    grid->addWidget(scroll, 0, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::StandardButtons(int(standardButtons(req.buttons))), &box);
    QAbstractButton *quit = nullptr;
    if (req.buttons & mbQuit)
        quit = buttons->addButton(QApplication::translate("MessageService", "&Quit"), QDialogButtonBox::RejectRole);
    grid->addWidget(buttons, 1, 0, 1, 2);
    int result = -1;
    QObject::connect(buttons, &QDialogButtonBox::clicked, &box, [&](QAbstractButton *AButton) {
        result = AButton == quit ? int(mrQuit) : resultOf(QMessageBox::StandardButton(int(buttons->standardButton(AButton))));
        box.accept();
    });
    const int scrollBar = box.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    scroll->setMinimumWidth(room.textWidth + scrollBar);
    // As tall as the screen lets it be, title bar and all (a move places the frame).
    box.resize(box.sizeHint().width(), room.screen.height() - kTitleBar);
    box.move(room.screen.left() + (room.screen.width() - box.width()) / 2, room.screen.top());
    box.exec();
    if (result >= 0)
        return result;
    // Closed without a button (Escape, the window's close): as the message box's escape.
    const QList<QAbstractButton *> all = buttons->buttons();
    if (quit)
        return mrQuit;
    if (all.size() == 1)
        return resultOf(QMessageBox::StandardButton(int(buttons->standardButton(all.first()))));
    if (req.buttons & mbCancel)
        return mrCancel;
    if (req.buttons & mbNo)
        return mrNo;
    return mrCancel;
}

int message(const DialogRequest &req, QWidget *parent) {
    const TBoxRoom room = roomFor(parent);
    if (tallerThanScreen(req.text, room))
        return scrolledMessage(req, parent, room);
    QMessageBox box(parent);
    box.setWindowTitle(captionOf(req));
    // Messages quote file contents and names: never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(req.text);
    box.setIcon(iconOf(req.dlgType));
    const QMessageBox::StandardButtons buttons = standardButtons(req.buttons);
    box.setStandardButtons(buttons ? buttons : QMessageBox::StandardButtons(QMessageBox::NoButton));
    QAbstractButton *quit = nullptr;
    if (req.buttons & mbQuit) {
        quit = box.addButton(QApplication::translate("MessageService", "&Quit"), QMessageBox::RejectRole);
        box.setEscapeButton(quit);
    }
    const int clicked = box.exec();
    if (quit && box.clickedButton() == quit)
        return mrQuit;
    return resultOf(QMessageBox::StandardButton(clicked));
}

class QtDialogService : public DialogService {
public:
    DialogAnswer ask(const DialogRequest &req) override {
        DialogAnswer answer;
        if (!qApp) {
            answer.result = mrCancel;
            return answer;
        }
        if (QThread::currentThread() != qApp->thread())
            return askFromThread(req);
        return show(req);
    }

private:
    static DialogAnswer askFromThread(const DialogRequest &req) {
        struct TAsked {
            bool done = false;
            DialogAnswer answer;
        };
        TThreadDialogs &g = ThreadDialogs();
        auto asked = std::make_shared<TAsked>();
        asked->answer.result = mrCancel;
        QMutexLocker lock(&g.lock);
        if (g.cancelling > 0)
            return asked->answer;
        QMetaObject::invokeMethod(
            qApp,
            [asked, req] {
                TThreadDialogs &g = ThreadDialogs();
                {
                    QMutexLocker lock(&g.lock);
                    if (asked->done)
                        return;   // given up meanwhile
                }
                DialogAnswer a;
                {
                    TStepAside aside;
                    a = show(req);
                }
                QMutexLocker lock(&g.lock);
                if (!asked->done) {
                    asked->answer = a;
                    asked->done = true;
                }
                g.changed.wakeAll();
            },
            Qt::QueuedConnection);
        ++g.waiting;
        while (!asked->done && g.cancelling == 0)
            g.changed.wait(&g.lock);
        asked->done = true;
        --g.waiting;
        return asked->answer;
    }

    static DialogAnswer show(const DialogRequest &req) {
        DialogAnswer a;
        QWidget *parent = QApplication::activeWindow();
        switch (req.kind) {
        case DialogRequest::Message:
            a.result = message(req, parent);
            return a;
        case DialogRequest::Input: {
            bool ok = false;
            a.text = QInputDialog::getText(parent, req.caption, req.text, QLineEdit::Normal, req.defaultValue, &ok);
            a.result = ok ? mrOk : mrCancel;
            return a;
        }
        case DialogRequest::OpenFile:
        case DialogRequest::SaveFile: {
            bool hideDetails = false;
            const QStringList nameFilters = QtNameFilters(req.filter, hideDetails);
            TFileDialog dlg(parent, req.caption, startFolder(req));
            if (hideDetails)
                dlg.setOptions(dlg.options() | QFileDialog::HideNameFilterDetails | QFileDialog::DontUseNativeDialog);
            dlg.setNameFilters(nameFilters);
            if (req.filterIndex >= 1 && req.filterIndex <= nameFilters.size())
                dlg.selectNameFilter(nameFilters[req.filterIndex - 1]);
            dlg.setAcceptMode(req.kind == DialogRequest::SaveFile ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
            dlg.setFileMode(req.kind == DialogRequest::SaveFile ? QFileDialog::AnyFile
                            : req.multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
            if (req.kind == DialogRequest::SaveFile)
                dlg.setDefaultSuffix(req.defaultSuffix);
            if (!req.defaultValue.isEmpty()) dlg.selectFile(req.defaultValue);
            // The files the dialog chose, and asked about where they were there: what it shows
            // afterwards may have changed meanwhile (a completion of the name shown).
            QStringList selected;
            QObject::connect(&dlg, &QFileDialog::filesSelected, &dlg,
                             [&selected](const QStringList &AFiles) { selected = AFiles; });
            // A typed name is completed in place: the list a completer drops below the name
            // would cover "Files of type" under it. A name to save under is written as typed:
            // completed, "week.htm" would become the "week.html" that is there.
            for (QCompleter *c : dlg.findChildren<QCompleter *>())
                c->setCompletionMode(QCompleter::InlineCompletion);
            if (req.kind == DialogRequest::SaveFile)
                for (QLineEdit *name : dlg.findChildren<QLineEdit *>())
                    if (name->completer())
                        name->setCompleter(nullptr);
            // After Qt's own reading of the name, which names the button first.
            if (QLineEdit *name = dlg.TypedName())
                QObject::connect(name, &QLineEdit::textChanged, &dlg, [&dlg] { dlg.SayOpenOnFolder(); });
            if (dlg.exec() == QDialog::Accepted) {
                a.files = selected.isEmpty() ? dlg.selectedFiles() : selected;
                a.result = mrOk;
                // With the details hidden, Qt may answer the label alone.
                const QString chosen = dlg.selectedNameFilter();
                a.filterIndex = 0;
                for (int i = 0; i < nameFilters.size() && a.filterIndex == 0; ++i)
                    if (nameFilters[i] == chosen ||
                        (hideDetails && nameFilters[i].left(nameFilters[i].lastIndexOf(" (")).simplified() == chosen))
                        a.filterIndex = i + 1;
            } else {
                a.result = mrCancel;
            }
            return a;
        }
        case DialogRequest::SelectFolder: {
            const QString dir = QFileDialog::getExistingDirectory(parent, req.caption, startFolder(req));
            if (!dir.isEmpty()) a.files << dir;
            a.result = dir.isEmpty() ? mrCancel : mrOk;
            return a;
        }
        case DialogRequest::Colour: {
            const QColor chosen = QColorDialog::getColor(QColor::fromString(req.defaultValue), parent, req.caption);
            a.result = chosen.isValid() ? mrOk : mrCancel;
            if (chosen.isValid()) a.text = chosen.name(QColor::HexRgb);
            return a;
        }
        }
        return a;
    }
};

QMutex g_mutex;
std::shared_ptr<DialogService> g_service;

QString &folderKey() {
    static QString key = QStringLiteral("\\Software\\Halvoran\\RV3\\Folders");
    return key;
}

// The folder to remember from an accepted answer: the folder chosen, or the one of the first file.
QString answeredFolder(const DialogRequest &req, const DialogAnswer &a) {
    if (a.files.isEmpty() || a.files.first().isEmpty())
        return QString();
    const QFileInfo chosen(a.files.first());
    return req.kind == DialogRequest::SelectFolder ? chosen.absoluteFilePath() : chosen.absolutePath();
}

} // namespace

void setDialogFolderKey(const QString &key) {
    QMutexLocker lock(&g_mutex);
    folderKey() = key;
}

QString dialogFolderKey() {
    QMutexLocker lock(&g_mutex);
    return folderKey();
}

QString dialogFolderPurpose(const DialogRequest &req) {
    QString purpose = req.caption.trimmed();
    if (purpose.isEmpty())
        purpose = req.filter.section(QLatin1Char('|'), 0, 0).section(QStringLiteral(";;"), 0, 0);
    // A plain name, safe in the settings file the branch is exported to.
    QString name;
    for (const QChar c : purpose)
        name += c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('.') || c == QLatin1Char('-') ||
                        c == QLatin1Char('(') || c == QLatin1Char(')')
                    ? c
                    : QLatin1Char(' ');
    return name.simplified();
}

QString rememberedDialogFolder(const QString &purpose) {
    const QString key = dialogFolderKey();
    if (purpose.isEmpty() || key.isEmpty())
        return QString();
    Registry reg;
    if (!reg.OpenKey(key, false))
        return QString();
    const QString folder = reg.ReadStringOr(purpose, QString());
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

// What the last save dialog remembered, and what its purpose held before, so that a folder
// whose file then cannot be written is not kept.
struct TRememberedSave {
    QString key, purpose, folder;
    bool hadBefore = false;
    QString before;
};

static TRememberedSave &lastRememberedSave() {
    static TRememberedSave last;
    return last;
}

// Remembers the folder of an accepted file dialog for its purpose. A settings store that
// cannot be written loses only the memory, never the answer.
static void rememberDialogFolder(const DialogRequest &req, const DialogAnswer &a) {
    const QString purpose = dialogFolderPurpose(req);
    const QString key = dialogFolderKey();
    const QString folder = QDir::cleanPath(answeredFolder(req, a));
    if (purpose.isEmpty() || key.isEmpty() || folder.isEmpty())
        return;
    try {
        Registry reg;
        if (!reg.OpenKey(key, true))
            return;
        if (req.kind == DialogRequest::SaveFile) {
            TRememberedSave last{key, purpose, folder, reg.ValueExists(purpose), QString()};
            if (last.hadBefore)
                last.before = reg.ReadStringOr(purpose, QString());
            QMutexLocker lock(&g_mutex);
            lastRememberedSave() = last;
        }
        reg.WriteString(purpose, folder);
    } catch (...) {
    }
}

void forgetDialogFolder(const QString &AFileName) {
    TRememberedSave last;
    {
        QMutexLocker lock(&g_mutex);
        last = lastRememberedSave();
        if (last.purpose.isEmpty() || AFileName.isEmpty() ||
            QDir::cleanPath(QFileInfo(AFileName).absolutePath()) != last.folder)
            return;
        lastRememberedSave() = TRememberedSave();
    }
    try {
        Registry reg;
        if (!reg.OpenKey(last.key, false) || reg.ReadStringOr(last.purpose, QString()) != last.folder)
            return;
        if (last.hadBefore)
            reg.WriteString(last.purpose, last.before);
        else
            reg.DeleteValue(last.purpose);
    } catch (...) {
    }
}

// The folder a file dialog opens in: the one last used for its purpose, unless the caller
// names a file by its full path (or, choosing a folder, gives one that exists).
static void startInRememberedFolder(DialogRequest &req) {
    if (req.kind == DialogRequest::SelectFolder && !req.initialDir.isEmpty() && QFileInfo(req.initialDir).isDir())
        return;
    if (!req.defaultValue.isEmpty() && QFileInfo(req.defaultValue).isAbsolute())
        return;
    QString folder;
    try {
        folder = rememberedDialogFolder(dialogFolderPurpose(req));
    } catch (...) {
    }
    if (!folder.isEmpty())
        req.initialDir = folder;
}

static std::function<bool()> &unseenWhile() {
    static std::function<bool()> predicate;
    return predicate;
}

void setBoxesUnseenWhile(std::function<bool()> AWhile) {
    QMutexLocker lock(&g_mutex);
    unseenWhile() = std::move(AWhile);
}

// Every request of the program's calls: the window above boxes steps aside meanwhile.
static DialogAnswer askInFront(const DialogRequest &req) {
    std::function<bool()> unseen;
    {
        QMutexLocker lock(&g_mutex);
        unseen = unseenWhile();
    }
    if (unseen && unseen()) {
        DialogAnswer a;
        a.result = req.kind == DialogRequest::Message && (req.buttons & mbQuit) ? mrQuit : mrCancel;
        return a;
    }
    TStepAside aside;
    return dialogs().ask(req);
}

void setWindowAboveBoxes(QWidget *window) {
    TAboveBoxes &a = AboveBoxes();
    a.window = window;
    a.hidden = false;
}

DialogService &dialogs() {
    QMutexLocker lock(&g_mutex);
    if (!g_service)
        g_service = std::make_shared<QtDialogService>();
    return *g_service;
}

void setDialogService(std::shared_ptr<DialogService> service) {
    QMutexLocker lock(&g_mutex);
    g_service = std::move(service);
}

TCancelThreadDialogs::TCancelThreadDialogs() {
    TThreadDialogs &g = ThreadDialogs();
    QMutexLocker lock(&g.lock);
    ++g.cancelling;
    g.changed.wakeAll();
}

TCancelThreadDialogs::~TCancelThreadDialogs() {
    TThreadDialogs &g = ThreadDialogs();
    QMutexLocker lock(&g.lock);
    --g.cancelling;
}

int threadDialogsWaiting() {
    TThreadDialogs &g = ThreadDialogs();
    QMutexLocker lock(&g.lock);
    return g.waiting;
}

} // namespace hv

using hv::DialogRequest;

int MessageDlg(const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons, int) {
    return MessageDlgCaption(QString(), msg, type, buttons);
}

int MessageDlgCaption(const QString &caption, const QString &msg, TMsgDlgType type, TMsgDlgButtons buttons) {
    DialogRequest r;
    r.kind = DialogRequest::Message;
    r.caption = caption;
    r.text = msg;
    r.dlgType = type;
    r.buttons = buttons;
    return hv::askInFront(r).result;
}

void ShowMessage(const QString &msg) { MessageDlg(msg, mtCustom, mbOK); }

int ApplicationMessageBox(const QString &text, const QString &caption, int flags) {
    int buttons = mbOK;
    switch (flags & 0xF) {
    case MB_OKCANCEL: buttons = mbOK | mbCancel; break;
    case MB_YESNOCANCEL: buttons = mbYes | mbNo | mbCancel; break;
    case MB_YESNO: buttons = mbYes | mbNo; break;
    default: break;
    }
    int type = mtCustom;
    switch (flags & 0xF0) {
    case MB_ICONERROR: type = mtError; break;
    case MB_ICONQUESTION: type = mtConfirmation; break;
    case MB_ICONWARNING: type = mtWarning; break;
    case MB_ICONINFORMATION: type = mtInformation; break;
    default: break;
    }
    const int r = MessageDlgCaption(caption, text, TMsgDlgType(type), buttons);
    switch (r) {
    case mrYes: return IDYES;
    case mrNo: return IDNO;
    case mrOk: return IDOK;
    default: return IDCANCEL;
    }
}

bool InputQuery(const QString &caption, const QString &prompt, QString &value) {
    DialogRequest r;
    r.kind = DialogRequest::Input;
    r.caption = caption;
    r.text = prompt;
    r.defaultValue = value;
    const hv::DialogAnswer a = hv::askInFront(r);
    if (a.result != mrOk)
        return false;
    value = a.text;
    return true;
}

QString InputBox(const QString &caption, const QString &prompt, const QString &def) {
    QString v = def;
    return InputQuery(caption, prompt, v) ? v : def;
}

static bool askFiles(DialogRequest::Kind kind, QStringList &files, const QString &defaultName, const QString &filter,
                     const QString &initialDir, const QString &caption, bool multi, int *filterIndex,
                     const QString &defaultSuffix = {}) {
    DialogRequest r;
    r.defaultSuffix = defaultSuffix;
    r.kind = kind;
    r.caption = caption;
    r.filter = filter;
    r.initialDir = initialDir;
    r.defaultValue = defaultName;
    r.multiSelect = multi;
    r.filterIndex = filterIndex ? *filterIndex : 1;
    hv::startInRememberedFolder(r);
    const hv::DialogAnswer a = hv::askInFront(r);
    if (a.result != mrOk || a.files.isEmpty())
        return false;
    hv::rememberDialogFolder(r, a);
    files = a.files;
    if (filterIndex) *filterIndex = a.filterIndex;
    return true;
}

bool PromptForOpenFile(QString &fileName, const QString &filter, const QString &initialDir, const QString &caption,
                       int *filterIndex) {
    QStringList files;
    if (!askFiles(DialogRequest::OpenFile, files, fileName, filter, initialDir, caption, false, filterIndex))
        return false;
    fileName = files.first();
    return true;
}

bool PromptForOpenFiles(QStringList &files, const QString &filter, const QString &initialDir, const QString &caption,
                        int *filterIndex) {
    return askFiles(DialogRequest::OpenFile, files, QString(), filter, initialDir, caption, true, filterIndex);
}

bool PromptForSaveFile(QString &fileName, const QString &filter, const QString &initialDir, const QString &caption,
                       int *filterIndex, const QString &defaultSuffix) {
    QStringList files;
    if (!askFiles(DialogRequest::SaveFile, files, fileName, filter, initialDir, caption, false, filterIndex,
                  defaultSuffix))
        return false;
    fileName = hv::withDefaultSuffix(files.first(), defaultSuffix);
    return true;
}

bool SelectDirectory(const QString &caption, QString &dir) {
    DialogRequest r;
    r.kind = DialogRequest::SelectFolder;
    r.caption = caption;
    r.initialDir = dir;
    hv::startInRememberedFolder(r);
    const hv::DialogAnswer a = hv::askInFront(r);
    if (a.result != mrOk || a.files.isEmpty())
        return false;
    hv::rememberDialogFolder(r, a);
    dir = a.files.first();
    return true;
}

bool PromptForColour(QColor &AColour) {
    DialogRequest r;
    r.kind = DialogRequest::Colour;
    r.defaultValue = AColour.name(QColor::HexRgb);
    const hv::DialogAnswer a = hv::askInFront(r);
    const QColor chosen = QColor::fromString(a.text);
    if (a.result != mrOk || !chosen.isValid())
        return false;
    AColour = chosen;
    return true;
}
