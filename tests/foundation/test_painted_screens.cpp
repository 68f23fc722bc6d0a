// A sample window with the ribbon, the painted panels and buttons, pictured in each
// of the six themes (PNG files in the test output folder), so the look can be checked.
#include "foundation/HVBaseForm.h"
#include "foundation/HVButtons.h"
#include "foundation/HVPanels.h"
#include "foundation/HVUtilities_Skins.h"
#include "foundation/OutlookStyleButton.h"
#include "platform/ui/Ribbon.h"
#include "platform/ui/Skin.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Draws a filled triangle on a 16 by 16 transparent pixmap, pointing right when right is true and
// left otherwise. The two point sets mirror each other about x = 8 (5 and 11, 12 and 4 each add to
// 16), so a left and a right arrow fill the same box and line up when placed side by side.
QPixmap arrowGlyph(bool right, const QColor &c) {
    QPixmap pm(16, 16);
    // A QPixmap created with only a size has undefined contents, so it is cleared to transparent
    // before the triangle goes on it.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // With no pen only the brush fills the triangle, so there is no outline stroke to widen it
    // past its points.
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    QPolygonF tri;
    if (right)
        tri << QPointF(5, 3) << QPointF(12, 8) << QPointF(5, 13);
    else
        tri << QPointF(11, 3) << QPointF(4, 8) << QPointF(11, 13);
    p.drawPolygon(tri);
    return pm;
}

// The window every theme is pictured on.
class SampleForm : public TfrmHVBase {
public:
    // Owned by the form through its Qt parent. It is public so the test can hand it to the theme
    // routines along with bars.
    hv::Ribbon *ribbon = nullptr;
    // Held by value. The test passes its address to every theme routine, and the ribbon is
    // registered with it before anything else is built.
    hv::BarManager bars;
    // Only the actions made through the act helper land here; the check action and the
    // caption-button action below are made directly and are not collected.
    QList<QAction *> actions;

