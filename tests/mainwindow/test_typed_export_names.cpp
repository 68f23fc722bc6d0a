// The name typed in an export's save dialog, the dialog the program shows (Qt's own, in a
// folder it has loaded, typed key by key and Enter): the file written is the one typed, or,
// for a name without an extension, the one the dialog asked about; no other file of the
// folder changes, and the only question is about the file written. A folder's name typed
// opens the folder, wherever the program was started from, and the name typed next is
// written in it.
#include "InstalledLog.h"
#include "foundation/HVModalRunner.h"
#include "planner/HVWeeklyReport.h"
#include "support/ScriptedDialogs.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <functional>

namespace typedexportnames {

QByteArray ReadBytes(const QString &AFile) {
    QFile f(AFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An export command whose save dialog is answered.
struct TExportCommand {
    const char *what;
    THVActivePage page;
    std::function<void()> run;
};

// A name typed over the files a folder holds; what the dialog then writes and asks.
struct TTyped {
    const char *what;
    QStringList there;     // each holds "old" before
    const char *typed;
    const char *written;
    QStringList questions; // the files the dialog asks whether to replace
};

// A name typed in the save dialog once it shows a folder, and Enter.
struct TTyping {
    QString folder;
    QString text;
};

struct TypedExportNames : installedlog::InstalledLog {
    TypedExportNames() : InstalledLog(EncodeDateTime(2016, 1, 20, 10, 0, 0, 0)) {}

    QString folder;
    QList<TTyping> typings;
    int typed = 0;                 // the typings done
    QStringList questions, boxes;
    QStringList acceptButtons;     // the dialog's accept button as each name was typed
    QSet<QString> loaded;          // the folders the dialog has loaded
    bool entering = false;         // an Enter is on its way
    QDeadlineTimer deadline;
    QTimer user;

    void SetUp() override {
        InstalledLog::SetUp();
        hv::setDialogService(nullptr);   // the dialogs the program shows
        // The weekly report's window saves its page.
        SetModalRunner([](QDialog *AForm) {
            if (auto *report = qobject_cast<THVWeeklyReport *>(AForm)) {
                report->dxmSaveAsWebPage->trigger();
                report->dxmCloseReport->trigger();
            }
            return int(mrCancel);
        });
        // The user: opens the first folder in the save dialog; each time it shows the folder
        // of the next typing, loaded, types its name and Enter; answers each question Yes and
        // each other box OK. A dialog still asking once all is typed (or that does not come
        // to the folder in time) is cancelled.
        QObject::connect(&user, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                if (QAbstractButton *yes = box->button(QMessageBox::Yes)) {
                    questions << box->text();
                    yes->click();
                } else {
                    boxes << box->text();
                    box->button(QMessageBox::Ok)->click();
                }
            } else if (auto *dialog = qobject_cast<QFileDialog *>(modal); dialog && !entering) {
                auto *model = dialog->findChild<QFileSystemModel *>();
                if (!model)
                    return;
                if (!dialog->property("typedexportnames.opened").toBool()) {
                    dialog->setProperty("typedexportnames.opened", true);
                    QObject::connect(model, &QFileSystemModel::directoryLoaded, dialog,
                                     [this](const QString &APath) { loaded << QDir::cleanPath(APath); });
                    deadline = QDeadlineTimer(hvtest::kWaitMs);
                    if (typed < typings.size())
                        dialog->setDirectory(typings[typed].folder);
                    return;
                }
                if (typed >= typings.size() || deadline.hasExpired()) {
                    dialog->reject();
                    return;
                }
                const TTyping &next = typings[typed];
                if (QDir(dialog->directory()) != QDir(next.folder) || !loaded.contains(QDir::cleanPath(next.folder)))
                    return;
                ++typed;
                deadline = QDeadlineTimer(hvtest::kWaitMs);
                auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                QTest::keyClicks(name, next.text);
                auto *buttons = dialog->findChild<QDialogButtonBox *>();
                QAbstractButton *save = buttons ? buttons->button(QDialogButtonBox::Save) : nullptr;
                acceptButtons << (save ? save->text() : QString());
                // From the dialog's own loop: the question it asks then runs its loop there,
                // while this watch goes on.
                entering = true;
                QMetaObject::invokeMethod(
                    name,
                    [this, name] {
                        QTest::keyClick(name, Qt::Key_Return);
                        entering = false;
                    },
                    Qt::QueuedConnection);
            }
        });
        user.start(20);
    }
    void TearDown() override {
        user.stop();
        SetModalRunner({});
        hv::setDialogService(std::shared_ptr<hv::DialogService>(&hvtest::dialogs(), [](hv::DialogService *) {}));
        InstalledLog::TearDown();
    }

    // Runs ACommand, its save dialog answered by ATypings.
    void Run(const TExportCommand &ACommand, const QList<TTyping> &ATypings) {
        typings = ATypings;
        typed = 0;
        questions.clear();
        boxes.clear();
        acceptButtons.clear();
        loaded.clear();
        entering = false;
        form->SetActivePage(ACommand.page);
        QApplication::processEvents();
        form->actListUpdate();
        ACommand.run();
        EXPECT_EQ(typed, typings.size());
    }

    // Types ACase's name in ACommand's dialog, in a folder of its own holding its files.
    void Check(const TExportCommand &ACommand, const TTyped &ACase, int ANumber) {
        SCOPED_TRACE(std::string(ACommand.what) + ": " + ACase.what);
        folder = hvtest::homeDir() + QStringLiteral("/case%1").arg(ANumber);
        ASSERT_TRUE(QDir().mkpath(folder));
        for (const QString &file : ACase.there) {
            QFile f(folder + "/" + file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("old");
        }
        Run(ACommand, {{folder, QString::fromLatin1(ACase.typed)}});

        QStringList asked;
        for (const QString &file : ACase.questions)
            asked << QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(file);
        EXPECT_EQ(questions.join(" | ").toStdString(), asked.join(" | ").toStdString());
        const QString written = folder + "/" + ACase.written;
        EXPECT_TRUE(QFile::exists(written));
        EXPECT_NE(ReadBytes(written), "old");
        for (const QString &file : ACase.there) {
            if (file != QLatin1String(ACase.written)) {
                EXPECT_EQ(ReadBytes(folder + "/" + file), "old") << file.toStdString();
            }
        }
        QStringList expected = ACase.there;
        if (!expected.contains(QLatin1String(ACase.written)))
            expected << QLatin1String(ACase.written);
        expected.sort();
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name).join(" ").toStdString(),
                  expected.join(" ").toStdString());
    }
    std::function<void()> Trigger(QAction *TfrmMain::*AAction) {
        return [this, AAction] { (form->*AAction)->trigger(); };
    }
};


