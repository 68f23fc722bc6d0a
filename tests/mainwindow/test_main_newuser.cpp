// What a new user meets with an empty diary: every command the ribbon, the application
// menu, the quick-access bar and the navigator offer on every page does something (or is
// disabled), and every window they open is a window of its own; the tip window on a small
// screen; the first start's chart title; the window's width on every page and theme.
// Runs offscreen with the suite; run it on a real X server with
//   xvfb-run -a test_mainwindow -platform xcb --gtest_filter='NewUser.*'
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

const char *const kThemes[6] = {"Black", "Blue", "Silver", "Green", "Pink", "White"};

// A window a command opened, as the catcher found it.
struct TSeenWindow {
    QString className, title;
    bool window = false, modal = false;
};

// Notes and closes every form a command opens (the modal ones while their loop runs).
class TWindowCatcher {
public:
    TWindowCatcher() {
        FTimer.setInterval(20);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
        FTimer.start();
    }
    // The windows open now are not the command's.
    void Baseline() {
        FKnown.clear();
        for (QWidget *w : QApplication::allWidgets())
            if (w->isVisible())
                FKnown.insert(w);
        Seen.clear();
    }
    void Poll() {
        for (QWidget *w : QApplication::allWidgets()) {
            // Forms, dialogs and the print dialog; a form drawn inside its owner is caught too.
            if (!w->isVisible() || FKnown.contains(w) || !qobject_cast<QDialog *>(w) || qobject_cast<TfrmHVMain *>(w))
                continue;
            FKnown.insert(w);
            TSeenWindow s;
            s.className = QString::fromLatin1(w->metaObject()->className());
            s.title = w->windowTitle();
            s.window = w->isWindow();
            s.modal = w->isModal() || QApplication::activeModalWidget() == w;
            Seen << s;
            if (!PictureDir.isEmpty())
                w->grab().save(PictureDir + "/window_" + s.className + ".png");
            QPointer<QWidget> alive(w);
            QTimer::singleShot(0, [alive] {
                if (!alive)
                    return;
                if (auto *d = qobject_cast<QDialog *>(alive.data()))
                    d->reject();
                if (alive && alive->isVisible())
                    alive->close();
            });
        }
    }
    void Stop() { FTimer.stop(); }
    QList<TSeenWindow> Seen;
    QString PictureDir;

private:
    QTimer FTimer;
    QSet<QWidget *> FKnown;
};

struct NewUser : ::testing::Test {
    std::unique_ptr<TdmHalvoran> dm;
    QList<QUrl> links;
    void SetUp() override {
        TfrmHVMain::StartupPause() = 0;
        TfrmHVMain::SetPrinterCounter([] { return 1; });
        hv::SetKeyringAllowed(false);
        TfrmHVBase::SetScreenSizeOverride(QSize(1280, 800));
        hv::setProgramFolder(QFileInfo(QStringLiteral(HV_TEST_OUTPUT_DIR)).absolutePath());
        hv::setLinkOpener([this](const QUrl &AUrl) {
            links << AUrl;
            return true;
        });
        // The window would start the tray agent from the program's folder: not from a test.
        RegWriteBool("\\Software\\Halvoran", "Agent", false);
        dm = std::make_unique<TdmHalvoran>();
        QDir().mkpath(Pictures());
    }
    void TearDown() override {
        TfrmHVMain::SetPrinterCounter({});
        TfrmHVBase::SetScreenSizeOverride(QSize());
        hv::setProgramFolder(QString());
        hv::setLinkOpener({});
        ThemeIndex = 0;
        ApplySkinIndex(0);
        dm.reset();
    }
    static QString Pictures() { return hvtest::outputDir() + "/newuser"; }
    static TfrmMain *Start() {
        frmMain = new TfrmMain(nullptr);
        frmMain->show();
        QApplication::setActiveWindow(frmMain);
        frmMain->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(frmMain));
        return frmMain;
    }
    static void Finish(TfrmMain *AForm) {
        Options.ConfirmExit = false;
        AForm->close();
        AForm->FormDestroyOnce();
        delete AForm;
        frmMain = nullptr;
    }
    // Waits for the first start's tip window and lets the catcher close it.
    static void PassTheStartupTip(TWindowCatcher &ACatcher) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !ACatcher.Seen.isEmpty(); }, 3000));
        QTest::qWait(100);
    }
};

// ---- what a command did ------------------------------------------------------------------

