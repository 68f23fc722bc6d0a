#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"
#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QFileInfo>
#include "platform/registry/Registry.h"

TEST(MessageService, RecordsTextsAndAnswersFromTheScript) {
    hvtest::dialogs().answer(mrNo);
    hvtest::dialogs().answerText("Ann");
    EXPECT_EQ(MessageDlg("Exit now?", mtConfirmation, mbYes | mbNo), mrNo);
    QString name = "x";
    EXPECT_TRUE(InputQuery("Athlete", "Name:", name));
    EXPECT_EQ(name, "Ann");
    // Queue empty: the default answer (OK) for a message box; cancelled input keeps the value.
    EXPECT_EQ(ApplicationMessageBox("Saved", "Halvoran Runvale", MB_OK | MB_ICONINFORMATION), IDOK);
    ASSERT_EQ(hvtest::dialogs().shown.size(), 3);
    EXPECT_EQ(hvtest::dialogs().shown[0].text, "Exit now?");
    EXPECT_EQ(hvtest::dialogs().shown[0].buttons, mbYes | mbNo);
    EXPECT_EQ(hvtest::dialogs().shown[2].dlgType, mtInformation);
}

TEST(MessageService, FileDialogsReturnFalseWhenCancelled) {
    hvtest::dialogs().answerFiles({});
    QString f;
    EXPECT_FALSE(PromptForOpenFile(f, "Heart files (*.hrm)|*.hrm"));
    hvtest::dialogs().answerFiles({"/tmp/a.hrm"}, 2);
    int idx = 0;
    EXPECT_TRUE(PromptForSaveFile(f, "A|*.a|B|*.b", {}, {}, &idx));
    EXPECT_EQ(f, "/tmp/a.hrm");
    EXPECT_EQ(idx, 2);
}

TEST(MessageService, EachFileDialogOpensInTheFolderLastUsedForItsPurpose) {
    const QString a = hvtest::homeDir() + "/watch/2015";
    const QString b = hvtest::homeDir() + "/exports";
    ASSERT_TRUE(QDir().mkpath(a) && QDir().mkpath(b));
    const QString heart = "Heart Files (*.hrm)|*.hrm";
    QStringList files;
    // Nothing remembered yet: the caller's folder.
    hvtest::dialogs().answerFiles({a + "/one.hrm", a + "/two.hrm"});
    ASSERT_TRUE(PromptForOpenFiles(files, heart, hvtest::homeDir(), "Import Heart Rate Monitor File"));
    EXPECT_EQ(hvtest::dialogs().shown.last().initialDir, hvtest::homeDir());
    // The same purpose again opens where the last files were chosen, whatever its caller names.
    hvtest::dialogs().answerFiles({});
    EXPECT_FALSE(PromptForOpenFiles(files, heart, hvtest::homeDir(), "Import Heart Rate Monitor File"));
    EXPECT_EQ(hvtest::dialogs().shown.last().initialDir, a);
    // A cancelled dialog changes nothing; another purpose keeps its own folder.
    QString name = "report.htm";
    hvtest::dialogs().answerFiles({b + "/report.htm"});
    ASSERT_TRUE(PromptForSaveFile(name, "Web Page (*.htm)|*.htm", {}, "Save Weekly Report"));
    EXPECT_EQ(hvtest::dialogs().shown.last().initialDir, "");
    hvtest::dialogs().answerFiles({});
    PromptForOpenFiles(files, heart, {}, "Import Heart Rate Monitor File");
    EXPECT_EQ(hvtest::dialogs().shown.last().initialDir, a);
    name = "report.htm";
    hvtest::dialogs().answerFiles({});
    PromptForSaveFile(name, "Web Page (*.htm)|*.htm", {}, "Save Weekly Report");
    EXPECT_EQ(hvtest::dialogs().shown.last().initialDir, b);
    EXPECT_EQ(hvtest::dialogs().shown.last().defaultValue, "report.htm");
    // A dialog without a caption is known by its filter's first label.
    QString picture;
    hvtest::dialogs().answerFiles({b + "/me.jpg"});
    ASSERT_TRUE(PromptForOpenFile(picture, "Picture Files|*.bmp;*.jpg|Bitmap (*.bmp)|*.bmp"));
    picture.clear();
    hvtest::dialogs().answerFiles({});
    PromptForOpenFile(picture, "Picture Files|*.bmp;*.jpg|Bitmap (*.bmp)|*.bmp");
    EXPECT_EQ(hvtest::dialogs().shown.last().initialDir, b);
    // A file named by its full path opens where that file is; a folder gone opens as asked.
    QString full = a + "/given.htm";
    hvtest::dialogs().answerFiles({});
    PromptForSaveFile(full, "Web Page (*.htm)|*.htm", {}, "Save Weekly Report");
    EXPECT_EQ(hvtest::dialogs().shown.last().initialDir, "");
    ASSERT_TRUE(QDir(a).removeRecursively());
    hvtest::dialogs().answerFiles({});
    PromptForOpenFiles(files, heart, hvtest::homeDir(), "Import Heart Rate Monitor File");
    EXPECT_EQ(hvtest::dialogs().shown.last().initialDir, hvtest::homeDir());
}

