// Painted panels and buttons: collapsing, clicks and repeats, the link label, and the
// few pixels whose place the controls promise.
#include "foundation/HVButtons.h"
#include "foundation/HVPanels.h"
#include "foundation/HVUtilities_Skins.h"
#include "foundation/OutlookStyleButton.h"
#include "platform/ui/LinkService.h"
#include "support/Waits.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QTimer>

namespace {

// Mouse input sent straight to a widget (no window system in the tests).
void mouseEvent(QWidget *w, QEvent::Type type, const QPoint &pos) {
    // Drives the painted panels, buttons, link label and tab painter with mouse, enter and leave
    // events sent straight to the widgets, then checks their state, the signals they emit and
    // chosen pixels of grab() images. A skin is applied before painting so the theme colours
    // compared against are the ones the paint used. Repeat-click cases run the event loop through
    // waitFor so the repeat timers can fire. RecordedLinks installs a link opener for its
    // lifetime, so a test can see which addresses the link label tried to open.
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    // Only a press reports the left button as held; a release reports none, as after the button
    // goes up. The global position is mapped from the widget so handlers reading either position
    // agree.
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
void press(QWidget *w, const QPoint &pos) { mouseEvent(w, QEvent::MouseButtonPress, pos); }
void release(QWidget *w, const QPoint &pos) { mouseEvent(w, QEvent::MouseButtonRelease, pos); }
void click(QWidget *w, const QPoint &pos) { press(w, pos); release(w, pos); }

// Runs the event loop until the condition holds or the time is up.
bool waitFor(const std::function<bool()> &condition, int ms) {
    QElapsedTimer t;
    t.start();
    // Polls in slices of up to 5 ms and tests the condition once more at the end, so a condition
    // met right at the deadline still counts.
    while (!condition() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return condition();
}

void enter(QWidget *w) {
    QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(w, &e);
}
void leave(QWidget *w) {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

// Records the addresses the program opens, and opens none.
struct RecordedLinks {
    QList<QUrl> opened;
    // The lambda reports each address as opened while only recording it; the destructor sets an
    // empty opener so the recorder is not called after it is gone.
    RecordedLinks() { hv::setLinkOpener([this](const QUrl &u) { opened << u; return true; }); }
    ~RecordedLinks() { hv::setLinkOpener({}); }
};

} // namespace

TEST(CollapsablePanel, CollapsesToTheHeaderAndExpandsToHeightOpen) {
    ApplyOffice2010BlueSkin();
    THVCollapsablePanel panel;
    panel.SetHeaderHeight(24);
    panel.SetHeightOpen(150);
    // The heights set here differ from 24 and 150, so the checks show collapsing and expanding set
    // the height rather than keep it.
    panel.resize(200, 77);
    panel.SetExpanded(false);
    EXPECT_EQ(panel.height(), 24);
    panel.resize(200, 60);
    panel.SetExpanded(true);
    EXPECT_EQ(panel.height(), 150);
    EXPECT_EQ(panel.contentsRect().top(), 24);   // children lie below the header
}

TEST(CollapsablePanel, OnlyAPressInTheHeaderToggles) {
    THVCollapsablePanel panel;
    panel.resize(200, 100);
    panel.SetExpanded(true);
    panel.show();
    int mouseDowns = 0;
    QObject::connect(&panel, &THVCollapsablePanel::mouseDown, [&] { ++mouseDowns; });
    press(&panel, QPoint(50, 60));   // below the header
    EXPECT_TRUE(panel.Expanded());
    EXPECT_EQ(mouseDowns, 0);
    // A press at y 10 falls in the header; with the default header height the collapsed panel is
    // 20 high.
    press(&panel, QPoint(50, 10));
    EXPECT_FALSE(panel.Expanded());
    EXPECT_EQ(panel.height(), 20);
    // The hint is compared after a grab(); a collapsed clickable panel hints to expand, while an
    // unclickable one has no hint and ignores header presses.
    panel.grab();
    EXPECT_EQ(panel.Hint(), "Click to expand panel|Click to expand panel");
    panel.SetClickable(false);
    EXPECT_EQ(panel.Hint(), QString());
    press(&panel, QPoint(50, 10));
    EXPECT_FALSE(panel.Expanded());
}

TEST(TitlePanel, NotClickableIgnoresTheMouseYetAClickToggles) {
    THVTitlePanel panel;
    panel.resize(200, 30);
    panel.show();
    QList<bool> expandedAtClick;
    QObject::connect(&panel, &THVTitlePanel::clicked, [&] { expandedAtClick << panel.Expanded(); });
    // An unclickable title panel does not track the pointer, yet a click still emits clicked and
    // toggles; after SetClickable(true) it does track the pointer.
    enter(&panel);
    EXPECT_FALSE(panel.MouseIn());
    click(&panel, QPoint(10, 10));
    EXPECT_EQ(expandedAtClick, QList<bool>{true});   // the owner hears it before the toggle
    EXPECT_FALSE(panel.Expanded());
    panel.SetClickable(true);
    enter(&panel);
    EXPECT_TRUE(panel.MouseIn());
}

TEST(TitlePanel, NoGradientTakesTheThemeBackgroundOnPaint) {
    ApplyOffice2007GreenSkin();
    THVTitlePanel panel;
    panel.resize(100, 20);
    panel.SetColor(Qt::red);
    panel.SetFlat(true);
    // With Flat set the paint keeps the assigned colour; with NoGradient and NoGradientDark the
    // paint replaces Color with the theme background, so Color is only checked after a grab.
    panel.grab();
    EXPECT_EQ(panel.Color(), QColor(Qt::red));
    panel.SetFlat(false);
    panel.SetNoGradient(true);
    panel.SetNoGradientDark(true);
    panel.grab();
    EXPECT_EQ(panel.Color(), clThemeBackground);
}

TEST(GroupBox, EmptyCaptionDrawsItsLineFromEight) {
    ApplyOffice2010SilverSkin();
    THVGroupBox box;
    box.resize(100, 40);
    const QImage img = box.grab().toImage();
    // The line sits at half the font height; with an empty caption it runs from x 8 to at least x
    // 97 on a 100-wide box, and x 7 is not the border colour.
    const int y = box.fontMetrics().height() / 2;
    EXPECT_EQ(img.pixelColor(8, y), clThemeBorder);
    EXPECT_EQ(img.pixelColor(97, y), clThemeBorder);
    EXPECT_NE(img.pixelColor(7, y), clThemeBorder);
}

TEST(Bevel, LineEndsFadeIntoThePanel) {
    ApplyOffice2010BlueSkin();
    THVBevel bevel;
    bevel.SetShape(bsTopLine);
    bevel.resize(100, 2);
    QImage img = bevel.grab().toImage();
    // On a 100-wide top line both ends blend to the panel colour and the middle is the border
    // colour.
    EXPECT_EQ(img.pixelColor(0, 0), clThemePanel);
    EXPECT_EQ(img.pixelColor(50, 0), clThemeBorder);
    EXPECT_EQ(img.pixelColor(99, 0), clThemePanel);
    // Narrower than 40: the right end is painted last.
    bevel.resize(30, 2);
    img = bevel.grab().toImage();
    EXPECT_EQ(img.pixelColor(10, 0), clThemeBorder);   // the right end starts over the left one
    EXPECT_EQ(img.pixelColor(29, 0), clThemePanel);
}

TEST(ConsoleButton, RepeatsOncePerIntervalWhileHeldAndOnceMoreOnRelease) {
    THVConsoleButton b;
    b.SetRepeatClick(true);
    // The repeat timer takes this 40 ms interval, which the bound below uses.
    b.SetRepeatInterval(40);
    EXPECT_EQ(b.RepeatTimer()->interval(), 40);
    b.show();
    QList<QObject *> senders;
    QObject::connect(&b, &THVConsoleButton::OnClick, [&](QObject *s) { senders << s; });
    press(&b, QPoint(5, 5));
    EXPECT_TRUE(senders.isEmpty());     // the first repeat comes after one interval
    EXPECT_TRUE(b.RepeatTimer()->isActive());
    QElapsedTimer held;
    held.start();
    waitFor([&] { return senders.size() >= 3; }, hvtest::kWaitMs);
    const qint64 elapsed = held.elapsed();
    release(&b, QPoint(5, 5));
    ASSERT_GE(senders.size(), 4);
    // Worked bound: a hold of 130 ms allows at most 130 / 40 + 1 = 4 repeats, the release click
    // excluded.
    EXPECT_LE(senders.size() - 1, elapsed / 40 + 1);   // no more than one repeat per interval
    for (int i = 0; i < senders.size() - 1; ++i)
        EXPECT_EQ(senders[i], nullptr);
    EXPECT_EQ(senders.last(), &b);      // the release is an ordinary click
    EXPECT_FALSE(b.RepeatTimer()->isActive());
}

TEST(ConsoleButton, DisabledNeverClicksAndDrawsGrey) {
    ApplyOffice2010BlueSkin();
    THVConsoleButton b;
    b.SetRepeatClick(true);
    b.SetEnabled(false);
    b.show();
    int clicks = 0;
    QObject::connect(&b, &THVConsoleButton::OnClick, [&] { ++clicks; });
    enter(&b);
    click(&b, QPoint(5, 5));
    // Neither a mouse click nor a direct Click() emits on a disabled button, and it does not track
    // the pointer either.
    b.Click();
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(b.MouseIn());
    const QImage img = b.grab().toImage();
    EXPECT_EQ(img.pixelColor(0, 0), QColor(0x80, 0x80, 0x80));     // grey frame
    EXPECT_GE(img.pixelColor(16, 1).red(), 250);                    // white at the top
    const QColor bottom = img.pixelColor(16, 30);
    // The bottom sample must be a neutral grey, equal in red, green and blue.
    EXPECT_TRUE(bottom.red() == bottom.green() && bottom.green() == bottom.blue());
}

TEST(ConsoleButton, CaptionOffShowsTheGlyphCentred) {
    THVConsoleButton b;
    QPixmap glyph(8, 8);
    glyph.fill(Qt::magenta);
    b.SetGlyph(glyph);
    b.SetCaption("Next");
    // The caption is set but only the glyph is drawn, centred: 8 pixels from 12 to 19, so (width -
    // 8) / 2 = 12 for a 32-pixel default size, and (11, 11) lies just outside.
    const QImage img = b.grab().toImage();
    EXPECT_EQ(img.pixelColor(12, 12), QColor(Qt::magenta));
    EXPECT_EQ(img.pixelColor(19, 19), QColor(Qt::magenta));
    EXPECT_NE(img.pixelColor(11, 11), QColor(Qt::magenta));
}

TEST(Rollover, RepeatsOnlyWhileThePointerIsInside) {
    THVRollover r;
    r.SetRepeatClick(true);
    r.SetRepeatInterval(250);
    r.show();
    QList<QObject *> senders;
    int specialClicks = 0;
    QObject::connect(&r, &THVRollover::OnMouseDown, [&](QObject *s, Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
        senders << s;
    });
    QObject::connect(&r, &THVRollover::OnSpecialClick, [&] { ++specialClicks; });
    // Entering shows the hover picture; pressing shows the down picture, emits OnMouseDown at once
    // with the rollover as sender and starts the repeat timer.
    enter(&r);
    EXPECT_EQ(r.Picture().toImage(), r.PictureHover().toImage());
    press(&r, QPoint(3, 3));
    EXPECT_EQ(senders, QList<QObject *>{&r});
    EXPECT_EQ(r.Picture().toImage(), r.PictureDown().toImage());
    EXPECT_TRUE(r.RepeatTimer()->isActive());
    // Leaving while held stops the repeats and returns to the up picture, so the later release
    // counts as outside and gives no click.
    leave(&r);
    EXPECT_FALSE(r.RepeatTimer()->isActive());
    EXPECT_EQ(r.Picture().toImage(), r.PictureUp().toImage());
    release(&r, QPoint(3, 3));
    EXPECT_EQ(specialClicks, 0);        // released outside: no click
}

TEST(Rollover, ItsClickIsALeftPressReleasedOverIt) {
    // Each case presses at (3, 3) and releases at releaseAt; only a left press released over an
    // enabled rollover emits OnClick with itself as sender.
    struct Case { const char *what; Qt::MouseButton button; QPoint releaseAt; bool enabled; bool clicks; };
    const Case cases[] = {
        {"left, released over it", Qt::LeftButton, QPoint(3, 3), true, true},
        {"left, released outside", Qt::LeftButton, QPoint(60, 60), true, false},
        {"right button", Qt::RightButton, QPoint(3, 3), true, false},
        {"disabled", Qt::LeftButton, QPoint(3, 3), false, false},
    };
    for (const Case &c : cases) {
        THVRollover r;
        r.setEnabled(c.enabled);
        r.show();
        QList<QObject *> senders;
        QObject::connect(&r, &THVRollover::OnClick, [&](QObject *s) { senders << s; });
        // Built here rather than through mouseEvent so the button pressed can be other than the
        // left one.
        QMouseEvent down(QEvent::MouseButtonPress, QPointF(3, 3), r.mapToGlobal(QPointF(3, 3)), c.button, c.button,
                         Qt::NoModifier);
        QApplication::sendEvent(&r, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, QPointF(c.releaseAt), r.mapToGlobal(QPointF(c.releaseAt)),
                       c.button, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&r, &up);
        EXPECT_EQ(senders, c.clicks ? QList<QObject *>{&r} : QList<QObject *>{}) << c.what;
    }
}

TEST(Rollover, DefaultPicturesAreDrawn) {
    // The four BLUE pictures are drawn, RED_UP gives a null pixmap, and a new rollover starts on
    // its up picture.
    for (const char *name : {"BLUE_UP", "BLUE_DOWN", "BLUE_HOVER", "BLUE_DISABLED"})
        EXPECT_FALSE(RolloverPicture(name).isNull()) << name;
    EXPECT_TRUE(RolloverPicture("RED_UP").isNull());
    THVRollover r;
    EXPECT_EQ(r.Picture().toImage(), r.PictureUp().toImage());
}

TEST(HyperLink, DisableNeverUnderlinesRecoloursOrOpensButStillClicks) {
    RecordedLinks links;
    THVHyperLink link;
    link.SetURL("https://www.example.org/runvale");
    // SetDisable is the link's own flag, not widget disabling: the link still emits OnClick but
    // neither underlines, recolours nor opens its address.
    link.SetDisable(true);
    link.show();
    int clicks = 0;
    QObject::connect(&link, &THVHyperLink::OnClick, [&] { ++clicks; });
    const QColor normal = link.FontColor();
    enter(&link);
    EXPECT_FALSE(link.Underlined());
    EXPECT_EQ(link.FontColor(), normal);
    click(&link, QPoint(3, 3));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(links.opened.isEmpty());
    EXPECT_EQ(link.FontColor(), normal);

    link.SetDisable(false);
    enter(&link);
    EXPECT_TRUE(link.Underlined());
    // Once enabled, hover underlines in the hover colour, a click opens the address through the
    // opener and leaves the active colour, and leaving drops the underline.
    EXPECT_EQ(link.FontColor(), link.HoverColor());
    click(&link, QPoint(3, 3));
    EXPECT_EQ(links.opened, QList<QUrl>{QUrl("https://www.example.org/runvale")});
    EXPECT_EQ(link.FontColor(), link.ActiveColor());
    leave(&link);
    EXPECT_FALSE(link.Underlined());
}

TEST(HyperLink, AddressesOutsideTheLinkServiceAreNeverOpened) {
    RecordedLinks links;
    THVHyperLink link;
    // A script address, an FTP address, blank text and a path to a file that does not exist each
    // reach Click(), yet none of them reaches the recorded opener.
    for (const char *url : {"javascript:alert(1)", "ftp://example.org/x", "   ", "/no/such/file.txt"}) {
        link.SetURL(url);
        link.Click();
    }
    EXPECT_TRUE(links.opened.isEmpty());
}

TEST(OutlookButton, CaptionColourFollowsTheState) {
    ApplyOffice2010BlackSkin();
    TOutlookStyleButton b;
    b.resize(120, 30);
    b.show();
    // Loaded() is called after show; the caption colours are compared against the skin applied
    // above.
    b.Loaded();
    EXPECT_EQ(b.CaptionColor(), clThemeHeaderText);
    b.SetChecked(true);
    EXPECT_EQ(b.ButtonState(), bsChecked);
    EXPECT_EQ(b.CaptionColor(), clOutlookButton4);
    enter(&b);
    // Hover takes over from checked as the button state, yet the checked flag still picks the
    // caption colour.
    EXPECT_EQ(b.ButtonState(), bsHover);
    EXPECT_EQ(b.CaptionColor(), clOutlookButton3);   // checked under the pointer: the pressed colour
    // Setting the state to normal directly also clears the pointer-inside flag.
    b.SetButtonState(bsNormal);
    EXPECT_FALSE(b.MouseIn());
}

TEST(TabPainter, CalendarPainterIsRegisteredAsStyleFifty) {
    // The calendar tab painter is registered under the name HVCalendarTab as style 50, and the
    // factory builds it from that number.
    EXPECT_EQ(TabPainterStyleOfName("HVCalendarTab"), 50);
    auto painter = CreateTabPainter(50);
    ASSERT_TRUE(painter);
    // The skin is applied after the painter is created, so its colours must come from the current
    // theme when asked rather than at creation.
    ApplyOffice2007PinkSkin();
    EXPECT_EQ(painter->FrameColor(), clThemeBorder);
    EXPECT_EQ(painter->BackgroundColor(), clThemeBackground);
    // A selected tab body is white and an unselected one the theme background, and the painter
    // draws no highlight.
    EXPECT_EQ(painter->TabBodyColor(true), QColor(Qt::white));
    EXPECT_EQ(painter->TabBodyColor(false), clThemeBackground);
    EXPECT_FALSE(painter->DrawsHighlight());
    THVPaintedTabBar bar;
    bar.addTab("Laps");
    bar.addTab("Splits");
    // A painted tab bar with two tabs must render to a non-null image.
    EXPECT_FALSE(bar.grab().isNull());
}