struct TState {
    THVActivePage page = apHelp;
    int theme = 0;
    QStringList view;
    QMap<QString, QString> files;
    int requests = 0;
    int links = 0;
};

QStringList ViewOf(TfrmMain *AForm) {
    auto onOff = [](bool AOn) { return AOn ? QStringLiteral("on") : QStringLiteral("off"); };
    return {QStringLiteral("the toolbar: %1").arg(onOff(AForm->barStandard->isVisible())),
            QStringLiteral("the status bar: %1").arg(onOff(AForm->stbMain->isVisible())),
            QStringLiteral("the navigation pane: %1").arg(onOff(AForm->NavigationPaneVisible())),
            QStringLiteral("the navigator pinned: %1").arg(onOff(AForm->NavigatorPinned())),
            QStringLiteral("the navigator's small buttons: %1").arg(onOff(AForm->CompactNavigator())),
            QStringLiteral("the ribbon minimised: %1").arg(onOff(AForm->Ribbon()->isMinimized())),
            QStringLiteral("the quick-access bar above: %1").arg(onOff(AForm->Ribbon()->quickAccessToolbarAbove())),
            QStringLiteral("the chart backgrounds: %1").arg(onOff(AForm->ChartBackgrounds())),
            QStringLiteral("the window: %1 x %2").arg(AForm->width()).arg(AForm->height()),
            QStringLiteral("the remembered size: %1 x %2").arg(AForm->SavedWidth()).arg(AForm->SavedHeight()),
            QStringLiteral("the heart files: %1").arg(AForm->HeartArrangementCaption()),
            QStringLiteral("Polar as the default import: %1").arg(onOff(Options.DefaultHeartImportIsPolar))};
}

QMap<QString, QString> FilesOf(const QString &AFolder) {
    QMap<QString, QString> files;
    QDirIterator it(AFolder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo fi(it.next());
        files[fi.filePath()] = QString::number(fi.size()) + "@" + fi.lastModified().toString(Qt::ISODateWithMs);
    }
    return files;
}

TState StateOf(TfrmMain *AForm, const QList<QUrl> &ALinks) {
    TState s;
    s.page = AForm->ActivePage();
    s.theme = ThemeIndex;
    s.view = ViewOf(AForm);
    s.files = FilesOf(GetAppDataFolder());
    s.requests = int(hvtest::dialogs().shown.size());
    s.links = int(ALinks.size());
    return s;
}

const char *const kPageNames[10] = {"Training Calendar", "Runvale (log)", "Training Chart", "Start Page",
                                    "Help", "Athletes", "Exercises", "Season Goals", "Heart Zone",
                                    "Training Programmes"};

QString Effect(const TState &ABefore, const TState &AAfter, const QList<TSeenWindow> &AWindows,
               const QList<QUrl> &ALinks, bool AWasChecked) {
    QStringList effects;
    for (const TSeenWindow &w : AWindows)
        effects << QStringLiteral("opens the window \"%1\" (%2%3)")
                       .arg(w.title, w.window ? QStringLiteral("a window") : QStringLiteral("NOT a window"),
                            w.modal ? QStringLiteral(", modal") : QString());
    if (AAfter.page != ABefore.page)
        effects << QStringLiteral("shows the page %1").arg(QString::fromLatin1(kPageNames[AAfter.page]));
    if (AAfter.theme != ABefore.theme)
        effects << QStringLiteral("applies the theme %1").arg(QString::fromLatin1(kThemes[AAfter.theme]));
    const QList<hv::DialogRequest> &shown = hvtest::dialogs().shown;
    for (int i = ABefore.requests; i < shown.size(); ++i) {
        const hv::DialogRequest &r = shown.at(i);
        if (r.kind == hv::DialogRequest::OpenFile)
            effects << QStringLiteral("asks for a file to open (\"%1\", %2)").arg(r.caption, r.filter);
        else if (r.kind == hv::DialogRequest::SaveFile)
            effects << QStringLiteral("asks for a file to save (\"%1\", %2)").arg(r.caption, r.filter);
        else if (r.buttons & mbYes)
            effects << QStringLiteral("asks \"%1\"").arg(r.text.left(60).simplified());
        else
            effects << QStringLiteral("says \"%1\"").arg(r.text.left(60).simplified());
    }
    for (auto it = AAfter.files.cbegin(); it != AAfter.files.cend(); ++it)
        if (ABefore.files.value(it.key()) != it.value())
            effects << QStringLiteral("writes %1").arg(QFileInfo(it.key()).fileName());
    for (int i = ABefore.links; i < ALinks.size(); ++i)
        effects << QStringLiteral("opens %1 in the web browser").arg(ALinks.at(i).toString());
    for (int i = 0; i < AAfter.view.size(); ++i)
        if (AAfter.view.at(i) != ABefore.view.at(i))
            effects << QStringLiteral("sets %1").arg(AAfter.view.at(i));
    if (effects.isEmpty() && AWasChecked)
        effects << QStringLiteral("keeps the current choice (checked)");
    return effects.join(QStringLiteral("; "));
}

