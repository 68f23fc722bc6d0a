// The main window as the program installs it, on small screens: a placement stored on a
// larger screen opens whole, frame and status bar included; a new user's first window fits;
// the navigator's choices are whole and its programme names readable.
#include "MainCommands.h"
#include "app/Modules.h"
#include "mainwindow/Form_Main_SidePages.h"
#include "platform/registry/Registry.h"

#include <QAbstractButton>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>

namespace main_window_fits_test {

using namespace maincmd;

struct MainWindowFits : ::testing::Test {
    std::unique_ptr<TdmHalvoran> dm;
    QList<QUrl> links;
    TInstalledState saved;
    TfrmMain *form = nullptr;

    void SetUp() override {
        PrepareWindowTest(links, 1);
        SetReturningUser();
        saved = TInstalledState();
        InstallModules();
        dm = std::make_unique<TdmHalvoran>();
        // A diary already set up: no first-run wizard.
        dm->cdsSport->AppendRecord({"Run", "km", "km/h", "min/km", 10, 0x0000FF, ""});
    }
    void TearDown() override {
        delete form;
        frmMain = nullptr;
        saved.Restore();
        TfrmHVBase::SetScreenAreaOverride(QRect());
        dm.reset();
        hv::SetKeyringAllowed(true);
    }
    TfrmMain *Start(THVActivePage APage = apLog) {
        RegWriteInteger("\\Software\\Halvoran\\RV3\\Options\\", "TabIndex", int(APage));
        form = frmMain = new TfrmMain(nullptr);
        form->show();
        form->timTip->stop();
        QApplication::processEvents();
        return form;
    }
    void Close() {
        form->close();
        delete form;
        form = frmMain = nullptr;
    }
    // The window in its frame, as the screen holds it.
    QRect Outer() const {
        const QMargins frame = form->FrameMargins();
        return QRect(form->pos(), form->size() + QSize(frame.left() + frame.right(), frame.top() + frame.bottom()));
    }
    // Where the status bar's bottom edge lies on the screen.
    int StatusBarBottom() const {
        return form->pos().y() + form->FrameMargins().top() + form->stbMain->mapTo(form, QPoint(0, 0)).y() +
               form->stbMain->height();
    }
};

} // namespace

using namespace main_window_fits_test;

TEST_F(MainWindowFits, APlacementOfALargerScreenOpensWholeOnASmallerOne) {
    // Closed at 1180 x 740 on a 1280 x 800 screen.
    TfrmHVBase::SetScreenAreaOverride(QRect(0, 0, 1280, 800));
    Start();
    form->move(50, 20);
    form->resize(1180, 740);
    Close();
    EXPECT_EQ(RegReadInteger("\\Software\\Halvoran\\RV3\\Forms\\frmMain", "Height", 0), 740);

    // Started again on 1024 x 768, below a panel 24 pixels high.
    const QRect area(0, 24, 1024, 744);
    TfrmHVBase::SetScreenAreaOverride(area);
    Start();
    const QMargins frame = form->FrameMargins();
    EXPECT_GT(frame.top(), 0);
    EXPECT_TRUE(area.contains(Outer())) << Outer().x() << "," << Outer().y() << " " << Outer().width() << "x"
                                        << Outer().height();
    EXPECT_EQ(Outer().bottom(), area.bottom()) << "moved up first, then made smaller";
    EXPECT_EQ(Outer().width(), 1024);
    EXPECT_TRUE(form->stbMain->isVisible());
    EXPECT_LE(StatusBarBottom(), area.bottom() + 1);
    form->grab().save(hvtest::outputDir() + "/main_window_fitted_1024x768.png");

    // Closed there, and started on the larger screen again: it keeps the size it had.
    const QSize fitted = form->size();
    Close();
    TfrmHVBase::SetScreenAreaOverride(QRect(0, 0, 1280, 800));
    Start();
    EXPECT_EQ(form->size(), fitted);
}

