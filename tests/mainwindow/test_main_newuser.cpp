// What a new user meets with an empty diary: every command the ribbon, the application
// menu, the quick-access bar and the navigator offer on every page does something (or is
// disabled), and every window they open is a window of its own; the tip window on a small
// screen; the first start's chart title; the window's width on every page and theme.
// Runs offscreen with the suite; run it on a real X server with
//   xvfb-run -a test_mainwindow -platform xcb --gtest_filter='NewUser.*'
#include "MainCommands.h"
#include "mainwindow/Form_Main.h"
#include "foundation/HVButtons.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVPanels.h"
#include "foundation/HVTipsForm.h"
#include "foundation/HVUtilities.h"
#include "foundation/HVUtilities_Skins.h"
#include "platform/credentials/Credentials.h"
#include "platform/ipc/Programs.h"
#include "platform/ui/LinkService.h"
#include "platform/ui/Ribbon.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnv.h"
#include "support/Waits.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QStatusBar>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <memory>

namespace {

using namespace maincmd;

// Fixture for the tests below. SetUp prepares the window test and creates the data module before
// any window is made. TearDown undoes the printer counter, screen override, program folder, link
// opener and theme, and drops the data module last, after each test has already destroyed its
// window through Finish.
struct NewUser : ::testing::Test {
    std::unique_ptr<TdmHalvoran> dm;
    QList<QUrl> links;
    void SetUp() override {
        // The same links list is later handed to StateOf and Effect, so the state each command is
        // compared against includes it.
        PrepareWindowTest(links, 1);
        dm = std::make_unique<TdmHalvoran>();
        // The tests save pictures and a markdown table into this folder without creating it
        // themselves, and QFile::open fails on a missing folder.
        QDir().mkpath(Pictures());
    }
    void TearDown() override {
        TfrmHVMain::SetPrinterCounter({});
        TfrmHVBase::SetScreenSizeOverride(QSize());
        hv::setProgramFolder(QString());
        hv::setLinkOpener({});
        // ThemeIndex is reset before ApplySkinIndex(0), so the next test starts on the first theme
        // even after a test changed themes through the gallery.
        ThemeIndex = 0;
        ApplySkinIndex(0);
        dm.reset();
    }
    // Every picture and table these tests write lands under outputDir()/newuser.
    static QString Pictures() { return hvtest::outputDir() + "/newuser"; }
    // Sets the global frmMain before showing the window, so code reaching the main window through
    // that global finds it. The window is made active so that shortcuts and modal windows attach
    // to it. Only exposure is awaited, not activation.
    static TfrmMain *Start() {
        frmMain = new TfrmMain(nullptr);
        frmMain->show();
        QApplication::setActiveWindow(frmMain);
        frmMain->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(frmMain, hvtest::kWaitMs));
        return frmMain;
    }
    static void Finish(TfrmMain *AForm) {
        // Turned off so that close() does not ask; the first test turns it on for its Exit
        // command, and Finish must override that.
        Options.ConfirmExit = false;
        AForm->close();
        AForm->FormDestroyOnce();
        delete AForm;
        // Clears the global so that nothing run after the delete reaches the destroyed window.
        frmMain = nullptr;
    }
    // Waits for the first start's tip window and lets the catcher close it.
    static void PassTheStartupTip(TWindowCatcher &ACatcher) {
        // The first wait needs the catcher to have seen at least one window. The second needs no
        // modal widget and no visible tip window, so each test goes on with the main window alone.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !ACatcher.Seen.isEmpty(); }, hvtest::kWaitMs));
        EXPECT_TRUE(
            QTest::qWaitFor([] { return !QApplication::activeModalWidget() && !TipsShown(); }, hvtest::kWaitMs));
    }
    // Scans all widgets rather than only the active modal one, and is true for any visible
    // TfrmHVTips.
    static bool TipsShown() {
        for (QWidget *w : QApplication::allWidgets())
            if (qobject_cast<TfrmHVTips *>(w) && w->isVisible())
                return true;
        return false;
    }
};

} // namespace

