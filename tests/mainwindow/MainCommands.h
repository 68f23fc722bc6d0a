/*
 * Lists the commands a user can reach in the main window, runs them, and describes in words what
 * each one visibly did. CommandsOf collects ribbon buttons, the ribbon's minimise and help
 * buttons, quick-access links, the application menu and its extra pane, and the navigator's
 * buttons into TCommand entries. A test takes StateOf before and after running a command while a
 * TWindowCatcher notes and closes the dialogs it opens, and Effect turns the difference into one
 * line of text. Restore brings the page, theme and view back between commands. PrepareWindowTest
 * and SetReturningUser set the environment, and a TInstalledState made before installation undoes
 * it.
 */
#pragma once
// The commands of the main window a user can choose (ribbon, quick-access bar, application
// menu, navigator), what choosing one did that a user could see, and a catcher of the
// windows a command opens.
#include "mainwindow/Form_Main.h"
#include "planner/PlannerModule.h"
#include "recordings/HVDeviceReaders.h"
#include "foundation/HVMaintenanceForm.h"
#include "foundation/HVModalRunner.h"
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

namespace maincmd {

// Effect indexes this with ThemeIndex, so the index must lie in 0..5.
const char *const kThemes[6] = {"Black", "Blue", "Silver", "Green", "Pink", "White"};

// A window a command opened, as the catcher found it.
struct TSeenWindow {
    // Class name and title as they were when the poll first saw the widget.
    QString className, title;
    // window: the widget is top-level; modal: it is modal or is the application's active modal
    // widget.
    bool window = false, modal = false;
};

// Notes and closes every form a command opens (the modal ones while their loop runs).
class TWindowCatcher {
public:
    // Polls every 20 ms from construction; the poll runs only while an event loop runs, which
    // includes the loop of a modal dialog. The lambda captures this, so the catcher must stay
    // where it was made while the timer runs.
    TWindowCatcher() {
        FTimer.setInterval(20);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
        FTimer.start();
    }
    // The windows open now are not the command's.
    void Baseline() {
        // Every widget visible now is marked as known, so only dialogs shown later are recorded.
        FKnown.clear();
        for (QWidget *w : QApplication::allWidgets())
            if (w->isVisible())
                FKnown.insert(w);
        // Seen is emptied too, so it holds only what followed this baseline.
        Seen.clear();
    }
    // Each call records visible QDialog widgets not yet known, skipping main forms, and schedules
    // their closing.
    void Poll() {
        for (QWidget *w : QApplication::allWidgets()) {
            // Forms, dialogs and the print dialog; a form drawn inside its owner is caught too.
            if (!w->isVisible() || FKnown.contains(w) || !qobject_cast<QDialog *>(w) || qobject_cast<TfrmHVMain *>(w))
                continue;
            // Marked known at once, so later polls do not record it again while its closing is
            // still pending.
            FKnown.insert(w);
            TSeenWindow s;
            s.className = QString::fromLatin1(w->metaObject()->className());
            s.title = w->windowTitle();
            s.window = w->isWindow();
            // A dialog run through exec may not report isModal, so the active modal widget counts
            // too.
            s.modal = w->isModal() || QApplication::activeModalWidget() == w;
            Seen << s;
            // Pictures are taken only when PictureDir is set; the file is named by class, so a
            // second window of the same class overwrites the first.
            if (!PictureDir.isEmpty())
                w->grab().save(PictureDir + "/window_" + s.className + ".png");
            // Closing is deferred to a zero-time timer so it runs after this poll; the QPointer
            // turns null if the widget is deleted before then.
            QPointer<QWidget> alive(w);
            QTimer::singleShot(0, [alive] {
                if (!alive)
                    return;
                // reject ends a dialog's exec loop first, and close follows only if the widget
                // still exists and is still shown.
                if (auto *d = qobject_cast<QDialog *>(alive.data()))
                    d->reject();
                if (alive && alive->isVisible())
                    alive->close();
            });
        }
    }
    // After Stop nothing more is recorded or closed.
    void Stop() { FTimer.stop(); }
    QList<TSeenWindow> Seen;
    QString PictureDir;

private:
    QTimer FTimer;
    QSet<QWidget *> FKnown;
};

// One snapshot of what a command can change; Effect compares two of them.
struct TState {
    // Page shown, index into kPageNames.
    THVActivePage page = apHelp;
    int theme = 0;
    QStringList view;
    QMap<QString, QString> files;
    // requests and links are counts at snapshot time, so Effect reports only the dialog requests
    // and links that come after them.
    int requests = 0;
    int links = 0;
};

// ---- what a command did ------------------------------------------------------------------

inline QStringList ViewOf(TfrmMain *AForm) {
    // Effect compares the two lists entry by entry, so every snapshot has these twelve entries in
    // this order.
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

// Maps each file path under AFolder, subfolders included, to its size and modification time in
// milliseconds, so a new or rewritten file shows as a changed value. A file present only in the
// earlier snapshot is never reported.
inline QMap<QString, QString> FilesOf(const QString &AFolder) {
    QMap<QString, QString> files;
    QDirIterator it(AFolder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo fi(it.next());
        files[fi.filePath()] = QString::number(fi.size()) + "@" + fi.lastModified().toString(Qt::ISODateWithMs);
    }
    return files;
}

inline TState StateOf(TfrmMain *AForm, const QList<QUrl> &ALinks) {
    TState s;
    s.page = AForm->ActivePage();
    s.theme = ThemeIndex;
    s.view = ViewOf(AForm);
    s.files = FilesOf(GetAppDataFolder());
    // The count of dialog requests in the shared list, where Effect starts reading new ones.
    s.requests = int(hvtest::dialogs().shown.size());
    s.links = int(ALinks.size());
    return s;
}

// Indexed by the THVActivePage value, in the same order as ViewCommandOf's actions.
const char *const kPageNames[10] = {"Training Calendar", "Runvale (log)", "Training Chart", "Start Page",
                                    "Help", "Athletes", "Exercises", "Season Goals", "Heart Zone",
                                    "Training Programmes"};

// Lists, in this order: caught windows, a page change, a theme change, new dialog requests, files
// written, links opened and view settings changed, joined by "; ". An empty result means nothing
// visible happened and the command was not already the current choice.
inline QString Effect(const TState &ABefore, const TState &AAfter, const QList<TSeenWindow> &AWindows,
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
        // Open and save requests are named by kind; any other request counts as a question when it
        // has a Yes button. Its text is cut to the first 60 characters and then has runs of
        // whitespace collapsed.
        if (r.kind == hv::DialogRequest::OpenFile)
            effects << QStringLiteral("asks for a file to open (\"%1\", %2)").arg(r.caption, r.filter);
        else if (r.kind == hv::DialogRequest::SaveFile)
            effects << QStringLiteral("asks for a file to save (\"%1\", %2)").arg(r.caption, r.filter);
        else if (r.buttons & mbYes)
            effects << QStringLiteral("asks \"%1\"").arg(r.text.left(60).simplified());
        else
            effects << QStringLiteral("says \"%1\"").arg(r.text.left(60).simplified());
    }
    // Only files in the later snapshot are walked, so a new file or a changed size or time is
    // reported as written.
    for (auto it = AAfter.files.cbegin(); it != AAfter.files.cend(); ++it)
        if (ABefore.files.value(it.key()) != it.value())
            effects << QStringLiteral("writes %1").arg(QFileInfo(it.key()).fileName());
    for (int i = ABefore.links; i < ALinks.size(); ++i)
        effects << QStringLiteral("opens %1 in the web browser").arg(ALinks.at(i).toString());
    for (int i = 0; i < AAfter.view.size(); ++i)
        if (AAfter.view.at(i) != ABefore.view.at(i))
            effects << QStringLiteral("sets %1").arg(AAfter.view.at(i));
    // A command that changed nothing but was already the current choice, such as the button of the
    // page shown, is described as keeping it.
    if (effects.isEmpty() && AWasChecked)
        effects << QStringLiteral("keeps the current choice (checked)");
    return effects.join(QStringLiteral("; "));
}

// Back to the page, the theme and the look a command changed (the theme only when asked:
// the theme commands follow each other, each changes it again).
inline void Restore(TfrmMain *AForm, THVActivePage APage, const QSize &ASize, bool ATheme = true) {
    // Theme 0 is the default; the gallery is clicked only when another theme is on.
    if (ATheme && ThemeIndex != 0)
        AForm->ThemeGalleryClick(0);
    // Each view command toggles, so it runs only when its part is off; running it when the part is
    // on would hide it.
    if (!AForm->barStandard->isVisible())
        AForm->actViewToolbar->trigger();
    if (!AForm->stbMain->isVisible())
        AForm->actViewStatusBarExecute();
    if (!AForm->NavigationPaneVisible())
        AForm->actViewNavigationPaneExecute();
    if (!AForm->NavigatorPinned())
        AForm->btnNavigatorShowClick();
    if (AForm->CompactNavigator())   // a click on the title, which toggles the panel too
        QTest::mouseClick(AForm->findChild<QWidget *>("pnlNavigator"), Qt::LeftButton);
    // Tab groups and the quick-access position are set directly rather than through commands.
    AForm->Ribbon()->setShowTabGroups(true);
    AForm->Ribbon()->setQuickAccessToolbarAbove(true);
    if (!AForm->ChartBackgrounds())
        AForm->SetChartBackgrounds(true);
    // The Polar default is cleared by unchecking its action, and only while the option is on.
    if (Options.DefaultHeartImportIsPolar)
        AForm->actPolarImportDefault->setChecked(false);
    AForm->SetHeartArrangement(0);
    AForm->resize(ASize);
    // The page comes last, after every look-changing step above.
    if (AForm->ActivePage() != APage)
        AForm->SetActivePage(APage);
}

// One command the user can choose: where it is and how it runs.
struct TCommand {
    // Where the user finds the command, such as ribbon tab, group and button; further places for
    // the same action are appended.
    QString place;
    QAction *action = nullptr;            // null: a button or pane item of its own
    std::function<void()> run;
    // Whether the user could choose the command now.
    std::function<bool()> enabled;
    std::function<bool()> current = {};   // the choice already made (a checked page button)
    // A menu item's current action: a menu that fills itself again on showing replaces its items.
    std::function<QAction *()> resolve = {};
    // Without resolve, this returns the action kept at collection time.
    QAction *Action() const { return resolve ? resolve() : action; }
};

inline QAction *ViewCommandOf(TfrmMain *AForm, THVActivePage APage) {
    // The array follows the order of THVActivePage, so APage indexes it directly, the same order
    // kPageNames uses.
    QAction *const views[10] = {AForm->actViewPlanner, AForm->actViewGrid,      AForm->actViewGraph,
                                AForm->actViewWebBrowser, AForm->actViewHelp, AForm->actViewUsers,
                                AForm->actViewExercises, AForm->actViewGoals, AForm->actViewHeart,
                                AForm->actViewProgramme};
    return views[APage];
}

// Each command appears once; a menu action is replaced by one command per item of its menu. Hidden
// ribbon tabs, groups and buttons are skipped, as are hidden navigator buttons.
inline QList<TCommand> CommandsOf(TfrmMain *AForm) {
    QList<TCommand> list;
    hv::Ribbon *ribbon = AForm->Ribbon();
    // Hidden or missing actions are skipped. An action already listed only gains the new place
    // after " · ", unless that place is already in its text.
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
    // The help button counts as the current choice while the help page is shown.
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
    // The application menu also fills itself on showing, so it is asked to before its items are
    // read.
    emit menu->aboutToShow();
    for (QAction *a : menu->items())
        addAction(QStringLiteral("File menu / %1").arg(hv::stripAccelerators(a->text())), a);
    // Extra pane items have no action and are clicked by their index.
    for (int i = 0; i < menu->extraPaneItems().size(); ++i)
        list << TCommand{QStringLiteral("File menu / Create New Item / %1").arg(menu->extraPaneItems().at(i)), nullptr,
                         [menu, i] { menu->clickExtraPaneItem(i); },
                         [menu, i] { return menu->isExtraPaneItemEnabled(i); }};
    // The navigator.
    for (TOutlookStyleButton *b : AForm->NavigationButtons())
        if (!b->isHidden())
            list << TCommand{QStringLiteral("Navigator / %1").arg(b->Caption().isEmpty() ? b->toolTip() : b->Caption()),
                             nullptr, [b] { b->Click(); }, [b] { return b->isEnabled(); }, [b] { return b->Checked(); }};
    // Of these three buttons, the heart-zone one becomes the items of its arrange menu and the
    // other two become commands of their own.
    for (const char *name : {"btnNavigatorHide", "btnNavigatorShow", "btnNavigatorHeartZone"}) {
        auto *b = AForm->findChild<QToolButton *>(QString::fromLatin1(name));
        if (!b || b->isHidden())
            continue;
        if (QLatin1String(name) == QLatin1String("btnNavigatorHeartZone")) {
            auto *arrange = AForm->findChild<QMenu *>("popArrangeBy");
            for (QAction *item : arrange->actions())
                list << TCommand{"Navigator / Arrange / " + item->text(), item, [item] { item->trigger(); },
                                 [item] { return item->isEnabled(); }, [AForm, item] {
                                     // An arrange item is current when the last word of its text
                                     // equals the last word of the caption of the heart-file
                                     // arrangement now shown.
                                     return item->text().section(' ', -1) ==
                                            AForm->HeartArrangementCaption().section(' ', -1);
                                 }};
        } else {
            list << TCommand{QStringLiteral("Navigator / %1").arg(b->toolTip()), nullptr, [b] { b->click(); },
                             [b] { return b->isEnabled(); }};
        }
    }
    // A click on the navigator's title toggles the compact navigator together with its panel.
    auto *title = AForm->findChild<QWidget *>("pnlNavigator");
    list << TCommand{"Navigator / title bar", nullptr, [title] { QTest::mouseClick(title, Qt::LeftButton); },
                     [title] { return title->isEnabled(); }};
    return list;
}


// The set-up of a test of the whole window: no start-up pause, APrinters installed printers,
// no keyring, a 1280×800 screen, links noted in ALinks instead of opened, and no tray agent
// (the window would start it from the program's folder).
inline void PrepareWindowTest(QList<QUrl> &ALinks, int APrinters) {
    TfrmHVMain::StartupPause() = 0;
    TfrmHVMain::SetPrinterCounter([APrinters] { return APrinters; });
    hv::SetKeyringAllowed(false);
    TfrmHVBase::SetScreenSizeOverride(QSize(1280, 800));
    hv::setProgramFolder(QFileInfo(QStringLiteral(HV_TEST_OUTPUT_DIR)).absolutePath());
    // The opener keeps a reference to ALinks, so the list must live until TInstalledState::Restore
    // replaces the opener.
    hv::setLinkOpener([&ALinks](const QUrl &AUrl) {
        ALinks << AUrl;
        return true;
    });
    // With Agent off, the window does not start the tray agent.
    RegWriteBool("\\Software\\Halvoran", "Agent", false);
}

// A returning user: this version has run before (no first-run pages) and tips are off.
inline void SetReturningUser() {
    // Storing the current version marks this version as already run, so no first-run pages open.
    RegWriteString("\\Software\\Halvoran\\RV3", "Version", GetFileVersionString());
    RegWriteBool("\\Software\\Halvoran\\RV3\\Options\\", "Tips", false);
}

// What the program's installation fills beyond the hooks, kept before a whole-window test
// installs it; Restore empties every hook and puts back what PrepareWindowTest changed.
struct TInstalledState {
    // These members are read when the object is constructed, so it must be made before the program
    // is installed.
    TDeviceReaders readers = DeviceReaders();
    TfrmHVMaintenanceClass editor = MaintenanceFormClass();
    TPlannerEntryPoints planner = PlannerEntryPoints();
    // Order among the steps does not matter; each resets one global to its empty value or to the
    // value kept at construction.
    void Restore() const {
        SetModalRunner({});
        TfrmMain::Hooks() = TMainPageHooks();
        for (auto *hook : {&TfrmMain::UpgradeDataFilesHook(), &TfrmMain::NewHeartExerciseHook(),
                           &TfrmMain::NewUserHook(), &TfrmMain::PageShownHook(), &TfrmMain::CloseHook()})
            *hook = {};
        TfrmMain::NewProgrammeHook() = {};
        TfrmMain::NewGoalHook() = {};
        TfrmMain::SelectedCountHook() = {};
        TfrmMain::PlannerSelectedDaysHook() = {};
        DeviceReaders() = readers;
        MaintenanceFormClass() = editor;
        PlannerEntryPoints() = planner;
        TfrmHVMain::SetPrinterCounter({});
        TfrmHVBase::SetScreenSizeOverride(QSize());
        hv::setProgramFolder(QString());
        hv::setLinkOpener({});
    }
};

} // namespace maincmd