TEST_F(MainWindowFits, ANewUsersFirstWindowFitsEveryScreen) {
    for (const QRect &area : {QRect(0, 0, 1024, 768), QRect(0, 0, 1280, 800), QRect(0, 30, 1024, 738)}) {
        SCOPED_TRACE(QString("%1x%2").arg(area.width()).arg(area.height()).toStdString());
        RegDeleteKeyTree("\\Software\\Halvoran\\RV3\\Forms");
        TfrmHVBase::SetScreenAreaOverride(area);
        Start();
        EXPECT_TRUE(area.contains(Outer())) << Outer().x() << "," << Outer().y() << " " << Outer().width() << "x"
                                            << Outer().height();
        EXPECT_LE(StatusBarBottom(), area.bottom() + 1);
        Close();
    }
}

// ---- the navigator ----------------------------------------------------------------------------------

TEST_F(MainWindowFits, TheNavigatorsChoicesAreWholeAndNothingStraySitsBelowThem) {
    TfrmHVBase::SetScreenAreaOverride(QRect(0, 0, 1024, 768));
    Start();
    auto *scroll = form->findChild<QScrollArea *>(QStringLiteral("scrTaskBoxes"));
    ASSERT_NE(scroll, nullptr);
    for (THVActivePage page : {apUser, apGoal, apProgramme}) {
        SCOPED_TRACE(int(page));
        form->SetActivePage(page);
        QApplication::processEvents();
        QWidget *box = form->TaskBox(page);
        const QRect viewport = scroll->viewport()->rect();
        int radios = 0;
        for (QRadioButton *radio : box->findChildren<QRadioButton *>()) {
            if (!radio->isVisibleTo(form))
                continue;
            ++radios;
            const QRect at(radio->mapTo(scroll->viewport(), QPoint(0, 0)), radio->size());
            // The whole button, its circle first, inside the panel.
            EXPECT_GE(at.left(), viewport.left()) << radio->text().toStdString();
            EXPECT_LE(at.right(), viewport.right()) << radio->text().toStdString();
            EXPECT_GE(radio->width(), radio->sizeHint().width()) << radio->text().toStdString();
        }
        EXPECT_GE(radios, 4);
        // Only the page's choices and commands: no caption without a purpose.
        for (QAbstractButton *b : box->findChildren<QAbstractButton *>())
            if (b->isVisibleTo(form))
                EXPECT_TRUE(b->text() != "Season &Goal" && b->text() != "&Training Programme")
                    << b->text().toStdString();
        form->grab().save(hvtest::outputDir() + QString("/navigator_page_%1_1024x768.png").arg(int(page)));
    }
}

TEST_F(MainWindowFits, TheCalendarsProgrammeNamesAreWholeAt1280) {
    TfrmHVBase::SetScreenAreaOverride(QRect(0, 0, 1280, 800));
    RegDeleteKeyTree("\\Software\\Halvoran\\RV3\\Forms");
    Start(apPlanner);
    const QStringList names{"Example Triathlon Short Week", "Example Triathlon Normal Week",
                            "Example Triathlon Long Week", "Example Triathlon Race Week"};
    form->lbxProgrammes->clear();
    form->lbxProgrammes->addItems(names);
    QApplication::processEvents();
    QListWidget *list = form->lbxProgrammes;
    for (int i = 0; i < list->count(); ++i) {
        const QListWidgetItem *item = list->item(i);
        const QRect shown = list->visualItemRect(item);
        const int needed = list->fontMetrics().horizontalAdvance(item->text());
        // Whole: on one line or wrapped, the rectangle holds the whole name.
        const QRect text = list->fontMetrics().boundingRect(QRect(0, 0, shown.width(), 1000),
                                                            Qt::TextWordWrap, item->text());
        EXPECT_LE(text.height(), shown.height()) << item->text().toStdString();
        EXPECT_LE(shown.right(), list->viewport()->width()) << item->text().toStdString();
        EXPECT_TRUE(needed <= shown.width() || !item->toolTip().isEmpty() || text.height() > list->fontMetrics().height())
            << item->text().toStdString();
    }
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
    list->window()->grab().save(hvtest::outputDir() + "/calendar_programmes_1280x800.png");
}