TEST(MessageService, AChosenFolderIsRememberedUnlessTheCallerGivesOneThatExists) {
    const QString watch = hvtest::homeDir() + "/watch";
    ASSERT_TRUE(QDir().mkpath(watch));
    QString dir = "/nowhere/at/all";
    hvtest::dialogs().answerFiles({watch});
    ASSERT_TRUE(SelectDirectory("Select Heart Rate Monitor Folder", dir));
    dir = "/nowhere/at/all";
    hvtest::dialogs().answerFiles({});
    SelectDirectory("Select Heart Rate Monitor Folder", dir);
    EXPECT_EQ(hvtest::dialogs().shown.last().initialDir, watch);
    dir = hvtest::homeDir();
    hvtest::dialogs().answerFiles({});
    SelectDirectory("Select Heart Rate Monitor Folder", dir);
    EXPECT_EQ(hvtest::dialogs().shown.last().initialDir, hvtest::homeDir());
    // Remembered in the program's settings, so a restart finds it.
    EXPECT_EQ(hv::rememberedDialogFolder("Select Heart Rate Monitor Folder"), watch);
    hv::Registry reg;
    ASSERT_TRUE(reg.OpenKey("\\Software\\Halvoran\\RV3\\Folders", false));
    EXPECT_EQ(reg.ReadString("Select Heart Rate Monitor Folder"), watch);
}

// With no folder remembered and none given, the real file dialog opens in the user's home,
// wherever the program was started from.
TEST(MessageService, AFileDialogWithoutAFolderOpensInTheHome) {
    const QString elsewhere = hvtest::homeDir() + "/started/here";
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString before = QDir::currentPath();
    QDir::setCurrent(elsewhere);
    hv::setDialogService(nullptr);
    QString shownIn;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            shownIn = dlg->directory().absolutePath();
            dlg->reject();
        }
    });
    poll.start(20);
    QString file;
    EXPECT_FALSE(PromptForOpenFile(file, "Polar Heart Rate Monitor Files (*.hrm)|*.hrm", QString(),
                                       "A purpose never used"));
    poll.stop();
    hv::setDialogService(std::shared_ptr<hv::DialogService>(&hvtest::dialogs(), [](hv::DialogService *) {}));
    QDir::setCurrent(before);
    EXPECT_EQ(QDir(shownIn).canonicalPath().toStdString(), QDir(hvtest::homeDir()).canonicalPath().toStdString());
}