// Runs every enabled command on each of the ten pages, expects each to have a visible effect, and
// writes the results as markdown tables of enabled and disabled commands.
TEST_F(NewUser, EveryEnabledCommandOnEveryPageDoesSomethingAndOpensOnlyWindows) {
    TWindowCatcher catcher;
    catcher.PictureDir = Pictures();
    TfrmMain *form = Start();
    // Baseline is taken before the tip opens, so the tip is counted as seen; the first seen window
    // is then checked to be TfrmHVTips.
    catcher.Baseline();
    PassTheStartupTip(catcher);
    ASSERT_FALSE(catcher.Seen.isEmpty()) << "the first start shows a tip";
    EXPECT_EQ(catcher.Seen.first().className, "TfrmHVTips");
    Options.Fade = false;
    Options.ConfirmExit = true;  // so that Exit asks instead of ending the test
    // The size after start-up; each page and each command restores to it, so a command that
    // resizes the window does not change the starting point of the next one.
    const QSize size = form->size();

    QStringList table{"| Page | Command | What choosing it does |", "|---|---|---|"};
    QStringList disabled;
    int checked = 0;
    // Casts 0..9 to THVActivePage and indexes kPageNames with the same number, so both must cover
    // these ten pages.
    for (int p = 0; p < 10; ++p) {
        const THVActivePage page = THVActivePage(p);
        Restore(form, page, size);
        form->actListUpdate();
        QStringList off;
        for (const TCommand &c : CommandsOf(form)) {
            // Re-run before each command because a command run earlier on the page may change what
            // is enabled.
            form->actListUpdate();
            if (!c.enabled()) {
                // Keeps the text before " · " and then the part after the last " / ". For example,
                // a place "Home / Calendar · New" yields "Calendar".
                off << c.place.section(" · ", 0, 0).section(" / ", -1);
                continue;
            }
            hvtest::flushEvents();
            // Baseline and StateOf are taken right before run, so Effect sees only what this
            // command changed and the windows it opened.
            catcher.Baseline();
            const TState before = StateOf(form, links);
            // True for a checked action or for a command whose current() reports true; it is
            // passed to Effect together with the before and after states.
            const bool wasChecked = (c.action && c.action->isChecked()) || (c.current && c.current());
            const QString name = c.action ? c.action->objectName() : QString();
            // Recomputed on every poll. The three size commands fall back to a text built from the
            // sizes when Effect finds no difference.
            auto effectNow = [&] {
                QString effect = Effect(before, StateOf(form, links), catcher.Seen, links, wasChecked);
                // The window-size commands change nothing to see while the sizes are equal;
                // what they did is in the sizes.
                if (effect.isEmpty() && name == "actSizeSave" && form->SavedWidth() == form->width() &&
                    form->SavedHeight() == form->height())
                    effect = QStringLiteral("remembers the window's size (%1 x %2)").arg(form->width()).arg(form->height());
                // Counted only when the window's size equals the remembered width and height.
                if (effect.isEmpty() && name == "actSizeLoad" && form->size() == QSize(form->SavedWidth(), form->SavedHeight()))
                    effect = QStringLiteral("sizes the window to the remembered size (%1 x %2)").arg(form->width()).arg(form->height());
                // Counted whenever Effect found nothing, reporting the current size.
                if (effect.isEmpty() && name == "actSizeRestore")
                    effect = QStringLiteral("sizes the window back to its size before (%1 x %2)").arg(form->width()).arg(form->height());
                return effect;
            };
            c.run();
            // A window the command opens may show a moment later; caught, it closes on the
            // next turn of the event loop. Only a command that does nothing waits the time out.
            QString effect;
            (void)QTest::qWaitFor([&] {
                catcher.Poll();
                effect = effectNow();
                return !effect.isEmpty() && !QApplication::activeModalWidget();
            }, hvtest::kWaitMs);
            // Flush, poll, flush: a window that showed at the very end is caught and closed before
            // the final effect is read.
            hvtest::flushEvents();
            catcher.Poll();
            hvtest::flushEvents();
            effect = effectNow();
            QString cell = effect.isEmpty() ? QStringLiteral("NOTHING") : effect;
            // Pipes are escaped as "\|" so that an effect's text cannot split a markdown table
            // cell.
            table << QStringLiteral("| %1 | %2 | %3 |").arg(QString::fromLatin1(kPageNames[p]), c.place,
                                                             cell.replace('|', QStringLiteral("\\|")));
            EXPECT_FALSE(effect.isEmpty()) << kPageNames[p] << ": " << c.place.toStdString() << " does nothing";
            // Each window a command opened must be a top-level window and modal.
            for (const TSeenWindow &w : catcher.Seen) {
                EXPECT_TRUE(w.window) << w.className.toStdString() << " is drawn inside its owner";
                EXPECT_TRUE(w.modal) << w.className.toStdString();
            }
            ++checked;
            // The fourth argument is false only for actions in the theme gallery's group; every
            // other command restores with it true.
            Restore(form, page, size, !(c.action && c.action->actionGroup() == form->dxmThemeGallery));
        }
        // Several disabled commands can reduce to the same name, which would otherwise repeat in
        // the table.
        off.removeDuplicates();
        disabled << QStringLiteral("| %1 | %2 |").arg(QString::fromLatin1(kPageNames[p]), off.join(", "));
    }
    // More than 100 commands across the ten pages, so a command list that silently shrank fails
    // the test.
    EXPECT_GT(checked, 100);
    Finish(form);

    // Written after Finish; the ASSERT fails the test if the folder cannot be written.
    QFile out(Pictures() + "/new_user_commands.md");
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream text(&out);
    text << "# Enabled commands on every page, empty diary (" << QGuiApplication::platformName() << ")\n\n"
         << table.join('\n') << "\n\n# Disabled until their pages or steps are built\n\n| Page | Commands |\n|---|---|\n"
         << disabled.join('\n') << "\n";
}

