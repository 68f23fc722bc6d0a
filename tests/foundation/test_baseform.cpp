// The base form: placement kept in the settings, numbered copies, keep-on-screen,
// fade steps and the ribbon's stored state.
#include "foundation/HVBaseForm.h"
#include "foundation/HVUtilities.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Ribbon.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QTimer>
#include <functional>
#include <memory>

namespace {

// Settings key under which every form's placement is stored; a form's own key appends its base
// name.
const QString kForms = QStringLiteral("\\Software\\Halvoran\\RV3\\Forms\\");

class BaseForm : public ::testing::Test {
protected:
    // A fixed 1024 x 768 screen keeps the placement arithmetic in these tests independent of the
    // display; TearDown removes it and any fade reader a test installed.
    void SetUp() override { TfrmHVBase::SetScreenSizeOverride(QSize(1024, 768)); }
    void TearDown() override {
        TfrmHVBase::SetScreenSizeOverride(QSize());
        SetFadeOptionReader({});
    }
    // Writes integer values under the form's key, creating the key, so a test can seed a stored
    // placement before constructing the form.
    static void store(const QString &form, std::initializer_list<std::pair<const char *, int>> values) {
        hv::Registry reg;
        ASSERT_TRUE(reg.OpenKey(kForms + form, true));
        for (const auto &v : values)
            reg.WriteInteger(QString::fromLatin1(v.first), v.second);
    }
    static bool hasValue(const QString &key, const QString &name) {
        hv::Registry reg;
        return reg.OpenKey(key, false) && reg.ValueExists(name);
    }
};

// A form whose placement is its own business (as the splash and the popups do it).
class PlacementFreeForm : public TfrmHVBase {
public:
    using TfrmHVBase::TfrmHVBase;
    // With SavePlacement empty, closing the form writes nothing, which the splash test relies on.
    void SavePlacement() override {}
};

} // namespace

TEST_F(BaseForm, BaseNameIsTheNameUpToTheFirstUnderscore) {
    EXPECT_EQ(TfrmHVBase::GetFormBaseName("frmOptions_2"), "frmOptions");
    EXPECT_EQ(TfrmHVBase::GetFormBaseName("frmOptions"), "frmOptions");
    // Only the text before the first underscore counts, so frm_a_b gives frm.
    EXPECT_EQ(TfrmHVBase::GetFormBaseName("frm_a_b"), "frm");
    TfrmHVBase f(nullptr, "frmOptions");
    // Both settings keys are built from the base name, not the full form name.
    EXPECT_EQ(f.FormsKey(), "\\Software\\Halvoran\\RV3\\Forms\\frmOptions");
    EXPECT_EQ(f.BarsKey(), "\\Software\\Halvoran\\RV3\\Bars\\frmOptions");
}