TEST_F(TypedExportNames, AnExportWritesTheNameTypedOrTheOneItAskedAbout) {
    Create();
    Show();
    const TExportCommand logHtml{"the log as HTML", apLog, Trigger(&TfrmMain::actExportHTML)};
    const TExportCommand calendarHtml{"the calendar as HTML", apPlanner, Trigger(&TfrmMain::actExportHTML)};
    const TExportCommand weeklyReport{"the weekly report", apPlanner, Trigger(&TfrmMain::actWeeklyReport)};
    const TExportCommand calendarJpeg{"the calendar as a JPEG", apPlanner, Trigger(&TfrmMain::actExportJPEG)};
    const TExportCommand chartJpeg{"the training chart as a JPEG", apChart, Trigger(&TfrmMain::actExportJPEG)};
    const TTyped htmOverHtml{".htm typed over .html", {"kept.html"}, "kept.htm", "kept.htm", {}};
    const TTyped htmOverBoth{".htm typed where both are", {"kept.htm", "kept.html"}, "kept.htm", "kept.htm",
                             {"kept.htm"}};
    const TTyped htmlOverHtm{".html typed over .htm", {"kept.htm"}, "kept.html", "kept.html", {}};
    const TTyped upperCase{"upper case .HTML", {"kept.html"}, "kept.HTML", "kept.HTML", {}};
    const TTyped bare{"no extension, with the file of the extension there", {"kept.html"}, "kept", "kept.html",
                      {"kept.html"}};
    const TTyped jpegOverJpg{".jpeg typed over .jpg", {"kept.jpg"}, "kept.jpeg", "kept.jpeg", {}};
    const TTyped bareWeek{"no extension", {"kept.html", "kept.htm"}, "kept", "kept.htm", {"kept.htm"}};
    const std::pair<TExportCommand, TTyped> cases[] = {
        {logHtml, htmOverHtml},       {logHtml, htmOverBoth},      {logHtml, htmlOverHtm},
        {logHtml, upperCase},         {logHtml, bare},             {calendarHtml, htmOverHtml},
        {calendarHtml, htmOverBoth},  {calendarHtml, htmlOverHtm}, {calendarHtml, upperCase},
        {calendarHtml, bare},         {weeklyReport, htmOverHtml}, {weeklyReport, htmOverBoth},
        {weeklyReport, htmlOverHtm},  {weeklyReport, bareWeek},    {calendarJpeg, jpegOverJpg},
        {chartJpeg, jpegOverJpg},
    };
    int number = 0;
    for (const auto &[command, typedCase] : cases)
        Check(command, typedCase, ++number);
}