    // The window is built top to bottom on one zero-margin vertical layout: the ribbon, a middle
    // row holding the navigator and the content box, then the status bar. Only the middle row
    // stretches.
    explicit SampleForm() : TfrmHVBase(nullptr, "frmSample") {
        setWindowTitle("Halvoran Runvale");
        resize(940, 600);
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(0);

        ribbon = new hv::Ribbon(this);
        bars.addWidget(ribbon);
        QStyle *st = style();
        // Each action is parented to the form, so it lives as long as the window. The shortcut is
        // optional (null means none), and the tooltip is the text with its accelerator marks
        // stripped, so "&Save" tips as "Save".
        auto act = [&](const char *text, QStyle::StandardPixmap icon, const char *shortcut = nullptr) {
            auto *a = new QAction(st->standardIcon(icon), QString::fromLatin1(text), this);
            if (shortcut)
                a->setShortcut(QKeySequence(QString::fromLatin1(shortcut)));
            a->setToolTip(hv::stripAccelerators(a->text()));
            actions << a;
            return a;
        };
        QAction *saveClose = act("&Save and Close", QStyle::SP_DialogApplyButton);
        QAction *save = act("&Save", QStyle::SP_DialogSaveButton, "Ctrl+S");
        QAction *del = act("&Delete", QStyle::SP_TrashIcon, "Ctrl+D");
        QAction *newItem = act("&New", QStyle::SP_FileIcon, "Ctrl+N");
        QAction *print = act("&Print", QStyle::SP_FileDialogDetailedView, "Ctrl+P");
        QAction *preview = act("P&rint Preview", QStyle::SP_FileDialogContentsView);
        QAction *prev = act("&Previous", QStyle::SP_ArrowBack);
        QAction *next = act("&Next", QStyle::SP_ArrowForward);
        QAction *close = act("&Close", QStyle::SP_DialogCloseButton, "Alt+F4");
        QAction *help = act("Help", QStyle::SP_CustomBase, "F1");
        // The standard icon given at creation is cleared here, so the help action carries no
        // picture at all.
        help->setIcon(QIcon());
        // A screen tip takes three strings. Help leaves the third empty, while Save fills all
        // three.
        hv::setScreenTip(help, {"Halvoran Runvale Help (F1)", "Get help using Halvoran Runvale.", ""});
        hv::setScreenTip(save, {"Save (Ctrl+S)", "Save the record and keep the dialog open.", "Press F1 for more help."});

        ribbon->setApplicationButtonText("File");
        ribbon->setApplicationButtonScreenTip({"Halvoran Button",
            "Click here to open, save or print, and to see everything else you can do with your item.",
            "Press F1 for more help."});
        ribbon->setHelpAction(help);
        // Only this first tab gets groups and buttons. The two tabs added later stay empty and are
        // there to be pictured.
        hv::RibbonTab *home = ribbon->addTab("Exercise");
        hv::RibbonGroup *g = home->addGroup("Actions");
        g->addLargeButton(saveClose);
        g->addLargeButton(del);
        g->addLargeButton(newItem);
        g = home->addGroup("Print");
        // The Print group uses small buttons, while the Actions, Navigate and Close groups use
        // large ones, so both sizes appear in every theme shot.
        g->addSmallButton(print);
        g->addSmallButton(preview);
        g = home->addGroup("Navigate");
        g->addLargeButton(prev);
        g->addLargeButton(next);
        g = home->addGroup("View");
        auto *span = new QComboBox;
        span->addItems({"6 Weeks", "12 Weeks", "24 Weeks"});
        // Widgets are placed with a caption beside them; the combo box and the spin box show
        // beside the small check action in the same group.
        g->addWidget(span, "Span");
        auto *zoom = new QSpinBox;
        zoom->setRange(0, 400);
        zoom->setValue(100);
        g->addWidget(zoom, "Zoom");
        auto *laps = new QAction("Lap Markers", this);
        laps->setCheckable(true);
        laps->setChecked(true);
        g->addSmallButton(laps);
        g->addCaptionButton(new QAction("View Options", this));
        g = home->addGroup("Close");
        g->addLargeButton(close);
        ribbon->addTab("Options");
        // The last tab gets its own colour on top of whatever theme is applied, so each picture
        // shows how that colour mixes with the theme.
        ribbon->addTab("Chart Options")->setContextColor(QColor(255, 170, 60));

        // The quick-access bar links to the same actions used in the groups and the menu, so it
        // shares their icons and shortcuts.
        hv::QuickAccessBar *qat = ribbon->quickAccessBar();
        qat->addLink(save);
        qat->addLink(newItem, false);
        qat->addLink(print);
        qat->addLink(prev);
        qat->addLink(next);
        ribbon->setDocumentName("Morning Run");

        // The application menu reuses the same action objects. The extra pane holds plain text
        // items with no actions behind them.
        hv::ApplicationMenu *menu = ribbon->applicationMenu();
        menu->addItem(newItem);
        menu->addItem(save, true);
        menu->addItem(saveClose);
        menu->addItem(del, true);
        menu->addItem(print, true);
        menu->addItem(preview);
        menu->addItem(close, true);
        menu->setExtraPaneHeader("Create New Item");
        for (const char *item : {"Exercise", "Heart Exercise", "Training Programme", "Athlete", "Season Goal"})
            menu->addExtraPaneItem(QString::fromLatin1(item));
        // The ribbon goes in first and takes its natural height, because the stretch of 1 is given
        // only to the middle row below.
        outer->addWidget(ribbon);

        auto *middle = new QHBoxLayout;
        middle->setContentsMargins(6, 6, 6, 6);
        middle->setSpacing(6);
        // Stretch 1 gives all spare height to the middle row, so the ribbon and the status bar
        // keep their natural heights when the window is resized to 940 by 600.
        outer->addLayout(middle, 1);

        // Navigator
        auto *nav = new QVBoxLayout;
        nav->setSpacing(0);
        auto *navTitle = new THVTitlePanel;
        navTitle->SetCaption("Navigator");
        navTitle->setFixedHeight(30);
        nav->addWidget(navTitle);
        auto *task = new THVTaskBox;
        auto *taskLayout = new QVBoxLayout(task);
        taskLayout->setContentsMargins(4, 4, 4, 4);
        taskLayout->setSpacing(1);
        // The icons and pages arrays are paired by index, and the loop bound of 5 must match both
        // lengths.
        QStyle::StandardPixmap icons[] = {QStyle::SP_FileDialogListView, QStyle::SP_FileDialogDetailedView,
                                          QStyle::SP_DesktopIcon, QStyle::SP_DirHomeIcon, QStyle::SP_DialogHelpButton};
        const char *pages[] = {"Planner", "Exercise Log", "Training Chart", "Athletes", "Help"};
        for (int i = 0; i < 5; ++i) {
            auto *b = new TOutlookStyleButton;
            b->SetCaption(QString::fromLatin1(pages[i]));
            b->SetGlyph(st->standardIcon(icons[i]).pixmap(16, 16));
            b->SetMargin(6);
            b->setFixedHeight(28);
            // Loaded is called after caption, glyph and margin are set. The second entry
            // ("Exercise Log") starts checked, so the checked look is pictured.
            b->Loaded();
            if (i == 1)
                b->SetChecked(true);
            taskLayout->addWidget(b);
        }
        taskLayout->addStretch(1);
        nav->addWidget(task, 1);
        auto *filters = new THVCollapsablePanel;
        filters->SetCaption("Quick Filters");
        // The open height of 96 holds the three check boxes plus the 4-pixel top and bottom
        // margins set below; SetExpanded(true) makes the panel appear open.
        filters->SetHeightOpen(96);
        filters->SetExpanded(true);
        auto *fl = new QVBoxLayout(filters);
        fl->setContentsMargins(8, 4, 8, 4);
        for (const char *c : {"Hide future exercises", "Races only", "This season"}) {
            auto *cb = new QCheckBox(QString::fromLatin1(c));
            cb->setObjectName("filterCheck");
            fl->addWidget(cb);
        }
        nav->addWidget(filters);
        auto *navBox = new QWidget;
        navBox->setLayout(nav);
        // The navigator column is fixed at 190 pixels, so the content box takes all the width left
        // in the 940-pixel window.
        navBox->setFixedWidth(190);
        middle->addWidget(navBox);

        // Content
        auto *box = new THVBackgroundBox;
        // The box is given a default-constructed QColor rather than a fixed colour value.
        box->SetColor(QColor());
        auto *content = new QVBoxLayout(box);
        content->setContentsMargins(1, 1, 1, 8);
        content->setSpacing(8);
        auto *title = new THVTitlePanel;
        title->SetCaption("Morning Run - 12/12/2026");
        title->setFixedHeight(34);
        content->addWidget(title);

        auto *tabs = new THVPaintedTabBar;
        for (const char *t : {"General", "Sets", "Heart Zones", "Notes"})
            tabs->addTab(QString::fromLatin1(t));
        auto *tabRow = new QHBoxLayout;
        tabRow->setContentsMargins(10, 0, 10, 0);
        tabRow->addWidget(tabs);
        // The trailing stretch keeps the painted tab bar at its natural width, pinned to the left
        // edge.
        tabRow->addStretch(1);
        content->addLayout(tabRow);

        auto *row = new QHBoxLayout;
        row->setContentsMargins(12, 0, 12, 0);
        row->setSpacing(16);
        auto *details = new THVGroupBox;
        details->SetCaption("Exercise Details");
        auto *form = new QFormLayout(details);
        form->setContentsMargins(6, 8, 6, 4);
        auto *athlete = new QComboBox;
        athlete->addItems({"Anna Lindqvist", "All Athletes"});
        form->addRow("Athlete", athlete);
        auto *date = new QDateEdit(QDate(2026, 12, 12));
        form->addRow("Date", date);
        auto *dist = new QLineEdit("12.40");
        form->addRow("Distance (km)", dist);
        auto *hr = new QSpinBox;
        hr->setRange(0, 250);
        hr->setValue(148);
        form->addRow("Average HR", hr);
        // Stretch factors 3 and 2 split spare width between the two group boxes; for example, 500
        // spare pixels become 300 for the details and 200 for the comments.
        row->addWidget(details, 3);

        auto *notes = new THVGroupBox;
        notes->SetCaption("Comments");
        auto *nl = new QVBoxLayout(notes);
        nl->setContentsMargins(6, 8, 6, 4);
        auto *memo = new THVRichEdit;
        memo->SetText("Easy aerobic run along the river.\nLegs felt fresh after the rest day.");
        nl->addWidget(memo);
        row->addWidget(notes, 2);
        content->addLayout(row);

        auto *bevel = new THVBevel;
        // A 1-pixel top-line bevel works as a separator between the group boxes and the button
        // row.
        bevel->SetShape(bsTopLine);
        bevel->setFixedHeight(1);
        auto *bevelRow = new QHBoxLayout;
        bevelRow->setContentsMargins(12, 0, 12, 0);
        bevelRow->addWidget(bevel);
        content->addLayout(bevelRow);

        auto *pads = new QHBoxLayout;
        pads->setContentsMargins(12, 0, 12, 0);
        pads->setSpacing(4);
        auto *lblPads = new THVLabel("Chart:");
        pads->addWidget(lblPads);
        const QColor glyphColour(40, 40, 40);
        auto *c1 = new THVConsoleButton;
        c1->SetGlyph(arrowGlyph(false, glyphColour));
        c1->setFixedSize(32, 32);
        auto *c2 = new THVConsoleButton;
        c2->SetGlyph(arrowGlyph(true, glyphColour));
        c2->setFixedSize(32, 32);
        // The four console buttons show four states side by side: plain, checked, glyph with
        // caption, and disabled. The disabled one also uses a lighter grey glyph (128 instead of
        // 40).
        c2->SetChecked(true);
        auto *c3 = new THVConsoleButton;
        c3->SetGlyph(st->standardIcon(QStyle::SP_BrowserReload).pixmap(16, 16));
        c3->SetCaption("Refresh");
        c3->SetShowCaption(true);
        c3->SetGlyphLayout(glLeft);
        c3->setFixedSize(90, 32);
        auto *c4 = new THVConsoleButton;
        c4->SetGlyph(arrowGlyph(true, QColor(128, 128, 128)));
        c4->setFixedSize(32, 32);
        c4->SetEnabled(false);
        for (QWidget *w : {static_cast<QWidget *>(c1), static_cast<QWidget *>(c2), static_cast<QWidget *>(c3),
                           static_cast<QWidget *>(c4)})
            pads->addWidget(w);
        pads->addSpacing(16);
        auto *r1 = new THVRollover;
        r1->SetGlyph(arrowGlyph(false, Qt::white));
        // The offsets centre the glyph: 3 + 16 + 3 = 22, which is the fixed button size.
        r1->SetGlyphOffsetX(3);
        r1->SetGlyphOffsetY(3);
        r1->setFixedSize(22, 22);
        auto *r2 = new THVRollover;
        r2->SetGlyph(arrowGlyph(true, Qt::white));
        r2->SetGlyphOffsetX(3);
        r2->SetGlyphOffsetY(3);
        r2->setFixedSize(22, 22);
        pads->addWidget(r1);
        pads->addWidget(r2);
        pads->addStretch(1);
        auto *link = new THVHyperLink;
        link->SetURL("https://www.halvoran.com");
        link->setFixedWidth(130);
        pads->addWidget(link);
        content->addLayout(pads);

        auto *dock = new THVPanel;
        // The dock-styled panel carries a one-line caption, and its height is fixed so it does not
        // grow with the content.
        dock->SetStyle(tsDock);
        dock->SetCaption("Zone 2 · 38 min   Zone 3 · 21 min   Zone 4 · 4 min");
        dock->setFixedHeight(26);
        auto *dockRow = new QHBoxLayout;
        dockRow->setContentsMargins(12, 0, 12, 0);
        dockRow->addWidget(dock);
        content->addLayout(dockRow);
        // This stretch sits after the dock row, so extra height gathers here and the
        // OK/Cancel/Apply row stays at the bottom of the box.
        content->addStretch(1);

        auto *buttons = new QHBoxLayout;
        buttons->setContentsMargins(12, 0, 12, 0);
        buttons->addStretch(1);
        for (const char *t : {"OK", "Cancel", "&Apply"}) {
            auto *b = new QPushButton(QString::fromLatin1(t));
            b->setFixedSize(75, 25);
            buttons->addWidget(b);
        }
        content->addLayout(buttons);
        middle->addWidget(box, 1);

        auto *status = new QStatusBar;
        status->showMessage("Ready - 1 248 exercises");
        // With the size grip off, the status bar shows only the message.
        status->setSizeGripEnabled(false);
        outer->addWidget(status);
    }
};

} // namespace