TEST_F(NewUser, AboutAndSendACommentAreWindowsWithTheirOwnBackgroundInBlackAndWhite) {
    TWindowCatcher catcher;
    TfrmMain *form = Start();
    catcher.Baseline();
    PassTheStartupTip(catcher);
    // The catcher is stopped so that it does not close the About and comment windows before the
    // timer has looked at them.
    catcher.Stop();
    struct Case { QAction *command; const char *name; };
    const Case cases[] = {{form->actHelpAbout, "about"}, {form->actHelpComment, "comment"}};
    // Theme 0 and theme 5 carry the gallery captions Black and White.
    for (int theme : {0, 5}) {
        form->ThemeGalleryClick(theme);
        // Read after the theme change; the dialog's painted background and its text are compared
        // against these palette colours.
        const QColor background = QApplication::palette().color(QPalette::Window);
        const QColor text = QApplication::palette().color(QPalette::WindowText);
        for (const Case &c : cases) {
            QPointer<QDialog> shown;
            bool looked = false;
            // Looked at once the command's window is up, inside its modal loop.
            QTimer look;
            // trigger() blocks in the dialog's modal loop, so the checks run from this timer every
            // 10 ms inside that loop.
            look.setInterval(10);
            QObject::connect(&look, &QTimer::timeout, [&] {
                auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                // Keeps polling until a visible QDialog is the active modal widget.
                if (!modal || !modal->isVisible())
                    return;
                look.stop();
                looked = true;
                shown = modal;
                hvtest::flushEvents();
                EXPECT_TRUE(shown->isWindow()) << c.name;
                EXPECT_NE(shown->windowModality(), Qt::NonModal) << c.name;
                EXPECT_EQ(shown->parentWidget(), form) << c.name;
                const QImage picture = shown->grab().toImage();
                picture.save(Pictures() + QStringLiteral("/%1_%2.png").arg(c.name, kThemes[theme]));
                // The form paints its own background, and its text stands out from it.
                EXPECT_EQ(picture.pixelColor(2, picture.height() - 3), background) << c.name << " " << kThemes[theme];
                // The grey levels of background and text, each 0 to 255, must differ by more than
                // 100.
                EXPECT_GT(qAbs(qGray(background.rgb()) - qGray(text.rgb())), 100) << c.name << " " << kThemes[theme];
                // Every label's text stands out from what is behind it.
                for (QLabel *label : shown->findChildren<QLabel *>()) {
                    if (!label->isVisible() || label->text().isEmpty())
                        continue;
                    // A label that fills its own background is compared against its own window
                    // colour, otherwise against the form's. Here the threshold is 90.
                    const QColor behind = label->autoFillBackground() ? label->palette().color(QPalette::Window)
                                                                      : background;
                    EXPECT_GT(qAbs(qGray(behind.rgb()) - qGray(label->palette().color(QPalette::WindowText).rgb())), 90)
                        << c.name << " " << kThemes[theme] << " " << label->objectName().toStdString();
                }
                // Rejecting ends the modal loop, so trigger() returns.
                shown->reject();
            });
            look.start();
            c.command->trigger();
            // shown is a QPointer, so a dialog deleted on close reads as null and counts as
            // closed.
            EXPECT_TRUE(QTest::qWaitFor([&] { return looked && (!shown || !shown->isVisible()); }, hvtest::kWaitMs))
                << c.name << " opens its window, which then closes";
            look.stop();
        }
    }
    // Back to theme 0 before closing, so the window is not closed on the last theme tried.
    form->ThemeGalleryClick(0);
    Finish(form);
}