// A box stays within the screen: a text taller than the screen (a start naming 300 files)
// scrolls inside a box as high as the screen, with the box's icon and buttons and every line
// of the text; a short text shows in the ordinary message box. Both answer as their buttons.
TEST(MessageService, ATextTallerThanTheScreenScrollsInsideABoxThatFits) {
    QStringList names;
    for (int i = 1; i <= 300; ++i)
        names << QString("exercises41.hvd.unsaved-ann-20240301_1015%1").arg(i, 3, 10, QChar('0'));
    const QString tall = "These files are kept:\r\n\r\n" + names.join("\r\n");
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char *what;
        QString text;
        bool scrolled;
        const char *click;   // the button clicked ("" Escape)
        int result;
    } cases[] = {
        {"a short text, Retry", "Retry now?", false, "Retry", mrRetry},
        {"300 lines, Retry", tall, true, "Retry", mrRetry},
        {"300 lines, Escape chooses Quit", tall, true, "", mrQuit},
    };
    hv::setDialogService(nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        bool seen = false;
        QRect frame;
        QString shownText;
        int scrollRange = -1;
        bool messageBox = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget *box = QApplication::activeModalWidget();
            if (!box || seen || !box->isVisible())
                return;
            seen = true;
            frame = box->frameGeometry();
            messageBox = qobject_cast<QMessageBox *>(box) != nullptr;
            if (auto *label = box->findChild<QLabel *>("qt_msgbox_label"))
                shownText = label->text();
            if (auto *scroll = box->findChild<QScrollArea *>())
                scrollRange = scroll->verticalScrollBar()->maximum();
            if (!*c.click) {
                QTest::keyClick(box, Qt::Key_Escape);
                return;
            }
            for (QPushButton *b : box->findChildren<QPushButton *>())
                if (b->text().remove('&') == c.click) {
                    b->click();
                    return;
                }
        });
        poll.start(20);
        const int result = MessageDlg(c.text, mtWarning, mbRetry | mbQuit);
        poll.stop();
        EXPECT_TRUE(seen);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(shownText, c.text);
        EXPECT_EQ(messageBox, !c.scrolled);
        EXPECT_LE(frame.height(), screen.height()) << "the box fits the screen";
        EXPECT_TRUE(screen.contains(frame)) << "the box is on the screen";
        if (c.scrolled) {
            EXPECT_GT(scrollRange, 0) << "the text scrolls";
        }
    }
    hv::setDialogService(std::shared_ptr<hv::DialogService>(&hvtest::dialogs(), [](hv::DialogService *) {}));
}

// While the program says so (it ends before its window is up), no box, prompt or file dialog
// is shown: each is answered at once as one closed unanswered. Otherwise each is shown.
TEST(MessageService, BoxesAreAnsweredUnseenWhileTheProgramSaysSo) {
    bool unseen = true;
    hv::setBoxesUnseenWhile([&unseen] { return unseen; });
    hvtest::dialogs().answer(mrRetry);
    EXPECT_EQ(MessageDlg("Retry or Quit?", mtError, mbRetry | mbQuit), mrQuit);
    EXPECT_EQ(MessageDlg("Saved.", mtInformation, mbOK), mrCancel);
    QString file;
    EXPECT_FALSE(PromptForOpenFile(file, "Heart files (*.hrm)|*.hrm"));
    QString name = "x";
    EXPECT_FALSE(InputQuery("Athlete", "Name:", name));
    EXPECT_EQ(name, "x");
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty());
    unseen = false;
    EXPECT_EQ(MessageDlg("Retry or Quit?", mtError, mbRetry | mbQuit), mrRetry);
    EXPECT_EQ(hvtest::dialogs().texts(), QStringList{"Retry or Quit?"});
    hv::setBoxesUnseenWhile(nullptr);
}

TEST(TestHarness, EveryTestHasAFreshHome) {
    EXPECT_TRUE(QFileInfo(hvtest::homeDir()).isDir());
    EXPECT_EQ(qgetenv("HOME"), hvtest::homeDir().toUtf8());
    EXPECT_TRUE(qgetenv("XDG_DATA_HOME").startsWith(hvtest::homeDir().toUtf8()));
}