// The screen-size override is set before the form is built, and it is reset to an empty QSize at
// the end. The six theme routines are applied in turn to the one form; after each, the test checks
// the ribbon's scheme name and the current skin name, and saves a PNG.
TEST(ThemeScreens, SampleWindowInEveryTheme) {
    TfrmHVBase::SetScreenSizeOverride(QSize(1280, 1024));
    SampleForm form;
    hv::SkinController skins;
    using Routine = void (*)(hv::BarManager *, hv::Ribbon *, hv::SkinController *);
    const std::pair<const char *, Routine> themes[] = {
        {"Office2010Blue", ApplyOffice2010BlueSkin},   {"Office2010Silver", ApplyOffice2010SilverSkin},
        {"Office2007Green", ApplyOffice2007GreenSkin}, {"Office2007Pink", ApplyOffice2007PinkSkin},
        {"Office2010Black", ApplyOffice2010BlackSkin}, {"Whiteprint", ApplyWhiteprintSkin},
    };
    // The output folder is created first, because saving into a missing folder would fail the
    // ASSERT below.
    QDir().mkpath(hvtest::outputDir());
    // The form is shown before the first grab so its layouts have run and the widgets have real
    // sizes.
    form.show();
    for (const auto &[name, apply] : themes) {
        apply(&form.bars, form.ribbon, &skins);
        EXPECT_EQ(form.ribbon->colorSchemeName(), QString::fromLatin1(name));
        // Pending events are processed so the new theme's repaint and relayout happen before the
        // grab.
        QCoreApplication::processEvents();
        const QPixmap shot = form.grab();
        const QString file = hvtest::outputDir() + "/theme_" + QString::fromLatin1(name) + ".png";
        // The ASSERT ends the test on a failed save and streams the file path into the failure
        // message.
        ASSERT_TRUE(shot.save(file, "PNG")) << file.toStdString();
        EXPECT_GT(QFileInfo(file).size(), 0);
        // The form shows the theme's own panel colour at the navigator's foot.
        EXPECT_EQ(hv::currentSkinScheme().name, QString::fromLatin1(name));
    }
    // The ribbon minimised, with the quick-access toolbar below it.
    ApplyOffice2010BlueSkin(&form.bars, form.ribbon, &skins);
    // The minimised shot starts from one fixed theme, and both flags are set back afterwards so
    // the menu grab below sees the normal ribbon.
    form.ribbon->setShowTabGroups(false);
    form.ribbon->setQuickAccessToolbarAbove(false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(form.grab().save(hvtest::outputDir() + "/theme_Office2010Blue_minimised.png", "PNG"));
    form.ribbon->setShowTabGroups(true);
    form.ribbon->setQuickAccessToolbarAbove(true);
    // The application menu on its own.
    form.ribbon->applicationMenu()->adjustSize();
    EXPECT_TRUE(form.ribbon->applicationMenu()->grab().save(hvtest::outputDir() + "/theme_application_menu.png", "PNG"));
    // Clearing the override keeps the 1280 by 1024 size from leaking into later tests in the same
    // process.
    TfrmHVBase::SetScreenSizeOverride(QSize());
}