// Back to the page, the theme and the look a command changed (the theme only when asked:
// the theme commands follow each other, each changes it again).
void Restore(TfrmMain *AForm, THVActivePage APage, const QSize &ASize, bool ATheme = true) {
    if (ATheme && ThemeIndex != 0)
        AForm->ThemeGalleryClick(0);
    if (!AForm->barStandard->isVisible())
        AForm->actViewToolbar->trigger();
    if (!AForm->stbMain->isVisible())
        AForm->actViewStatusBarExecute();
    if (!AForm->NavigationPaneVisible())
        AForm->actViewNavigationPaneExecute();
    if (!AForm->NavigatorPinned())
        AForm->btnNavigatorShowClick();
    if (AForm->CompactNavigator())
        AForm->pnlNavigatorClick();
    AForm->Ribbon()->setShowTabGroups(true);
    AForm->Ribbon()->setQuickAccessToolbarAbove(true);
    if (!AForm->ChartBackgrounds())
        AForm->SetChartBackgrounds(true);
    if (Options.DefaultHeartImportIsPolar)
        AForm->actPolarImportDefault->setChecked(false);
    AForm->SetHeartArrangement(0);
    AForm->resize(ASize);
    if (AForm->ActivePage() != APage)
        AForm->SetActivePage(APage);
}

// One command the user can choose: where it is and how it runs.
struct TCommand {
    QString place;
    QAction *action = nullptr;            // null: a button or pane item of its own
    std::function<void()> run;
    std::function<bool()> enabled;
    std::function<bool()> current = {};   // the choice already made (a checked page button)
};

QAction *ViewCommandOf(TfrmMain *AForm, THVActivePage APage) {
    QAction *const views[10] = {AForm->actViewPlanner, AForm->actViewGrid,      AForm->actViewGraph,
                                AForm->actViewWebBrowser, AForm->actViewHelp, AForm->actViewUsers,
                                AForm->actViewExercises, AForm->actViewGoals, AForm->actViewHeart,
                                AForm->actViewProgramme};
    return views[APage];
}

