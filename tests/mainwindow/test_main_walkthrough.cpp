// The main window as a new user meets it: first start, every page from the navigator and
// from the keyboard, every theme, and a restart that brings back size, page and theme.
#include "mainwindow/Form_Main.h"
#include "foundation/HVUtilities.h"
#include "foundation/HVWebBrowser.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVTipsForm.h"
#include "foundation/HVUtilities_Skins.h"
#include "platform/ui/Ribbon.h"
#include "platform/credentials/Credentials.h"
#include "platform/ipc/Programs.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"
#include "support/Waits.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPixmap>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QLabel>
#include <QToolButton>
#include <QWebEnginePage>
#include <memory>

namespace {

struct MainWalkthrough : ::testing::Test {
    std::unique_ptr<TdmHalvoran> dm;
    // The tip window opens modally a second after the first show; the user closes it
    // (found among all widgets: offscreen it is neither a visible nor an active modal window).
    QTimer tipCloser;
    QStringList tipsSeen;
    void SetUp() override {
        tipCloser.setInterval(100);
        QObject::connect(&tipCloser, &QTimer::timeout, [this] {
            for (QWidget *w : QApplication::allWidgets()) {
                auto *tips = qobject_cast<TfrmHVTips *>(w);
                if (tips && !tips->property("walkClosed").toBool()) {
                    tips->setProperty("walkClosed", true);
                    tipsSeen << tips->lblTip->text();
                    tips->close();
                    // The keyboard back to the main window at once, as a window manager gives it.
                    if (frmMain)
                        QApplication::setActiveWindow(frmMain);
                }
            }
        });
        tipCloser.start();
        TfrmHVMain::StartupPause() = 0;
        TfrmHVMain::SetPrinterCounter([] { return 1; });
        hv::SetKeyringAllowed(false);
        // A desktop screen: the offscreen one is too small for the window's stored size.
        TfrmHVBase::SetScreenSizeOverride(QSize(1600, 1000));
        // The program's folder is the build's top, where the help pages lie.
        hv::setProgramFolder(QFileInfo(QStringLiteral(HV_TEST_OUTPUT_DIR)).absolutePath());
        // The window would start the tray agent from the program's folder: not from a test.
        RegWriteBool("\\Software\\Halvoran", "Agent", false);
        // The program creates the data module before the main window.
        dm = std::make_unique<TdmHalvoran>();
    }
    void TearDown() override {
        TfrmHVMain::SetPrinterCounter({});
        TfrmHVBase::SetScreenSizeOverride(QSize());
        hv::setProgramFolder(QString());
        ThemeIndex = 0;
        ApplySkinIndex(0);
        dm.reset();
    }
    // Created and shown as the program does, then made the active window so that its
    // shortcuts reach it.
    static TfrmMain *Start() {
        frmMain = new TfrmMain(nullptr);
        frmMain->show();
        QApplication::setActiveWindow(frmMain);
        frmMain->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(frmMain, hvtest::kWaitMs));
        return frmMain;
    }
    // Closed and destroyed in the program's order.
    static void Finish(TfrmMain *AForm) {
        EXPECT_TRUE(AForm->close());
        AForm->FormDestroyOnce();
        delete AForm;
        frmMain = nullptr;
    }
    static TOutlookStyleButton *CheckedButton(TfrmMain *AForm) {
        for (TOutlookStyleButton *b : AForm->NavigationButtons())
            if (b->Checked() && b->isVisible())
                return b;
        return nullptr;
    }
    static void SavePicture(TfrmMain *AForm, const QString &AName) {
        QDir().mkpath(hvtest::outputDir());
        hvtest::flushEvents();
        EXPECT_TRUE(AForm->grab().save(hvtest::outputDir() + "/" + AName)) << AName.toStdString();
    }
};

} // namespace