TEST_F(BaseForm, ClosedMaximisedReopensMaximisedClosedMinimisedReopensNormal) {
    {
        auto *f = new TfrmHVBase(nullptr, "frmLog");
        f->resize(500, 400);
        f->show();
        f->SetWindowState(wsMaximized);
        // Deleted on close, with the deferred delete delivered at once, so the form is gone and
        // its state stored before the value is read.
        f->setAttribute(Qt::WA_DeleteOnClose);
        f->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A maximised close leaves WindowState 2 in the settings.
    EXPECT_EQ(RegReadInteger(kForms + "frmLog", "WindowState", -1), 2);
    {
        TfrmHVBase f(nullptr, "frmLog");
        f.Loaded();
        EXPECT_EQ(f.WindowState(), wsMaximized);
    }
    // A stored WindowState of 1 reopens the form in the normal state rather than restoring it.
    store("frmLog", {{"WindowState", 1}});
    TfrmHVBase g(nullptr, "frmLog");
    g.Loaded();
    EXPECT_EQ(g.WindowState(), wsNormal);
}

TEST_F(BaseForm, KeepsTheFormAndItsFrameOnTheScreen) {
    // What is kept on the screen is the form in its frame (title bar and borders): moved in
    // first, then shrunk. Expected: the frame's rectangle, given the frame's width fw and height fh.
    struct Case { int left, top, width, height; std::function<QRect(int fw, int fh)> expected; };
    // Worked first case: 900 + 400 passes 1024, so the frame is moved left until its right edge is
    // at 1024, giving left 1024 - 400 - fw, with the size unchanged.
    const Case cases[] = {
        // past the right edge: flush with it
        {900, 100, 400, 300, [](int fw, int fh) { return QRect(1024 - 400 - fw, 100, 400 + fw, 300 + fh); }},
        // past the bottom edge
        {100, 700, 400, 300, [](int fw, int fh) { return QRect(100, 768 - 300 - fh, 400 + fw, 300 + fh); }},
        // off the top-left
        {-50, -20, 400, 300, [](int fw, int fh) { return QRect(0, 0, 400 + fw, 300 + fh); }},
        // larger than the screen: shrunk, frame and all
        {0, 0, 2000, 1500, [](int, int) { return QRect(0, 0, 1024, 768); }},
        // a placement of a 1280 x 800 screen on this one: its bottom edge stays on the screen
        {50, 20, 1180, 740,
         [](int, int fh) {
             // Worked with fh = 20: 768 - 740 - 20 = 8, so top is 8, and the height is min(740,
             // 740) + 20 = 760, so the bottom is 768. With fh = 30 the top clamps to 0 and the
             // height to 768.
             const int top = qMax(0, qMin(20, 768 - 740 - fh));
             return QRect(0, top, 1024, qMin(740, 768 - top - fh) + fh);
         }},
        // a form that fits stays where it was
        {10, 20, 400, 300, [](int fw, int fh) { return QRect(10, 20, 400 + fw, 300 + fh); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QString("%1,%2 %3x%4").arg(c.left).arg(c.top).arg(c.width).arg(c.height).toStdString());
        store("frmPlace", {{"Left", c.left}, {"Top", c.top}, {"Width", c.width}, {"Height", c.height}});
        TfrmHVBase f(nullptr, "frmPlace");
        // Frame margins are read before Loaded applies the stored placement, and summed into the
        // frame's extra width and height.
        const QMargins frame = f.FrameMargins();
        const int fw = frame.left() + frame.right(), fh = frame.top() + frame.bottom();
        f.Loaded();
        // For a top-level widget pos() is the frame's corner and size() the client area, so adding
        // the frame gives the frame's rectangle.
        EXPECT_EQ(QRect(f.pos(), f.size() + QSize(fw, fh)), c.expected(fw, fh));
    }
}

TEST_F(BaseForm, TheAreaLeftByTheDesktopsPanelsIsKeptTo) {
    // A panel over the top 30 and a dock at the right 64 pixels of a 1024 x 768 screen.
    TfrmHVBase::SetScreenAreaOverride(QRect(0, 30, 960, 738));
    store("frmPanel", {{"Left", 700}, {"Top", 0}, {"Width", 400}, {"Height", 900}});
    TfrmHVBase f(nullptr, "frmPanel");
    const QMargins frame = f.FrameMargins();
    const int fw = frame.left() + frame.right(), fh = frame.top() + frame.bottom();
    f.Loaded();
    // The work area ends at x 960 and y 768. Worked: 700 + 400 + fw passes 960, so left becomes
    // 960 - 400 - fw; top 0 rises to 30; the 900 tall form shrinks until the frame is 738 tall.
    EXPECT_EQ(QRect(f.pos(), f.size() + QSize(fw, fh)), QRect(960 - 400 - fw, 30, 400 + fw, 738));
    // The shrink comes off the client height, 738 - fh, while the width stays 400.
    EXPECT_EQ(f.size(), QSize(400, 738 - fh));
}

TEST_F(BaseForm, AbsentPositionCentresTheFormWithItsFrame) {
    TfrmHVBase f(nullptr, "frmFresh");
    f.resize(400, 300);
    const QMargins frame = f.FrameMargins();
    f.Loaded();
    // No stored position centres the framed form: for a zero frame that is (312, 234), from (1024
    // - 400) / 2 and (768 - 300) / 2.
    EXPECT_EQ(f.pos(), QPoint((1024 - 400 - frame.left() - frame.right()) / 2,
                              (768 - 300 - frame.top() - frame.bottom()) / 2));
    EXPECT_EQ(f.size(), QSize(400, 300));
}

TEST_F(BaseForm, DialogBorderedFormKeepsItsSizeAndStoresNone) {
    // The stored 900 x 700 size is ignored for a dialog border; only the stored position is
    // applied.
    store("frmDlg", {{"Left", 10}, {"Top", 20}, {"Width", 900}, {"Height", 700}});
    {
        TfrmHVBase f(nullptr, "frmDlg");
        f.SetBorderStyle(bsDialog);
        f.resize(366, 447);
        f.Loaded();
        EXPECT_EQ(f.size(), QSize(366, 447));
        EXPECT_EQ(f.pos(), QPoint(10, 20));
    }
    // With the key removed, loading again shows what a dialog-bordered form writes by the end of
    // the block.
    RegDeleteKeyTree(kForms + "frmDlg");
    {
        TfrmHVBase f(nullptr, "frmDlg");
        f.SetBorderStyle(bsDialog);
        f.resize(366, 447);
        f.Loaded();
    }
    // Position and window state are stored, the size never.
    EXPECT_TRUE(hasValue(kForms + "frmDlg", "Left"));
    EXPECT_TRUE(hasValue(kForms + "frmDlg", "WindowState"));
    EXPECT_FALSE(hasValue(kForms + "frmDlg", "Width"));
    EXPECT_FALSE(hasValue(kForms + "frmDlg", "Height"));
}

TEST_F(BaseForm, NumberedCopiesOpenTenPixelsApart) {
    store("frmCopy", {{"Left", 100}, {"Top", 50}, {"Width", 300}, {"Height", 200}});
    std::vector<std::unique_ptr<TfrmHVBase>> forms;
    for (int i = 0; i < 3; ++i) {
        // Each new form of an existing name gets the next numbered name and opens 10 pixels right
        // and down of the previous copy's place.
        forms.push_back(std::make_unique<TfrmHVBase>(nullptr, "frmCopy"));
        forms.back()->Loaded();
    }
    EXPECT_EQ(forms[0]->Name(), "frmCopy");
    EXPECT_EQ(forms[1]->Name(), "frmCopy_1");
    EXPECT_EQ(forms[2]->Name(), "frmCopy_2");
    EXPECT_EQ(forms[0]->pos(), QPoint(100, 50));
    EXPECT_EQ(forms[1]->pos(), QPoint(110, 60));
    EXPECT_EQ(forms[2]->pos(), QPoint(120, 70));
    // Every copy shares the first one's key.
    EXPECT_EQ(forms[2]->FormsKey(), kForms + "frmCopy");
}

TEST_F(BaseForm, AFormThatSavesNothingLeavesNoKey) {
    // The form is shown and deleted on close as in the maximised test, so only the empty
    // SavePlacement accounts for the missing key.
    auto *f = new PlacementFreeForm(nullptr, "frmSplash");
    f->show();
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(RegKeyExists(kForms + "frmSplash"));
}

TEST_F(BaseForm, FadeInStepsByFiveAndStops) {
    TfrmHVBase f(nullptr, "frmFade");
    f.SetAlphaBlend(true);
    QList<int> steps;
    QObject::connect(&f, &TfrmHVBase::fadeStep, [&](int v) { steps << v; });
    f.StartFade(true);
    ASSERT_TRUE(f.FadeTimer()->isActive());
    // The interval is 1 ms; the test drives the ticks itself instead of waiting on the timer.
    EXPECT_EQ(f.FadeTimer()->interval(), 1);
    // 100 is only a bound on the loop; the fade stops the timer after 52 ticks.
    for (int i = 0; i < 100 && f.FadeTimer()->isActive(); ++i)
        f.FadeTimerTick();
    QList<int> expected;
    // 0, 5, ..., 255 makes 52 values, and 255 = 51 x 5, so the last step lands exactly on full
    // opacity.
    for (int v = 0; v <= 255; v += 5)
        expected << v;
    EXPECT_EQ(steps, expected);
    EXPECT_FALSE(f.FadeTimer()->isActive());
    EXPECT_EQ(f.AlphaBlendValue(), 255);
}

TEST_F(BaseForm, FadeOutStepsDownAndClosesTheForm) {
    TfrmHVBase f(nullptr, "frmFadeOut");
    f.SetAlphaBlend(true);
    f.show();
    QList<int> steps;
    QObject::connect(&f, &TfrmHVBase::fadeStep, [&](int v) { steps << v; });
    f.StartFade(false);
    for (int i = 0; i < 100 && f.FadeTimer()->isActive(); ++i)
        f.FadeTimerTick();
    // 52 steps from 255 down to 0, the fade in run backwards.
    ASSERT_EQ(steps.size(), 52);
    EXPECT_EQ(steps.first(), 255);
    EXPECT_EQ(steps.last(), 0);
    // The finished fade out leaves the form hidden.
    EXPECT_FALSE(f.isVisible());
}

TEST_F(BaseForm, FadeOptionReadsTheSettingUnlessAReaderIsInstalled) {
    // With no stored Fade value the option is on.
    EXPECT_TRUE(FadeOptionEnabled());
    RegWriteBool("\\Software\\Halvoran\\RV3\\Options", "Fade", false);
    EXPECT_FALSE(FadeOptionEnabled());
    // An installed reader takes precedence over the stored false; TearDown removes it again.
    SetFadeOptionReader([] { return true; });
    EXPECT_TRUE(FadeOptionEnabled());
}

TEST_F(BaseForm, RibbonStateRoundTrips) {
    const QString bars = "\\Software\\Halvoran\\RV3\\Bars\\frmRibbon";
    {
        TfrmHVBase f(nullptr, "frmRibbon");
        hv::Ribbon ribbon(&f);
        f.LoadRibbonState(&ribbon, ribbon.quickAccessBar());   // nothing stored: the defaults
        EXPECT_TRUE(ribbon.showTabGroups());
        EXPECT_TRUE(ribbon.quickAccessToolbarAbove());
        ribbon.setShowTabGroups(false);
        ribbon.setQuickAccessToolbarAbove(false);
        f.SaveRibbonState(&ribbon, ribbon.quickAccessBar());
    }
    // Reading with a default of true makes a missing value fail the check, so both values must
    // have been written as false.
    EXPECT_FALSE(RegReadBool(bars, "ShowTabGroups", true));
    EXPECT_FALSE(RegReadBool(bars, "QATAboveRibbon", true));
    TfrmHVBase f(nullptr, "frmRibbon");
    hv::Ribbon ribbon(&f);
    f.LoadRibbonState(&ribbon, ribbon.quickAccessBar());
    // Tab groups stored as hidden come back as a minimised ribbon.
    EXPECT_TRUE(ribbon.isMinimized());
    EXPECT_FALSE(ribbon.quickAccessToolbarAbove());
}

TEST_F(BaseForm, QuickAccessLinksDifferingOnlyByAmpersandShareOneValue) {
    const QString items = "\\Software\\Halvoran\\RV3\\Bars\\frmQuick\\Items";
    TfrmHVBase f(nullptr, "frmQuick");
    hv::Ribbon ribbon(&f);
    // Ignoring the ampersand, the first two captions are both Save, so their links share one
    // stored value.
    QAction save("&Save", &f), save2("Sa&ve", &f), print("&Print", &f);
    hv::QuickAccessBar *bar = ribbon.quickAccessBar();
    bar->addLink(&save);
    bar->addLink(&save2);
    bar->addLink(&print, false);
    f.SaveRibbonState(&ribbon, bar);
    hv::Registry reg;
    ASSERT_TRUE(reg.OpenKey(items, false));
    QStringList names = reg.GetValueNames();
    names.sort();
    // Three links give only two value names.
    EXPECT_EQ(names, QStringList({"Print", "Save"}));
    reg.CloseKey();

    // One false Save value hides both Save links, and Print true shows the third link.
    RegWriteBool(items, "Save", false);
    RegWriteBool(items, "Print", true);
    f.LoadRibbonState(&ribbon, bar);
    EXPECT_FALSE(bar->linkVisible(0));
    EXPECT_FALSE(bar->linkVisible(1));
    EXPECT_TRUE(bar->linkVisible(2));
}

TEST_F(BaseForm, AFormNeverLoadedLeavesTheStoredPlacement) {
    store("frmEditor", {{"Left", 40}, {"Top", 30}, {"Width", 600}, {"Height", 500}});
    { TfrmHVBase hidden(nullptr, "frmEditor"); }   // created and freed unseen, as for an import
    // Destroying a form that was never loaded leaves the stored placement as it was.
    EXPECT_EQ(RegReadInteger(kForms + "frmEditor", "Left", -1), 40);
    EXPECT_EQ(RegReadInteger(kForms + "frmEditor", "Width", -1), 600);
}

// A form with an owner is a window of its own over that owner (never a widget drawn inside
// it), whatever its border style, and switching back from a tool window makes it a dialog.
TEST_F(BaseForm, AFormWithAnOwnerIsAWindowOfItsOwn) {
    QWidget owner;
    owner.resize(600, 400);
    owner.show();
    struct Case { TFormBorderStyle style; Qt::WindowType type; bool frameless; };
    const Case cases[] = {
        {bsNone, Qt::Dialog, true},       {bsSingle, Qt::Dialog, false},   {bsSizeable, Qt::Dialog, false},
        {bsDialog, Qt::Dialog, false},    {bsToolWindow, Qt::Tool, false}, {bsSizeToolWin, Qt::Tool, false},
        {bsDialog, Qt::Dialog, false},  // back from a tool window
    };
    // One form goes through every case in order, so the last row checks the switch from a tool
    // style back to a dialog.
    TfrmHVBase form(&owner, "frmOwned");
    for (const Case &c : cases) {
        form.SetBorderStyle(c.style);
        EXPECT_TRUE(form.isWindow()) << int(c.style);
        EXPECT_EQ(form.windowType(), c.type) << int(c.style);
        EXPECT_EQ(bool(form.windowFlags() & Qt::FramelessWindowHint), c.frameless) << int(c.style);
        EXPECT_EQ(form.parentWidget(), &owner) << "the owner stays its owner";
    }
    // A window type of its own (a tool popup) survives a border style that is no tool style.
    TfrmHVBase popup(&owner, "frmPopup");
    // A form given its own tool flags keeps them, staying on top as well, when bsNone is applied
    // afterwards.
    popup.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    popup.SetBorderStyle(bsNone);
    EXPECT_TRUE(popup.isWindow());
    EXPECT_EQ(popup.windowType(), Qt::Tool);
    EXPECT_TRUE(popup.windowFlags() & Qt::WindowStaysOnTopHint);
}

// Shown over a window of another colour, an owned form paints its own background.
TEST_F(BaseForm, AnOwnedFormPaintsItsOwnBackground) {
    QWidget owner;
    owner.setAutoFillBackground(true);
    QPalette ownerPalette = owner.palette();
    ownerPalette.setColor(QPalette::Window, Qt::red);
    owner.setPalette(ownerPalette);
    owner.resize(600, 400);
    owner.show();
    TfrmHVBase form(&owner, "frmPainted");
    form.SetBorderStyle(bsDialog);
    form.resize(200, 100);
    form.show();
    // grab() renders the form itself; pixel (5, 5) must show the application palette's window
    // colour, not the owner's red.
    const QImage picture = form.grab().toImage();
    EXPECT_EQ(picture.pixelColor(5, 5), QApplication::palette(&form).color(QPalette::Window));
    EXPECT_NE(picture.pixelColor(5, 5), QColor(Qt::red));
}