// What a case types over the files and folders its folder holds, and what the command then
// writes there.
struct TFolderCase {
    const char *what;
    const char *typed;   // "<folder>": the case's folder
    bool opens;          // typed opens the folder "out", where "kept" is typed next
};

TEST_F(TypedExportNames, AFolderTypedOpensAndTheNameTypedNextIsWrittenInIt) {
    Create();
    dm->cdsGoals->AppendRecord({"Ann", "10 km under 45 minutes", 1, EncodeDate(2016, 4, 10), QString()});
    Show();
    // Started from another folder, which holds neither "out" nor "kept" but a folder "spare".
    const QString elsewhere = hvtest::homeDir() + QStringLiteral("/started here");
    ASSERT_TRUE(QDir().mkpath(elsewhere + QStringLiteral("/spare")));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere));
    const std::shared_ptr<void> restore(nullptr, [before](void *) { QDir::setCurrent(before); });

    TfrmMain *f = form;
    auto action = [f](QAction *TfrmMain::*AAction) { return [f, AAction] { (f->*AAction)->trigger(); }; };
    // Every command that asks for a file to write, and the extension its dialog adds.
    const std::pair<TExportCommand, const char *> commands[] = {
        {{"the log as a spreadsheet", apLog, action(&TfrmMain::actExportExcel)}, "xlsx"},
        {{"the log as HTML", apLog, action(&TfrmMain::actExportHTML)}, "html"},
        {{"the log as text", apLog, action(&TfrmMain::actExportText)}, "txt"},
        {{"the log as XML", apLog, action(&TfrmMain::actExportXML)}, "xml"},
        {{"the athletes as a spreadsheet", apUser, action(&TfrmMain::actExportExcel)}, "xlsx"},
        {{"the athletes as HTML", apUser, action(&TfrmMain::actExportHTML)}, "html"},
        {{"the athletes as text", apUser, action(&TfrmMain::actExportText)}, "txt"},
        {{"the athletes as XML", apUser, action(&TfrmMain::actExportXML)}, "xml"},
        {{"the goals as a spreadsheet", apGoal, action(&TfrmMain::actExportExcel)}, "xlsx"},
        {{"the goals as HTML", apGoal, action(&TfrmMain::actExportHTML)}, "html"},
        {{"the goals as text", apGoal, action(&TfrmMain::actExportText)}, "txt"},
        {{"the goals as XML", apGoal, action(&TfrmMain::actExportXML)}, "xml"},
        {{"the programmes as a spreadsheet", apProgramme, action(&TfrmMain::actExportExcel)}, "xlsx"},
        {{"the programmes as HTML", apProgramme, action(&TfrmMain::actExportHTML)}, "html"},
        {{"the programmes as text", apProgramme, action(&TfrmMain::actExportText)}, "txt"},
        {{"the programmes as XML", apProgramme, action(&TfrmMain::actExportXML)}, "xml"},
        {{"the calendar as a spreadsheet", apPlanner, action(&TfrmMain::actExportExcel)}, "xlsx"},
        {{"the calendar as HTML", apPlanner, action(&TfrmMain::actExportHTML)}, "html"},
        {{"the calendar as text", apPlanner, action(&TfrmMain::actExportText)}, "txt"},
        {{"the calendar as XML", apPlanner, action(&TfrmMain::actExportXML)}, "xml"},
        {{"the calendar for Outlook", apPlanner, [this] { Page().actExportOutlook->trigger(); }}, "csv"},
        {{"the calendar as a bitmap", apPlanner, action(&TfrmMain::actExportBitmap)}, "bmp"},
        {{"the calendar as a JPEG", apPlanner, action(&TfrmMain::actExportJPEG)}, "jpg"},
        {{"the weekly report", apPlanner, action(&TfrmMain::actWeeklyReport)}, "htm"},
        {{"the training chart as a bitmap", apChart, action(&TfrmMain::actExportBitmap)}, "bmp"},
        {{"the training chart as a vector picture", apChart, action(&TfrmMain::actExportMetafile)}, "svg"},
        {{"the training chart as a JPEG", apChart, action(&TfrmMain::actExportJPEG)}, "jpg"},
        {{"the heart chart as a bitmap", apHeart, action(&TfrmMain::actExportBitmap)}, "bmp"},
        {{"the heart chart as a vector picture", apHeart, action(&TfrmMain::actExportMetafile)}, "svg"},
        {{"the heart chart as a JPEG", apHeart, action(&TfrmMain::actExportJPEG)}, "jpg"},
    };
    const TFolderCase cases[] = {
        {"the folder's name", "out", true},
        {"the folder's name with its slash", "out/", true},
        {"the folder's whole path", "<folder>/out", true},
        // Qt judged the name where the program was started, which has a folder "spare": the
        // extension was not added before its question, so it asked none.
        {"a bare name that is a folder where the program was started", "spare", false},
    };
    int number = 0;
    for (const auto &[command, extension] : commands) {
        for (const TFolderCase &c : cases) {
            SCOPED_TRACE(std::string(command.what) + ": " + c.what);
            folder = hvtest::homeDir() + QStringLiteral("/folder%1").arg(++number);
            const QString out = folder + QStringLiteral("/out");
            ASSERT_TRUE(QDir().mkpath(out));
            const QString spare = QStringLiteral("spare.") + QLatin1String(extension);
            if (!c.opens) {
                QFile there(folder + "/" + spare);
                ASSERT_TRUE(there.open(QIODevice::WriteOnly));
                there.write("old");
            }
            QList<TTyping> typing{{folder, QString::fromLatin1(c.typed).replace(QStringLiteral("<folder>"), folder)}};
            if (c.opens)
                typing << TTyping{out, QStringLiteral("kept")};
            Run(command, typing);

            const auto listing = [](const QString &AFolder) {
                return QDir(AFolder)
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name)
                    .join(" ")
                    .toStdString();
            };
            if (c.opens) {
                // The folder opened and said it would; the name typed there is written there.
                EXPECT_EQ(acceptButtons.join(" then ").toStdString(), "&Open then &Save");
                EXPECT_TRUE(questions.isEmpty()) << questions.join(" | ").toStdString();
                EXPECT_EQ(listing(folder), "out");
                const QString kept = QStringLiteral("kept.") + QLatin1String(extension);
                EXPECT_EQ(listing(out), kept.toStdString());
                EXPECT_GT(QFileInfo(out + "/" + kept).size(), 0);
            } else {
                EXPECT_EQ(questions.join(" | ").toStdString(),
                          QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(spare).toStdString());
                EXPECT_EQ(listing(folder), ("out " + spare).toStdString());
                EXPECT_NE(ReadBytes(folder + "/" + spare), "old");
                EXPECT_FALSE(QFileInfo::exists(folder + "/spare"));
            }
        }
    }
}

} // namespace typedexportnames