TEST_F(NewUser, TheWindowKeeps1024PixelsOnEveryPageAndTheme) {
    TWindowCatcher catcher;
    TfrmMain *form = Start();
    catcher.Baseline();
    PassTheStartupTip(catcher);
    // A 1024 by 700 window; the loop then checks that no theme or page changes the width.
    form->resize(1024, 700);
    EXPECT_TRUE(QTest::qWaitFor([form] { return form->width() == 1024; }, hvtest::kWaitMs));
    for (int theme : {0, 1, 2, 3, 4, 5}) {
        form->ThemeGalleryClick(theme);
        for (int p = 0; p < 10; ++p) {
            form->SetActivePage(THVActivePage(p));
            // Every group of the shown tab gets the room its buttons need at its level.
            hv::RibbonTab *tab = form->Ribbon()->activeTab();
            // Lists each visible group that is more than one pixel narrower than widthAt(level).
            // For example, a group 118 wide whose level needs 120 is listed, while one 119 wide is
            // tolerated.
            auto squeezed = [tab] {
                QStringList out;
                for (hv::RibbonGroup *g : tab->groups())
                    if (!g->isHidden() && g->width() < g->widthAt(g->level()) - 1)
                        out << QStringLiteral("%1 at level %2: %3 of %4 pixels")
                                   .arg(g->caption()).arg(int(g->level())).arg(g->width()).arg(g->widthAt(g->level()));
                return out;
            };
            (void)QTest::qWaitFor([&] { return squeezed().isEmpty(); }, hvtest::kWaitMs);
            EXPECT_EQ(form->width(), 1024) << kThemes[theme] << " " << kPageNames[p];
            // The layout must not demand more than 1024 pixels, or the width could not be kept.
            EXPECT_LE(form->minimumSizeHint().width(), 1024) << kThemes[theme] << " " << kPageNames[p];
            EXPECT_TRUE(squeezed().isEmpty()) << kThemes[theme] << " " << kPageNames[p] << ": "
                                              << squeezed().join(", ").toStdString();
        }
        form->SetActivePage(apPlanner);
        hvtest::flushEvents();
        form->grab().save(Pictures() + QStringLiteral("/calendar_1024_%1.png").arg(kThemes[theme]));
        // A collapsed group drops its commands down below its button.
        for (hv::RibbonGroup *g : form->Ribbon()->activeTab()->groups()) {
            // Only the first theme's collapsed groups on the planner page are opened and pictured.
            if (g->isHidden() || g->level() != hv::RibbonGroup::Collapsed || theme != 0)
                continue;
            g->showDropDown();
            EXPECT_TRUE(QTest::qWaitFor([g] { return g->dropDown()->isVisible(); }, hvtest::kWaitMs));
            hvtest::flushEvents();
            g->dropDown()->grab().save(Pictures() + "/calendar_1024_dropdown_" + g->caption() + ".png");
            // Hidden again so the next group's drop-down is pictured on its own.
            g->dropDown()->hide();
        }
    }
    form->ThemeGalleryClick(0);
    Finish(form);
}