QList<TCommand> CommandsOf(TfrmMain *AForm) {
    QList<TCommand> list;
    hv::Ribbon *ribbon = AForm->Ribbon();
    auto addAction = [&](const QString &APlace, QAction *AAction) {
        if (!AAction || !AAction->isVisible())
            return;
        for (TCommand &c : list)
            if (c.action == AAction) {
                if (!c.place.contains(APlace))
                    c.place += " · " + APlace;
                return;
            }
        if (AAction->menu()) {
            // A drop-down: each of its items is a command.
            emit AAction->menu()->aboutToShow();
            for (QAction *item : AAction->menu()->actions())
                if (!item->isSeparator())
                    list << TCommand{APlace + " > " + hv::stripAccelerators(item->text()), item,
                                     [item] { item->trigger(); }, [item] { return item->isEnabled(); }};
            return;
        }
        // A page's view command on its own page keeps the page shown.
        list << TCommand{APlace, AAction, [AAction] { AAction->trigger(); }, [AAction] { return AAction->isEnabled(); },
                         [AForm, AAction] { return ViewCommandOf(AForm, AForm->ActivePage()) == AAction; }};
    };
    // The ribbon: every visible tab, group and button.
    for (int t = 0; t < ribbon->tabCount(); ++t) {
        hv::RibbonTab *tab = ribbon->tab(t);
        if (!ribbon->isTabVisible(tab))
            continue;
        for (hv::RibbonGroup *g : tab->groups()) {
            if (g->isHidden())
                continue;
            for (QToolButton *b : g->buttons())
                if (!b->isHidden() && b->defaultAction())
                    addAction(QStringLiteral("Ribbon %1 / %2 / %3")
                                  .arg(tab->caption(), g->caption(), hv::stripAccelerators(b->defaultAction()->text())),
                              b->defaultAction());
        }
    }
    if (auto *minimize = ribbon->findChild<QToolButton *>("ribbonMinimize"))
        list << TCommand{"Ribbon / Minimize the Ribbon", nullptr, [minimize] { minimize->click(); },
                         [minimize] { return minimize->isEnabled(); }};
    if (auto *help = ribbon->findChild<QToolButton *>("ribbonHelp"); help && !help->isHidden())
        list << TCommand{"Ribbon / ? (help)", nullptr, [help] { help->click(); }, [help] { return help->isEnabled(); },
                         [AForm] { return AForm->ActivePage() == apHelp; }};
    // The quick-access bar.
    hv::QuickAccessBar *qat = ribbon->quickAccessBar();
    for (int i = 0; i < qat->linkCount(); ++i)
        if (qat->linkVisible(i))
            addAction(QStringLiteral("Quick access / %1").arg(hv::stripAccelerators(qat->linkAction(i)->text())),
                      qat->linkAction(i));
    // The application menu and its "Create New Item" pane.
    hv::ApplicationMenu *menu = ribbon->applicationMenu();
    emit menu->aboutToShow();
    for (QAction *a : menu->items())
        addAction(QStringLiteral("File menu / %1").arg(hv::stripAccelerators(a->text())), a);
    for (int i = 0; i < menu->extraPaneItems().size(); ++i)
        list << TCommand{QStringLiteral("File menu / Create New Item / %1").arg(menu->extraPaneItems().at(i)), nullptr,
                         [menu, i] { menu->clickExtraPaneItem(i); },
                         [menu, i] { return menu->isExtraPaneItemEnabled(i); }};
    // The navigator.
    for (QToolButton *b : AForm->NavigationButtons())
        if (!b->isHidden())
            list << TCommand{QStringLiteral("Navigator / %1").arg(b->text().isEmpty() ? b->toolTip() : b->text()), nullptr,
                             [b] { b->click(); }, [b] { return b->isEnabled(); }, [b] { return b->isChecked(); }};
    for (const char *name : {"btnNavigatorHide", "btnNavigatorShow", "btnNavigatorHeartZone"}) {
        auto *b = AForm->findChild<QToolButton *>(QString::fromLatin1(name));
        if (!b || b->isHidden())
            continue;
        if (QLatin1String(name) == QLatin1String("btnNavigatorHeartZone")) {
            auto *arrange = AForm->findChild<QMenu *>("popArrangeBy");
            for (QAction *item : arrange->actions())
                list << TCommand{"Navigator / Arrange / " + item->text(), item, [item] { item->trigger(); },
                                 [item] { return item->isEnabled(); }, [AForm, item] {
                                     return item->text().section(' ', -1) ==
                                            AForm->HeartArrangementCaption().section(' ', -1);
                                 }};
        } else {
            list << TCommand{QStringLiteral("Navigator / %1").arg(b->toolTip()), nullptr, [b] { b->click(); },
                             [b] { return b->isEnabled(); }};
        }
    }
    auto *title = AForm->findChild<QWidget *>("pnlNavigator");
    list << TCommand{"Navigator / title bar", nullptr, [title] { QTest::mouseClick(title, Qt::LeftButton); },
                     [title] { return title->isEnabled(); }};
    return list;
}

} // namespace

