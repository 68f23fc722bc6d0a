// The name typed in an export's save dialog, the dialog the program shows (Qt's own, in a
// folder it has loaded, typed key by key and Enter): the file written is the one typed, or,
// for a name without an extension, the one the dialog asked about; no other file of the
// folder changes, and the only question is about the file written.
#include "InstalledLog.h"
#include "foundation/HVModalRunner.h"
#include "planner/HVWeeklyReport.h"
#include "support/ScriptedDialogs.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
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

struct TypedExportNames : installedlog::InstalledLog {
    TypedExportNames() : InstalledLog(EncodeDateTime(2016, 1, 20, 10, 0, 0, 0)) {}

    QString folder, typed;
    QStringList questions, boxes;
    bool typedIn = false, loaded = false;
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
        // The user: opens the folder in the save dialog, once it shows its files types the
        // name and Enter; answers each question Yes and each other box OK.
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
            } else if (auto *dialog = qobject_cast<QFileDialog *>(modal); dialog && !typedIn) {
                auto *model = dialog->findChild<QFileSystemModel *>();
                if (!model)
                    return;
                if (!dialog->property("typedexportnames.opened").toBool()) {
                    dialog->setProperty("typedexportnames.opened", true);
                    QObject::connect(model, &QFileSystemModel::directoryLoaded, dialog, [this](const QString &APath) {
                        if (QDir(APath) == QDir(folder))
                            loaded = true;
                    });
                    dialog->setDirectory(folder);
                    return;
                }
                if (!loaded)
                    return;
                typedIn = true;
                auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                QTest::keyClicks(name, typed);
                // From the dialog's own loop: the question it asks then runs its loop there,
                // while this watch goes on.
                QMetaObject::invokeMethod(name, [name] { QTest::keyClick(name, Qt::Key_Return); }, Qt::QueuedConnection);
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
        typed = QString::fromLatin1(ACase.typed);
        questions.clear();
        boxes.clear();
        typedIn = loaded = false;
        form->SetActivePage(ACommand.page);
        QApplication::processEvents();
        form->actListUpdate();
        ACommand.run();
        EXPECT_TRUE(typedIn);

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

} // namespace typedexportnames