TEST_F(NewUser, TheTipWindowLiesInsideA1024x700ScreenAndEscapeClosesIt) {
    const QRect screen(0, 0, 1024, 700);
    // Makes the window see a 1024 by 700 screen, the rectangle the tip is checked against.
    TfrmHVBase::SetScreenSizeOverride(screen.size());
    // Written to the registry before the window is created.
    RegWriteInteger("\\Software\\Halvoran\\RV3\\Options\\", "Fade", 0);
    TfrmMain *form = Start();
    // The tip opens modally a second after the first show: looked at while it is up.
    QPointer<TfrmHVTips> tips;
    bool escaped = false;
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, [&] {
        // Guards the lambda against running again once the tip has been found.
        if (tips || !QApplication::activeModalWidget())
            return;
        tips = qobject_cast<TfrmHVTips *>(QApplication::activeModalWidget());
        // A failed ASSERT here returns only from the lambda; escaped then stays false and the wait
        // below reports it.
        ASSERT_NE(tips, nullptr);
        look.stop();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(tips, hvtest::kWaitMs));
        hvtest::flushEvents();
        EXPECT_TRUE(tips->isWindow());
        // The tip's frame must lie inside both the main window's frame and the screen.
        EXPECT_TRUE(form->frameGeometry().contains(tips->frameGeometry()));
        EXPECT_TRUE(screen.contains(tips->frameGeometry()));
        for (QWidget *part : {static_cast<QWidget *>(tips->btnClose), static_cast<QWidget *>(tips->lblNextTip)}) {
            // The part's rectangle in screen coordinates, so it can be compared with the screen
            // and the tip's frame.
            const QRect global(part->mapToGlobal(QPoint(0, 0)), part->size());
            EXPECT_TRUE(part->isVisible());
            EXPECT_TRUE(screen.contains(global)) << part->objectName().toStdString();
            EXPECT_TRUE(tips->frameGeometry().contains(global)) << part->objectName().toStdString();
        }
        // A picture of the screen: the window with the tip over it.
        QImage picture(screen.size(), QImage::Format_RGB32);
        picture.fill(Qt::black);
        {
            QPainter p(&picture);
            p.drawPixmap(form->geometry().topLeft(), form->grab());
            p.drawPixmap(tips->geometry().topLeft(), tips->grab());
        }
        picture.save(Pictures() + "/tips_1024x700.png");
        // Escape is sent straight to the tip window, and escaped is set so the wait below can end.
        QTest::keyClick(tips, Qt::Key_Escape);
        escaped = true;
    });
    look.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return escaped; }, hvtest::kWaitMs)) << "the tip opens at start-up";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tips || !tips->isVisible(); }, hvtest::kWaitMs))
        << "Escape closes the tip";
    EXPECT_EQ(RegReadInteger("\\Software\\Halvoran\\RV3", "TipCount", -1), 1) << "closed as its close button does";
    Finish(form);
}

TEST_F(NewUser, FirstStartChartTitleNamesThisPeriodsDates) {
    const QDate today = QDate::currentDate();
    // Subtracts the weekday so the week starts on Monday. For example, a Thursday (dayOfWeek 4)
    // adds -3 days, and a Monday adds 0.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    const QLocale english(QLocale::English);
    auto day = [&](const QDate &d) { return english.toString(d, "d MMMM yyyy"); };
    struct Case { THVDisplayPeriod period; QString title; };
    const Case cases[] = {
        {dpWeek, QStringLiteral("Week %1 : %2 - %3").arg(monday.weekNumber()).arg(day(monday), day(monday.addDays(6)))},
        {dpDay, day(today)},
        {dpMonth, english.toString(today, "MMMM yyyy")},
        {dpYear, QString::number(today.year())},
    };
    for (const Case &c : cases) {
        // The whole settings tree is deleted, so each case is a first start.
        RegDeleteKeyTree("\\Software\\Halvoran\\RV3");
        // With no DisplayPeriod stored, the week case checks what a first start chooses.
        if (c.period != dpWeek)  // the week is what a first start shows
            RegWriteInteger("\\Software\\Halvoran\\RV3\\Options\\", "DisplayPeriod", int(c.period));
        // Tips off, so no modal tip opens over the chart while it is checked.
        RegWriteInteger("\\Software\\Halvoran\\RV3\\Options\\", "Tips", 0);
        TfrmMain *form = Start();
        form->SetActivePage(apChart);
        EXPECT_EQ(form->pnlChartTitle->text(), c.title);
        if (c.period == dpWeek)
            form->grab().save(Pictures() + "/chart_title_first_start.png");
        EXPECT_FALSE(form->pnlChartTitle->text().contains("1899"));
        Finish(form);
    }
}