TEST_F(MainWalkthrough, ANewUserFindsEveryPageEveryThemeAndTheWindowAsLeft) {
    TfrmMain *form = Start();

    // 1. First start: the help page, Black, a pinned navigator, every athlete, no message.
    EXPECT_EQ(form->ActivePage(), apHelp);
    EXPECT_EQ(ThemeIndex, 0);
    EXPECT_TRUE(form->NavigatorPinned());
    EXPECT_EQ(form->PlannerAthlete(), "All Athletes");
    EXPECT_TRUE(hvtest::dialogs().texts().isEmpty()) << hvtest::dialogs().texts().join('|').toStdString();
    // The ribbon's small help button shows its whole caption, not a clipped part of it.
    auto *help = form->Ribbon()->findChild<QToolButton *>("ribbonHelp");
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    if (help->toolButtonStyle() != Qt::ToolButtonIconOnly) {
        EXPECT_LE(help->fontMetrics().horizontalAdvance(help->text()), help->width())
            << help->text().toStdString() << " in " << help->width() << " pixels";
    }

    // 2a. Navigator: every enabled button a user can see, first the large ones, then the
    // compact row after collapsing the navigator's title panel.
    auto *title = form->findChild<QWidget *>("pnlNavigator");
    ASSERT_NE(title, nullptr);
    for (bool compact : {false, true}) {
        if (compact) {
            QTest::mouseClick(title, Qt::LeftButton);
            ASSERT_TRUE(form->CompactNavigator());
        }
        QSet<int> reached;
        for (TOutlookStyleButton *b : form->NavigationButtons()) {
            if (!b->isVisible() || !b->isEnabled())
                continue;
            const int page = b->property("Tag").toInt() - 1;
            QTest::mouseClick(b, Qt::LeftButton);
            EXPECT_EQ(int(form->ActivePage()), page) << b->objectName().toStdString();
            EXPECT_EQ(CheckedButton(form), b) << b->objectName().toStdString();
            reached << page;
        }
        const QSet<int> expected{apPlanner, apLog, apChart, apUser, apGoal, apHeart, apProgramme};
        EXPECT_EQ(reached, expected) << "compact " << compact;
    }
    QTest::mouseClick(title, Qt::LeftButton);
    EXPECT_FALSE(form->CompactNavigator());

    // 2b. Keyboard: the view shortcuts reach the active window.
    struct Key { int key; Qt::KeyboardModifiers modifiers; THVActivePage page; const char *name; };
    const Key keys[] = {
        {Qt::Key_1, Qt::ControlModifier, apPlanner, "Ctrl+1"},
        {Qt::Key_2, Qt::ControlModifier, apLog, "Ctrl+2"},
        {Qt::Key_3, Qt::ControlModifier, apChart, "Ctrl+3"},
        {Qt::Key_4, Qt::ControlModifier, apExercises, "Ctrl+4"},
        {Qt::Key_5, Qt::ControlModifier, apHeart, "Ctrl+5"},
        {Qt::Key_6, Qt::ControlModifier, apUser, "Ctrl+6"},
        {Qt::Key_7, Qt::ControlModifier, apGoal, "Ctrl+7"},
        {Qt::Key_F1, Qt::NoModifier, apHelp, "F1"},
    };
    for (const Key &k : keys) {
        QTest::keyClick(form, Qt::Key(k.key), k.modifiers);
        EXPECT_EQ(form->ActivePage(), k.page) << k.name;
        if (TOutlookStyleButton *b = CheckedButton(form)) {
            EXPECT_EQ(b->property("Tag").toInt() - 1, int(k.page)) << k.name;
        }
    }

    // 3. Every theme of the gallery; the navigator panel takes the theme's panel colour.
    const QStringList captions{"Black", "Blue", "Silver", "Green", "Pink", "White"};
    QList<QColor> panelColours;
    for (int i = 0; i < 6; ++i) {
        ApplySkinIndex(i); // the colour variables only
        panelColours << clThemePanel;
    }
    ApplySkinIndex(ThemeIndex);
    const QList<QAction *> items = form->ThemeGalleryItems();
    ASSERT_EQ(items.size(), 6);
    auto *navigator = form->findChild<QWidget *>("pnlOptions");
    ASSERT_NE(navigator, nullptr);
    for (int i : {1, 2, 3, 4, 5, 0, 3}) {
        QAction *item = items.at(i);
        EXPECT_EQ(item->text().remove('&'), captions.at(i));
        EXPECT_EQ(item->data().toInt(), i);
        item->trigger();
        EXPECT_EQ(ThemeIndex, i) << captions.at(i).toStdString();
        EXPECT_TRUE(item->isChecked()) << captions.at(i).toStdString();
        EXPECT_EQ(navigator->palette().color(QPalette::Window), panelColours.at(i)) << captions.at(i).toStdString();
    }
    EXPECT_NE(panelColours.at(0), panelColours.at(5)); // Black and White look different

    // 4. Restart: the size, the page and the theme (Green) come back.
    form->resize(1100, 760);
    EXPECT_TRUE(QTest::qWaitFor([form] { return form->size() == QSize(1100, 760); }, hvtest::kWaitMs));
    const QSize size = form->size();
    QTest::keyClick(form, Qt::Key_6, Qt::ControlModifier);
    ASSERT_EQ(form->ActivePage(), apUser);
    Finish(form);
    ThemeIndex = 0;

    form = Start();
    EXPECT_EQ(form->size(), size);
    EXPECT_EQ(form->ActivePage(), apUser);
    EXPECT_EQ(ThemeIndex, 3);
    EXPECT_TRUE(form->ThemeGalleryItems().at(3)->isChecked());
    EXPECT_EQ(form->findChild<QWidget *>("pnlOptions")->palette().color(QPalette::Window), panelColours.at(3));

    // 5. Pictures to look at: Blue on the calendar, Black on the help page.
    form->ThemeGalleryItems().at(1)->trigger();
    form->SetActivePage(apPlanner);
    SavePicture(form, "main_theme_blue.png");
    form->ThemeGalleryItems().at(0)->trigger();
    form->SetActivePage(apHelp);
    EXPECT_TRUE(QTest::qWaitFor(
        [form] { return !form->webHelp->url().isEmpty() && !form->webHelp->page()->isLoading(); }, hvtest::kWaitMs))
        << "the help browser loads its page";
    SavePicture(form, "main_theme_black.png");
    Finish(form);
    EXPECT_FALSE(tipsSeen.isEmpty());
    EXPECT_TRUE(hvtest::dialogs().texts().isEmpty()) << hvtest::dialogs().texts().join('|').toStdString();
}