TEST_F(NewUser, EveryEnabledCommandOnEveryPageDoesSomethingAndOpensOnlyWindows) {
    TWindowCatcher catcher;
    catcher.PictureDir = Pictures();
    TfrmMain *form = Start();
    catcher.Baseline();
    PassTheStartupTip(catcher);
    ASSERT_FALSE(catcher.Seen.isEmpty()) << "the first start shows a tip";
    EXPECT_EQ(catcher.Seen.first().className, "TfrmHVTips");
    Options.Fade = false;
    Options.ConfirmExit = true;  // so that Exit asks instead of ending the test
    const QSize size = form->size();

    QStringList table{"| Page | Command | What choosing it does |", "|---|---|---|"};
    QStringList disabled;
    int checked = 0;
    for (int p = 0; p < 10; ++p) {
        const THVActivePage page = THVActivePage(p);
        Restore(form, page, size);
        form->actListUpdate();
        QStringList off;
        for (const TCommand &c : CommandsOf(form)) {
            form->actListUpdate();
            if (!c.enabled()) {
                off << c.place.section(" · ", 0, 0).section(" / ", -1);
                continue;
            }
            QTest::qWait(5);
            catcher.Baseline();
            const TState before = StateOf(form, links);
            const bool wasChecked = (c.action && c.action->isChecked()) || (c.current && c.current());
            c.run();
            QTest::qWait(30);
            const TState after = StateOf(form, links);
            QString effect = Effect(before, after, catcher.Seen, links, wasChecked);
            // The window-size commands change nothing to see while the sizes are equal; what
            // they did is in the sizes.
            const QString name = c.action ? c.action->objectName() : QString();
            if (effect.isEmpty() && name == "actSizeSave" && form->SavedWidth() == form->width() &&
                form->SavedHeight() == form->height())
                effect = QStringLiteral("remembers the window's size (%1 x %2)").arg(form->width()).arg(form->height());
            if (effect.isEmpty() && name == "actSizeLoad" && form->size() == QSize(form->SavedWidth(), form->SavedHeight()))
                effect = QStringLiteral("sizes the window to the remembered size (%1 x %2)").arg(form->width()).arg(form->height());
            if (effect.isEmpty() && name == "actSizeRestore")
                effect = QStringLiteral("sizes the window back to its size before (%1 x %2)").arg(form->width()).arg(form->height());
            QString cell = effect.isEmpty() ? QStringLiteral("NOTHING") : effect;
            table << QStringLiteral("| %1 | %2 | %3 |").arg(QString::fromLatin1(kPageNames[p]), c.place,
                                                             cell.replace('|', QStringLiteral("\\|")));
            EXPECT_FALSE(effect.isEmpty()) << kPageNames[p] << ": " << c.place.toStdString() << " does nothing";
            for (const TSeenWindow &w : catcher.Seen) {
                EXPECT_TRUE(w.window) << w.className.toStdString() << " is drawn inside its owner";
                EXPECT_TRUE(w.modal) << w.className.toStdString();
            }
            ++checked;
            Restore(form, page, size, !(c.action && c.action->actionGroup() == form->dxmThemeGallery));
        }
        off.removeDuplicates();
        disabled << QStringLiteral("| %1 | %2 |").arg(QString::fromLatin1(kPageNames[p]), off.join(", "));
    }
    EXPECT_GT(checked, 100);
    Finish(form);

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
    catcher.Stop();
    struct Case { QAction *command; const char *name; };
    const Case cases[] = {{form->actHelpAbout, "about"}, {form->actHelpComment, "comment"}};
    for (int theme : {0, 5}) {
        form->ThemeGalleryClick(theme);
        const QColor background = QApplication::palette().color(QPalette::Window);
        const QColor text = QApplication::palette().color(QPalette::WindowText);
        for (const Case &c : cases) {
            QPointer<QDialog> shown;
            QTimer::singleShot(300, [&] {
                shown = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                ASSERT_NE(shown, nullptr) << c.name;
                EXPECT_TRUE(shown->isWindow()) << c.name;
                EXPECT_NE(shown->windowModality(), Qt::NonModal) << c.name;
                EXPECT_EQ(shown->parentWidget(), form) << c.name;
                const QImage picture = shown->grab().toImage();
                picture.save(Pictures() + QStringLiteral("/%1_%2.png").arg(c.name, kThemes[theme]));
                // The form paints its own background, and its text stands out from it.
                EXPECT_EQ(picture.pixelColor(2, picture.height() - 3), background) << c.name << " " << kThemes[theme];
                EXPECT_GT(qAbs(qGray(background.rgb()) - qGray(text.rgb())), 100) << c.name << " " << kThemes[theme];
                // Every label's text stands out from what is behind it.
                for (QLabel *label : shown->findChildren<QLabel *>()) {
                    if (!label->isVisible() || label->text().isEmpty())
                        continue;
                    const QColor behind = label->autoFillBackground() ? label->palette().color(QPalette::Window)
                                                                      : background;
                    EXPECT_GT(qAbs(qGray(behind.rgb()) - qGray(label->palette().color(QPalette::WindowText).rgb())), 90)
                        << c.name << " " << kThemes[theme] << " " << label->objectName().toStdString();
                }
                shown->reject();
            });
            c.command->trigger();
            QTest::qWait(50);
        }
    }
    form->ThemeGalleryClick(0);
    Finish(form);
}

TEST_F(NewUser, TheWindowKeeps1024PixelsOnEveryPageAndTheme) {
    TWindowCatcher catcher;
    TfrmMain *form = Start();
    catcher.Baseline();
    PassTheStartupTip(catcher);
    form->resize(1024, 700);
    QTest::qWait(50);
    for (int theme : {0, 1, 2, 3, 4, 5}) {
        form->ThemeGalleryClick(theme);
        for (int p = 0; p < 10; ++p) {
            form->SetActivePage(THVActivePage(p));
            // Every group of the shown tab gets the room its buttons need at its level.
            hv::RibbonTab *tab = form->Ribbon()->activeTab();
            auto squeezed = [tab] {
                QStringList out;
                for (hv::RibbonGroup *g : tab->groups())
                    if (!g->isHidden() && g->width() < g->widthAt(g->level()) - 1)
                        out << QStringLiteral("%1 at level %2: %3 of %4 pixels")
                                   .arg(g->caption()).arg(int(g->level())).arg(g->width()).arg(g->widthAt(g->level()));
                return out;
            };
            (void)QTest::qWaitFor([&] { return squeezed().isEmpty(); }, 2000);
            EXPECT_EQ(form->width(), 1024) << kThemes[theme] << " " << kPageNames[p];
            EXPECT_LE(form->minimumSizeHint().width(), 1024) << kThemes[theme] << " " << kPageNames[p];
            EXPECT_TRUE(squeezed().isEmpty()) << kThemes[theme] << " " << kPageNames[p] << ": "
                                              << squeezed().join(", ").toStdString();
        }
        form->SetActivePage(apPlanner);
        QTest::qWait(100);
        form->grab().save(Pictures() + QStringLiteral("/calendar_1024_%1.png").arg(kThemes[theme]));
        // A collapsed group drops its commands down below its button.
        for (hv::RibbonGroup *g : form->Ribbon()->activeTab()->groups()) {
            if (g->isHidden() || g->level() != hv::RibbonGroup::Collapsed || theme != 0)
                continue;
            g->showDropDown();
            QTest::qWait(50);
            EXPECT_TRUE(g->dropDown()->isVisible());
            g->dropDown()->grab().save(Pictures() + "/calendar_1024_dropdown_" + g->caption() + ".png");
            g->dropDown()->hide();
        }
    }
    form->ThemeGalleryClick(0);
    Finish(form);
}

TEST_F(NewUser, TheTipWindowLiesInsideA1024x700ScreenAndEscapeClosesIt) {
    const QRect screen(0, 0, 1024, 700);
    TfrmHVBase::SetScreenSizeOverride(screen.size());
    RegWriteInteger("\\Software\\Halvoran\\RV3\\Options\\", "Fade", 0);
    TfrmMain *form = Start();
    // The tip opens modally a second after the first show: looked at while it is up.
    QPointer<TfrmHVTips> tips;
    bool escaped = false;
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (tips || !QApplication::activeModalWidget())
            return;
        tips = qobject_cast<TfrmHVTips *>(QApplication::activeModalWidget());
        ASSERT_NE(tips, nullptr);
        look.stop();
        QTest::qWait(100);
        EXPECT_TRUE(tips->isWindow());
        EXPECT_TRUE(form->frameGeometry().contains(tips->frameGeometry()));
        EXPECT_TRUE(screen.contains(tips->frameGeometry()));
        for (QWidget *part : {static_cast<QWidget *>(tips->btnClose), static_cast<QWidget *>(tips->lblNextTip)}) {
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
        QTest::keyClick(tips, Qt::Key_Escape);
        escaped = true;
    });
    look.start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return escaped; }, 5000)) << "the tip opens at start-up";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tips || !tips->isVisible(); }, 2000)) << "Escape closes the tip";
    EXPECT_EQ(RegReadInteger("\\Software\\Halvoran\\RV3", "TipCount", -1), 1) << "closed as its close button does";
    Finish(form);
}

TEST_F(NewUser, FirstStartChartTitleNamesThisPeriodsDates) {
    const QDate today = QDate::currentDate();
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
        RegDeleteKeyTree("\\Software\\Halvoran\\RV3");
        if (c.period != dpWeek)  // the week is what a first start shows
            RegWriteInteger("\\Software\\Halvoran\\RV3\\Options\\", "DisplayPeriod", int(c.period));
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
