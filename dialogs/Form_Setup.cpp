/*
 * A frameless, always-on-top setup wizard that asks for the athlete's name, online login, and the
 * swimming, cycling and running units, then writes starter data. Its pages sit in a
 * QStackedWidget. ShowPage keeps the step label, progress bar, Previous/Next buttons and keyboard
 * focus in step with the current index, and Next on the last page ends the dialog with mrOk.
 * ShowSetup builds the form, runs it modally, and afterwards calls ApplySetup unless a session end
 * is under way or the form is gone. ApplySetup reads the widgets into the data module's tables and
 * the settings store, then saves the changed tables.
 */
#include "dialogs/Form_Setup.h"

#include "dialogs/Form_Sport.h"
#include "foundation/HVSessionEnd.h"
#include "foundation/HVButtons.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVGraph.h"
#include "foundation/HVModalRunner.h"
#include "foundation/HVSplashForm.h"
#include "foundation/HVUtilities.h"
#include "mainwindow/Form_Main.h"
#include "platform/dataset/DataSet.h"
#include "platform/ipc/Programs.h"
#include "platform/ui/MessageService.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QStackedWidget>
#include <QSvgRenderer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <QWindow>

#include <memory>

// Points at the wizard while ShowSetup runs. ShowSetup's guard and the destructor both clear it,
// so it does not outlive the form.
TfrmSetup *frmSetup = nullptr;

namespace {

// Settings-store paths. The programmes and settings keys end in a backslash so a name can be
// appended directly. This one does not, so callers add "\\Entry\\" or "\\Chart" themselves.
const QString kFavouritesKey = QStringLiteral("\\Software\\Halvoran\\RV3\\Favourites");
const QString kProgrammesKey = QStringLiteral("\\Software\\Halvoran\\RV3\\Programmes\\");
const QString kSettingsKey = QStringLiteral("\\Software\\Halvoran\\RV3\\Settings\\");
// Appended after a blank line to the comments text of every favourite workout.
const QString kCaution =
    QStringLiteral("\r\n\r\n(Consult your doctor or qualified coach to assess training program suitability)");
// Pace choices offered on each sport page. The empty first entry allows no pace at all, and
// NewUnitLists picks the default from this list by its text.
const QStringList kPaces{"", "1", "25", "33", "50", "100", "200", "400", "500", "1000", "2000"};

// One favourite workout. AddFavouriteWorkout writes it to the settings store under its workout
// name, and an empty event, as in Race Day, is written as an empty string.
struct TFavouriteRow { const char *workout, *sport, *type, *event, *description; };
const TFavouriteRow kFavourites[] = {
    {"Short Swim", "Swimming", "Aerobic", "Training", "Swim for about 10-15 minutes at an easy pace"},
    {"Short Cycle", "Cycling", "Aerobic", "Training", "Ride bike for about 20-25 minutes at a comfortable speed"},
    {"Short Run", "Running", "Aerobic", "Training", "Run for about 10-15 minutes at a comfortable pace"},
    {"Normal Swim", "Swimming", "Aerobic", "Training",
     "Swim for about 15-20 minutes, try to go faster every fourth or fifth length"},
    {"Normal Cycle", "Cycling", "Aerobic", "Training",
     "Ride bike for about 30-45 minutes, try pedalling harder for 5-15 minutes in the middle"},
    {"Normal Run", "Running", "Aerobic", "Training",
     "Run for about 15-20 minutes, try running faster for 5-10 minutes in the middle"},
    {"Long Swim", "Swimming", "Aerobic", "Training",
     "Swim for about 20-30 minutes taking it slowly and resting when needed"},
    {"Long Cycle", "Cycling", "Aerobic", "Training", "Ride bike for about 45-60 minutes at nice easy pace"},
    {"Long Run", "Running", "Aerobic", "Training",
     "Run for about 20-30 minutes at an easy pace, walking if you feel tired"},
    {"Weights Session", "Weights", "Strength", "Training",
     "Mixture of exercises for both upper and lower body, eg lat pull downs, chest press, biceps, triceps, leg "
     "press, squats, leg extension, leg curls and abs"},
    {"Race Day", "Triathlon", "Competition", "", "The big race!"},
};

// Points per mile and colour (a Windows colour value: blue in the highest byte).
struct TSportRow { const char *sport; int points; int colour; };
// The first three rows must stay Swimming, Cycling and Running in that order, because CreateSports
// pairs rows 0 to 2 with the unit pages by index.
const TSportRow kSports[] = {
    {"Swimming", 16, 0xFFFF9D}, {"Cycling", 1, 0x7CF7BE},  {"Running", 4, 0x8CFFFF}, {"Triathlon", 2, 0x9DADFF},
    {"Duathlon", 2, 0x8CCFFF},  {"Weights", 0, 0xFFBEDF}, {"Class", 0, 0xFFB59D},
};

// The exercises of days 1 (Monday) to 7, several of one day separated by "|".
struct TProgrammeRow { const char *name; const char *days[7]; };
// Each programme becomes one settings key named after it, holding one value per non-empty day.
const TProgrammeRow kProgrammes[] = {
    {"Example Triathlon Short Week",
     {"Short Swim", "", "Short Cycle", "Short Run", "Weights Session", "", "Normal Cycle"}},
    {"Example Triathlon Normal Week",
     {"Normal Swim", "Short Run|Weights Session", "Short Cycle", "", "Normal Run", "", "Long Cycle"}},
    {"Example Triathlon Long Week",
     {"Long Swim", "Short Cycle", "Long Run", "", "Short Swim|Weights Session", "", "Long Cycle"}},
    {"Example Triathlon Race Week", {"", "Normal Cycle", "Short Run", "", "Short Swim", "", "Race Day"}},
};

// A chart default whose fields are passed to AddDefault by position in declaration order, so
// reordering the fields changes what each chart is given.
struct TChartRow {
    const char *name;
    int left, right, summarise, arrange, styleLeft, styleRight;
    bool colour, values, zeroValues;
};
const TChartRow kCharts[] = {
    {"Exercise Count", 1, 0, 2, 0, 3, 3, true, false, true},
    {"Exercise Duration", 2, 0, 2, 0, 3, 3, true, false, true},
    {"Duration by Sport", 2, 0, 2, 1, 3, 3, true, false, true},
    {"Distance by Sport", 3, 0, 2, 1, 3, 3, true, false, true},
    {"Maximum Heart Rate", 23, 0, 1, 0, 0, 0, false, true, false},
    {"Weekly Points", 37, 0, 2, 1, 3, 3, true, false, true},
    {"Target vs Actual Hours", 38, 0, 2, 0, 3, 3, true, false, true},
};

struct TListRow { const char *name; int colour; const char *description; };
// Appended to the events table only where no row of that name exists yet.
const TListRow kEvents[] = {
    {"Training", 0xC0DCC0, "Normal Training"},
    {"Marathon", 0xF0CAA6, "Long distance running"},
    {"Ironman", 0xF0FBFF, "Long distance swimming, cycling and running"},
};
// Appended to the types table in the same way as the events, with zeroed limits added by
// CreateTypes.
const TListRow kTypes[] = {
    {"Aerobic", 0xC0DCC0, "Aerobic activity"},
    {"Competition", 0xF0CAA6, "Race or Competition"},
    {"Strength", 0xF0FBFF, "Weights and strength based exercises"},
};

// The tables' texts are read as UTF-8.
QString Text(const char *AText) { return QString::fromUtf8(AText); }

// Appends a row to the list table unless one of that name is there; existing rows keep
// what the user made of them.
hv::DataSet *AppendIfMissing(hv::DataSet *ATable, const QString &AKeyField, const TListRow &ARow) {
    // A row that is found gets nothing written and returns null, which callers take as "nothing to
    // post". Otherwise the table is left in append state with three fields filled, and the caller
    // must Post it.
    if (ATable->Locate(AKeyField, Text(ARow.name)))
        return nullptr;
    ATable->Append();
    ATable->FieldByName(AKeyField)->SetAsString(Text(ARow.name));
    ATable->FieldByName(QStringLiteral("Colour"))->SetAsInteger(ARow.colour);
    ATable->FieldByName(QStringLiteral("Description"))->SetAsString(Text(ARow.description));
    return ATable;
}

// The row of that name is edited, or a row appended; either way it takes the name as given.
hv::DataSet *EditOrAppend(hv::DataSet *ATable, const QString &AKeyField, const QString &AName) {
    // Updating a row that is found keeps repeated runs from duplicating it. The table is left in
    // edit or append state for the caller to fill and Post.
    if (ATable->Locate(AKeyField, AName))
        ATable->Edit();
    else
        ATable->Append();
    ATable->FieldByName(AKeyField)->SetAsString(AName);
    return ATable;
}

// Each word becomes a value name with empty data under Settings\<list>\Items.
void WriteWordList(const QString &AList, const QStringList &AWords) {
    for (const QString &word : AWords)
        RegWriteString(kSettingsKey + AList + QStringLiteral("\\Items"), word, QString());
}

// The maker's picture, drawn from its vector file; empty when the file is missing.
QPixmap MakerPicture(int ASize) {
    // The square pixmap is ASize on a side, and a failed load leaves the label blank.
    const QString file = hv::shippedFile(QStringLiteral("resources/setup/halvoran.svg"));
    if (!QFileInfo::exists(file))
        return {};
    QSvgRenderer svg(file);
    if (!svg.isValid())
        return {};
    QPixmap picture(ASize, ASize);
    // The transparent fill lets whatever the drawing leaves uncovered show the caption-area
    // background.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    svg.render(&painter);
    return picture;
}

// The splash stays up while the main window is created; its window, while it shows.
QWindow *SplashWindow() {
    // Only a splash that is still visible counts. showEvent uses its window as the wizard's
    // transient parent.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<TfrmHVSplash *>(w) && w->isVisible())
            return w->windowHandle();
    return nullptr;
}

// Plain text so that characters such as "<" or "&" show literally; word wrap fits long sentences
// into the fixed-width pages.
QLabel *NewLabel(QWidget *AParent, const QString &AText) {
    auto *label = new QLabel(AText, AParent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

// Dragging the caption moves the window, as a window manager's title bar would.
void TSetupCaption::mousePressEvent(QMouseEvent *AEvent) {
    // Buttons other than the left one get the ordinary handling.
    if (AEvent->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(AEvent);
        return;
    }
    QWindow *handle = window()->windowHandle();
    // startSystemMove hands the drag to the window manager. Where there is no handle, or the call
    // fails, FDragging switches on the manual move in mouseMoveEvent.
    FDragging = !(handle && handle->startSystemMove());
    // FGrab is the cursor's offset from the window corner. Pressing at (300,200) with the window
    // at (250,180) gives (50,20), so a move to (400,260) puts the window at (350,240).
    FGrab = AEvent->globalPosition().toPoint() - window()->pos();
    AEvent->accept();
}

void TSetupCaption::mouseMoveEvent(QMouseEvent *AEvent) {
    // Where the window manager cannot move the window itself.
    if (FDragging && (AEvent->buttons() & Qt::LeftButton))
        window()->move(AEvent->globalPosition().toPoint() - FGrab);
    QWidget::mouseMoveEvent(AEvent);
}

void TSetupCaption::mouseReleaseEvent(QMouseEvent *AEvent) {
    // Releasing any button ends a manual drag.
    FDragging = false;
    QWidget::mouseReleaseEvent(AEvent);
}

TfrmSetup::TfrmSetup(QWidget *AOwner) : QDialog(AOwner) {
    setObjectName(QStringLiteral("frmSetup"));
    setWindowTitle(QStringLiteral("Halvoran Runvale"));
    // A tool window with only a close box, always on top. Window managers add buttons of
    // their own to a framed window (minimise and maximise among them, whatever the window
    // asks), so the wizard draws its own frame: a caption with the close box, which moves the
    // window when dragged, and a thin border.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // The style rules match object names set below, so renaming an object silently drops its
    // style.
    setStyleSheet(QStringLiteral("#frmSetup { background: #7E7E7E; border: 1px solid #3C3C3C; }\n"
                                 "#pnlCaption { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #5A5A5A,"
                                 " stop:1 #484848); }\n"
                                 "#lblCaption { color: #FFFFFF; font-weight: bold; }\n"
                                 "#btnClose { color: #FFFFFF; border: 1px solid transparent; border-radius: 2px;"
                                 " padding: 0px; font-weight: bold; }\n"
                                 "#btnClose:hover { background: #C0392B; border-color: #E0E0E0; }\n"
                                 "#lblProduct { color: #FFFFFF; font-size: 18pt; font-weight: bold; }\n"
                                 "#lblStep { color: #FFFFFF; }\n"
                                 "#pgcSetup { background: #FFFFFF; border: 1px solid #5E5E5E; }\n"
                                 "#pgcSetup QLabel { color: #000000; }\n"
                                 "#pgcSetup QLabel#lblHeading { font-size: 13pt; font-weight: bold; }\n"
                                 "#pgcSetup QLabel#lblNote { color: #404040; }\n"));

    auto *frame = new QVBoxLayout(this);
    // One-pixel margins keep the style sheet's border visible around the caption and body.
    frame->setContentsMargins(1, 1, 1, 1);
    frame->setSpacing(0);
    pnlCaption = new TSetupCaption(this);
    pnlCaption->setObjectName(QStringLiteral("pnlCaption"));
    // A plain QWidget subclass paints its style-sheet background only with this attribute.
    pnlCaption->setAttribute(Qt::WA_StyledBackground);
    pnlCaption->setFixedHeight(24);
    auto *caption = new QHBoxLayout(pnlCaption);
    caption->setContentsMargins(8, 2, 3, 2);
    auto *lblCaption = new QLabel(windowTitle(), pnlCaption);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    btnClose = new QToolButton(pnlCaption);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setText(QString(QChar(0x2715)));
    btnClose->setToolTip(QStringLiteral("Close"));
    btnClose->setFixedSize(20, 20);
    btnClose->setFocusPolicy(Qt::NoFocus);
    // close() on a QDialog rejects it and ends exec. ShowSetup does not look at that result.
    connect(btnClose, &QToolButton::clicked, this, &QWidget::close);
    caption->addWidget(lblCaption, 1);
    caption->addWidget(btnClose);
    frame->addWidget(pnlCaption);
    auto *body = new QWidget(this);
    frame->addWidget(body, 1);

    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(12, 10, 12, 12);
    auto *top = new QHBoxLayout;
    imgHalvoran = new QLabel(this);
    imgHalvoran->setObjectName(QStringLiteral("imgHalvoran"));
    imgHalvoran->setFixedSize(56, 56);
    // MakerPicture returns an empty pixmap when the file is missing or invalid, leaving a blank
    // 56-pixel square.
    imgHalvoran->setPixmap(MakerPicture(56));
    lblProduct = new QLabel(QStringLiteral("Halvoran Runvale"), this);
    lblProduct->setObjectName(QStringLiteral("lblProduct"));
    lblProduct->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    top->addWidget(imgHalvoran);
    top->addWidget(lblProduct, 1);
    layout->addLayout(top);

    pgcSetup = new QStackedWidget(this);
    pgcSetup->setObjectName(QStringLiteral("pgcSetup"));
    layout->addWidget(pgcSetup, 1);

    // Each NewPage call appends to pgcSetup, so the order of these calls is the page order and the
    // step numbering.
    tabWelcome = NewPage("tabWelcome", QStringLiteral("Welcome to the Halvoran Runvale"),
                         {QStringLiteral("This wizard will set up a few basic entries for you.  You can change any of "
                                         "the settings made by this wizard at any time."),
                          QStringLiteral("Press the Next button to proceed.")});

    tabName = NewPage("tabName", QStringLiteral("Athlete Details"),
                      {QStringLiteral("Enter the name of the main athlete, you can add more later.")});
    edtName = new QLineEdit(tabName);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setMaxLength(32);  // athletes are named by up to 32 characters
    tabName->layout()->addWidget(edtName);
    AddNote(tabName, QStringLiteral("If you use a Polar heart rate monitor use the same name as used in the Polar "
                                    "software so that    your sports and settings can be picked up when importing."));

    tabOnline = NewPage("tabOnline", QStringLiteral("Online Details"),
                        {QStringLiteral("Do you have a Halvoran Runvale Online or Mobile account?"),
                         QStringLiteral("If so, enter your email address and password here.")});
    auto *login = new QFormLayout;
    edtEmail = new QLineEdit(tabOnline);
    edtEmail->setObjectName(QStringLiteral("edtEmail"));
    edtEmail->setMaxLength(64);
    edtPassword = new QLineEdit(tabOnline);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setMaxLength(32);
    edtPassword->setEchoMode(QLineEdit::Password);
    login->addRow(NewLabel(tabOnline, QStringLiteral("Email address")), edtEmail);
    login->addRow(NewLabel(tabOnline, QStringLiteral("Password")), edtPassword);
    // The cast holds because NewPage gives every page a QVBoxLayout.
    static_cast<QVBoxLayout *>(tabOnline->layout())->addLayout(login);
    AddNote(tabOnline, QStringLiteral("This will allow you to download and upload your exercises automatically "
                                      "without having to type them in again."));

    const QString mileNote = QStringLiteral("Pace will be measured in time per number of units you select.  To have "
                                            "your mile pace automatically calculated, select 1 in the Pace field.");
    tabSwimming = NewPage("tabSwimming", QStringLiteral("Swimming"),
                          {QStringLiteral("Please select the units of measurement for swimming.")});
    // Swimming is passed by reference and captured by NewUnitLists' connection, so it must be a
    // member that lives as long as its combos.
    NewUnitLists(tabSwimming, "Swimming", Swimming, QStringLiteral("metres"), QStringLiteral("m/s"),
                 QStringLiteral("100"));
    AddNote(tabSwimming, QStringLiteral("Pace will be measured in time per number of units you select.  To have your "
                                        "100m pace automatically calculated, select 100 in the Pace field."));
    tabCycling = NewPage("tabCycling", QStringLiteral("Cycling"),
                         {QStringLiteral("Please select the units of measurement for cycling.")});
    NewUnitLists(tabCycling, "Cycling", Cycling, QStringLiteral("miles"), QStringLiteral("mph"), QStringLiteral("1"));
    AddNote(tabCycling, mileNote);
    tabRunning = NewPage("tabRunning", QStringLiteral("Running"),
                         {QStringLiteral("Please select the units of measurement for running.")});
    NewUnitLists(tabRunning, "Running", Running, QStringLiteral("miles"), QStringLiteral("mph"), QStringLiteral("1"));
    AddNote(tabRunning, mileNote);

    tabFinish = NewPage("tabFinish", QStringLiteral("Setup Complete"),
                        {QStringLiteral("Press the Finish button to save your settings and begin using the Halvoran "
                                        "Runvale.")});
    // Pages without a closing note keep their texts together at the top.
    for (QWidget *page : {tabWelcome, tabFinish})
        static_cast<QVBoxLayout *>(page->layout())->addStretch(1);

    auto *bottom = new QHBoxLayout;
    lblStep = new QLabel(this);
    lblStep->setObjectName(QStringLiteral("lblStep"));
    barSteps = new QProgressBar(this);
    barSteps->setObjectName(QStringLiteral("barSteps"));
    // Set only after all pages exist. With seven pages the range is 0 to 6, and ShowPage sets the
    // value to the page index.
    barSteps->setRange(0, pgcSetup->count() - 1);
    barSteps->setTextVisible(false);
    barSteps->setFixedHeight(14);
    // Painted buttons that take the keyboard like the push buttons they stand for; they step
    // once per click (no repeat: a held Next would run through the pages).
    auto navigate = [this](const char *AName, const QString &ACaption) {
        auto *b = new THVConsoleButton(this);
        b->setObjectName(QString::fromLatin1(AName));
        b->SetCaption(ACaption);
        b->SetShowCaption(true);
        b->setFixedSize(96, 26);
        b->setFocusPolicy(Qt::StrongFocus);
        b->Loaded();
        return b;
    };
    btnPrevious = navigate("btnPrevious", QStringLiteral("< Previous"));
    btnNext = navigate("btnNext", QStringLiteral("Next >"));
    bottom->addWidget(lblStep);
    bottom->addWidget(barSteps, 1);
    bottom->addSpacing(8);
    bottom->addWidget(btnPrevious);
    bottom->addWidget(btnNext);
    layout->addLayout(bottom);
    for (THVConsoleButton *button : {btnPrevious, btnNext})
        connect(button, &THVConsoleButton::OnClick, this, [this, button](QObject *ASender) {
            if (ASender)
                btnNavigateClick(button);
        });

    // The size is at least 540 by 466, larger only if the layout needs it, and fixed so the
    // frameless window cannot be resized.
    setFixedSize(QSize(540, 466).expandedTo(sizeHint()));
    // Must follow the creation of every page and control, since ShowPage sets the buttons and asks
    // PageFocusWidget for a control.
    ShowPage(0);
}

TfrmSetup::~TfrmSetup() {
    // Clears the global only if it still points at this form.
    if (frmSetup == this)
        frmSetup = nullptr;
}

// Builds a page from a heading plus one word-wrapped label per text and adds it to the stack at
// the next index.
QWidget *TfrmSetup::NewPage(const char *AName, const QString &AHeading, const QStringList &ATexts) {
    auto *page = new QWidget(pgcSetup);
    page->setObjectName(QString::fromLatin1(AName));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(18, 14, 18, 14);
    layout->setSpacing(10);
    QLabel *heading = NewLabel(page, AHeading);
    heading->setObjectName(QStringLiteral("lblHeading"));
    layout->addWidget(heading);
    for (const QString &text : ATexts)
        layout->addWidget(NewLabel(page, text));
    pgcSetup->addWidget(page);
    return page;
}

void TfrmSetup::AddNote(QWidget *APage, const QString &ANote) {
    auto *layout = static_cast<QVBoxLayout *>(APage->layout());
    // The stretch pushes the note to the bottom of the page; anything added afterwards goes below
    // the note.
    layout->addStretch(1);
    QLabel *note = NewLabel(APage, ANote);
    note->setObjectName(QStringLiteral("lblNote"));
    layout->addWidget(note);
}

void TfrmSetup::NewUnitLists(QWidget *APage, const char *ASport, TUnitLists &AUnits, const QString &AUnit,
                             const QString &ASpeed, const QString &APace) {
    // Each combo is named cbx<sport><kind>, for example cbxCyclingPace.
    auto combo = [APage, ASport](const char *AKind, const QStringList &AItems, const QString &ADefault) {
        auto *c = new QComboBox(APage);
        c->setObjectName(QStringLiteral("cbx%1%2").arg(QString::fromLatin1(ASport), QString::fromLatin1(AKind)));
        c->addItems(AItems);
        // A default missing from the list gives index -1, which leaves the combo with no
        // selection.
        c->setCurrentIndex(int(AItems.indexOf(ADefault)));
        c->setMinimumWidth(120);
        return c;
    };
    AUnits.cbxDistance = combo("Distance", {"miles", "km", "metres", "yards"}, AUnit);
    // The speed list starts with only the given speed. cbxDistanceChange rebuilds it when the
    // distance unit changes.
    AUnits.cbxSpeed = combo("Speed", {ASpeed}, ASpeed);
    AUnits.cbxPace = combo("Pace", kPaces, APace);
    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->addRow(NewLabel(APage, QStringLiteral("Distance")), AUnits.cbxDistance);
    form->addRow(NewLabel(APage, QStringLiteral("Speed")), AUnits.cbxSpeed);
    form->addRow(NewLabel(APage, QStringLiteral("Pace")), AUnits.cbxPace);
    static_cast<QVBoxLayout *>(APage->layout())->addLayout(form);
    // Only the distance combo is connected. AUnits is captured by reference and must outlive the
    // combo.
    connect(AUnits.cbxDistance, &QComboBox::currentIndexChanged, this, [this, &AUnits] { cbxDistanceChange(AUnits); });
}

void TfrmSetup::cbxDistanceChange(TUnitLists &AUnits) {
    // Rebuilds the speed list as an empty entry plus the speed TfrmSport::SpeedOfUnit gives for
    // the chosen distance, and selects the latter; switching cycling from miles to km, for
    // example, offers "" and the speed for "km".
    AUnits.cbxSpeed->clear();
    AUnits.cbxSpeed->addItems({QString(), TfrmSport::SpeedOfUnit(AUnits.cbxDistance->currentText())});
    AUnits.cbxSpeed->setCurrentIndex(1);
}

int TfrmSetup::ShowModal() {
    // Runs exec through RunModal and returns its result.
    return RunModal(this, [this] { return exec(); });
}

void TfrmSetup::btnNavigateClick(QObject *ASender) {
    // Any sender other than btnPrevious counts as Next, including the click that keyPressEvent
    // makes.
    const int step = ASender == btnPrevious ? -1 : 1;
    const int last = pgcSetup->count() - 1;
    // On the last page Next reads Finish and ends the dialog with mrOk instead of moving on.
    if (step > 0 && pgcSetup->currentIndex() == last) {
        done(mrOk);
        return;
    }
    // qBound keeps the index in range, so Previous on page 0 stays there. From index 2, Previous
    // gives 1.
    ShowPage(qBound(0, pgcSetup->currentIndex() + step, last));
}

void TfrmSetup::ShowPage(int AIndex) {
    const int last = pgcSetup->count() - 1;
    pgcSetup->setCurrentIndex(AIndex);
    btnPrevious->setEnabled(AIndex > 0);
    btnNext->SetCaption(AIndex == last ? QStringLiteral("Finish") : QStringLiteral("Next >"));
    // Reads "Step 1 of 7" on the first page and "Step 7 of 7" on the last.
    lblStep->setText(QStringLiteral("Step %1 of %2").arg(AIndex + 1).arg(pgcSetup->count()));
    barSteps->setValue(AIndex);
    PageFocusWidget()->setFocus();
    // A window manager may have left the keyboard elsewhere (with the splash, say): ask for it,
    // and the page's control takes it once the window is active.
    if (isVisible() && !isActiveWindow())
        activateWindow();
}

// Returns the text entry or distance combo of the current page, and btnNext on the welcome and
// finish pages. It never returns null once the constructor has set every member.
QWidget *TfrmSetup::PageFocusWidget() const {
    QWidget *page = pgcSetup->currentWidget();
    return page == tabName       ? static_cast<QWidget *>(edtName)
           : page == tabOnline   ? static_cast<QWidget *>(edtEmail)
           : page == tabSwimming ? static_cast<QWidget *>(Swimming.cbxDistance)
           : page == tabCycling  ? static_cast<QWidget *>(Cycling.cbxDistance)
           : page == tabRunning  ? static_cast<QWidget *>(Running.cbxDistance)
                                 : static_cast<QWidget *>(btnNext);
}

void TfrmSetup::keyPressEvent(QKeyEvent *AEvent) {
    // Return and Enter anywhere on a page go on, as the default button did.
    if ((AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) &&
        !(AEvent->modifiers() & ~Qt::KeypadModifier)) {
        // Goes through the same OnClick path as a mouse click, so Enter on the last page finishes.
        // The modifier test lets only the keypad modifier through, so Shift or Ctrl with Return
        // falls to QDialog.
        btnNext->Click();
        return;
    }
    // Other keys, Escape among them, get QDialog's handling; Escape rejects the dialog.
    QDialog::keyPressEvent(AEvent);
}

void TfrmSetup::changeEvent(QEvent *AEvent) {
    QDialog::changeEvent(AEvent);
    // When the window gets the keyboard, the shown page's control has it, unless the user has
    // already put it on another control of the page.
    if (AEvent->type() == QEvent::ActivationChange && isActiveWindow() && pgcSetup) {
        QWidget *focus = focusWidget();   // the window's own, restored as it activates
        QWidget *page = pgcSetup->currentWidget();
        // Focus that the user has already put on a control inside the current page is left where
        // it is.
        if (!focus || focus == this || !page->isAncestorOf(focus))
            PageFocusWidget()->setFocus(Qt::ActiveWindowFocusReason);
    }
}

void TfrmSetup::showEvent(QShowEvent *AEvent) {
    QDialog::showEvent(AEvent);
    // Centres the window on its screen's available area. A 540×466 window on a 1920×1040 area at
    // the origin lands at (959,519) − (270,233) = (689,286).
    if (const QScreen *s = screen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    // In front of the splash, with the keyboard.
    if (QWindow *splash = SplashWindow(); splash && windowHandle())
        windowHandle()->setTransientParent(splash);
    // Deferred to the next turn of the event loop, so that raise and activation act on a window
    // that is already shown.
    QTimer::singleShot(0, this, [this] {
        raise();
        activateWindow();
    });
}

// ---- applying ------------------------------------------------------------------------------------

void TfrmSetup::ApplySetup() {
    // Without the data module nothing is written.
    if (!dmHalvoran)
        return;
    QString name = edtName->text();
    // A blank or whitespace-only name becomes "Athlete1"; other names are kept as typed, spaces
    // included.
    if (name.trimmed().isEmpty())
        name = QStringLiteral("Athlete1");
    // The athlete is created first, and the favourites are written under the same name.
    CreateAthlete(name);
    CreateFavouriteWorkouts(name);
    CreateSports();
    CreateExampleProgrammes();
    CreateDefaultCharts();
    CreateEvents();
    CreateTypes();
    CreateTerrainItems();
    CreateWeatherItems();
    // The choices are the diary's now: a program ended after Finish still has them.
    for (THVDataSet *t : {dmHalvoran->cdsUser, dmHalvoran->cdsSport, dmHalvoran->cdsProgrammes,
                          dmHalvoran->cdsProgrammeWeeks, dmHalvoran->cdsProgrammeExercises, dmHalvoran->cdsEvents,
                          dmHalvoran->cdsTypes}) {
        // Skips tables that are null, closed, without a file, or unchanged since their last save.
        if (!t || !t->Active() || t->FileName().isEmpty() || !t->ChangedSinceSave())
            continue;
        try {
            t->SaveToFile();
        } catch (const std::exception &E) {
            // A failed save is reported and the loop goes on with the next table.
            MessageDlg("The table file \"" + t->FileName() + "\" could not be saved.\r\n" + QString::fromUtf8(E.what()),
                       mtError, mbOK);
        }
    }
}

void TfrmSetup::CreateAthlete(const QString &AName) {
    // An athlete already of this name is updated rather than duplicated.
    hv::DataSet *users = EditOrAppend(dmHalvoran->cdsUser, QStringLiteral("Name"), AName);
    users->FieldByName(QStringLiteral("LoginEmail"))->SetAsString(edtEmail->text());
    // The password goes to the credentials store, never into the table.
    users->FieldByName(QStringLiteral("LoginPassword"))->SetAsString(QString());
    users->Post();
    // The row is already posted with an empty password column. A failure to store the password is
    // only reported.
    if (!dmHalvoran->SetLoginPassword(AName, edtPassword->text()))
        MessageDlg(QStringLiteral("The password could not be stored safely."), mtError, mbOK);
}

void TfrmSetup::CreateFavouriteWorkouts(const QString &AName) {
    for (const TFavouriteRow &row : kFavourites)
        AddFavouriteWorkout(Text(row.workout), AName, Text(row.sport), Text(row.type), Text(row.event),
                            Text(row.description));
}

void TfrmSetup::AddFavouriteWorkout(const QString &AWorkout, const QString &AAthlete, const QString &ASport,
                                    const QString &AType, const QString &AEvent, const QString &ADescription) {
    // Gives, for example, Favourites\Entry\Short Swim, whose value names are the entry form's
    // control names.
    const QString key = kFavouritesKey + QStringLiteral("\\Entry\\") + AWorkout;
    RegWriteString(key, QStringLiteral("cbxPerson"), AAthlete);
    RegWriteString(key, QStringLiteral("cbxSport"), ASport);
    RegWriteString(key, QStringLiteral("cbxEvents"), AEvent);
    RegWriteString(key, QStringLiteral("cbxTypes"), AType);
    RegWriteString(key, QStringLiteral("edtComments"), ADescription + kCaution);
}

void TfrmSetup::CreateSports() {
    // Row i of kSports takes its units from pages[i] for i below 3; the other sports get empty
    // unit, speed and pace.
    const TUnitLists *pages[] = {&Swimming, &Cycling, &Running};
    for (int i = 0; i < int(std::size(kSports)); ++i) {
        const TSportRow &row = kSports[i];
        if (i < 3)
            SaveSportRow(Text(row.sport), pages[i]->cbxDistance->currentText(), pages[i]->cbxSpeed->currentText(),
                         pages[i]->cbxPace->currentText(), row.points, row.colour);
        else
            SaveSportRow(Text(row.sport), QString(), QString(), QString(), row.points, row.colour);
    }
}

void TfrmSetup::SaveSportRow(const QString &ASport, const QString &AUnit, const QString &ASpeed,
                             const QString &APace, int APoints, int AColour) {
    // With the default choices untouched, Swimming is saved as Unit "metres", Speed "m/s", Pace
    // "100", Points 16. Class is always set to the sport's own name.
    hv::DataSet *sports = EditOrAppend(dmHalvoran->cdsSport, QStringLiteral("Sport"), ASport);
    sports->FieldByName(QStringLiteral("Class"))->SetAsString(ASport);
    sports->FieldByName(QStringLiteral("Unit"))->SetAsString(AUnit);
    sports->FieldByName(QStringLiteral("Speed"))->SetAsString(ASpeed);
    sports->FieldByName(QStringLiteral("Pace"))->SetAsString(APace);
    sports->FieldByName(QStringLiteral("Points"))->SetAsInteger(APoints);
    sports->FieldByName(QStringLiteral("Colour"))->SetAsInteger(AColour);
    sports->Post();
}

void TfrmSetup::CreateExampleProgrammes() {
    // Written as the older one-week settings, which the data module turns into programmes.
    for (const TProgrammeRow &row : kProgrammes)
        for (int day = 0; day < 7; ++day) {
            const QString names = Text(row.days[day]);
            if (names.isEmpty())
                continue;
            QString value;
            for (const QString &name : names.split(QLatin1Char('|')))
                value += name + QStringLiteral("\r\n");
            // The value name is the day number, so day index 1 (Tuesday) is written as "2".
            RegWriteString(kProgrammesKey + Text(row.name), QString::number(day + 1), value);
        }
    // Runs once, after every programme's days are written.
    dmHalvoran->ConvertSingleProgrammes();
}

void TfrmSetup::CreateDefaultCharts() {
    // On the training chart when its page is there; otherwise on a chart made as that one is,
    // which writes the same favourites.
    std::unique_ptr<THVGraph> own;
    // Either the hook may be unset, or it may return null; both cases fall back to a chart of its
    // own.
    THVGraph *chart = TfrmMain::Hooks().TrainingChart ? TfrmMain::Hooks().TrainingChart() : nullptr;
    if (!chart) {
        // The unique_ptr frees this chart when the method returns; only what AddDefault wrote to
        // the settings store remains.
        own = std::make_unique<THVGraph>();
        chart = own.get();
        chart->SetRegistryPath(QStringLiteral("\\Software\\Halvoran\\RV3\\Graph"));
        chart->FavouriteRegPath = kFavouritesKey + QStringLiteral("\\Chart");
        chart->Loaded();
        chart->Title.Visible = false;
        chart->SetShowAxisGrid(true);
        chart->SetLeftScaleAuto(false);
        chart->SetRightScaleAuto(false);
        chart->Aspect.Elevation = 360;
        chart->Aspect.Rotation = 360;
        chart->Aspect.Perspective = 0;
    }
    for (const TChartRow &row : kCharts)
        chart->AddDefault(Text(row.name), row.left, row.right, row.summarise, row.arrange, row.styleLeft,
                          row.styleRight, row.colour, row.values, row.zeroValues);
}

void TfrmSetup::CreateEvents() {
    // Events the user already has, of the same name, are left untouched.
    for (const TListRow &row : kEvents)
        if (hv::DataSet *events = AppendIfMissing(dmHalvoran->cdsEvents, QStringLiteral("Event"), row))
            events->Post();
}

void TfrmSetup::CreateTypes() {
    for (const TListRow &row : kTypes)
        if (hv::DataSet *types = AppendIfMissing(dmHalvoran->cdsTypes, QStringLiteral("Type"), row)) {
            // The heart-rate and power limits are zeroed only on newly appended types.
            for (const char *limit : {"HRLower", "HRUpper", "PowerLower", "PowerUpper"})
                types->FieldByName(QString::fromLatin1(limit))->SetAsInteger(0);
            types->Post();
        }
}

void TfrmSetup::CreateTerrainItems() {
    // The words are rewritten on every run.
    WriteWordList(QStringLiteral("Terrain"), {"Flat", "Hilly", "Muddy"});
}

void TfrmSetup::CreateWeatherItems() {
    WriteWordList(QStringLiteral("Weather"), {"Sunny", "Clear", "Rain", "Snow", "Fog"});
}

// ---- the entry procedure ------------------------------------------------------------------------

void ShowSetup() {
    // The QPointer becomes null if the form is deleted during the modal run, which every later use
    // checks.
    QPointer<TfrmSetup> form = new TfrmSetup(nullptr);
    frmSetup = form;
    // TRelease runs on every way out of ShowSetup, an exception included. It hides and deletes the
    // form if it still exists and clears frmSetup.
    struct TRelease {
        QPointer<TfrmSetup> &form;
        ~TRelease() {
            if (form) {
                form->hide();
                delete form.data();
            }
            frmSetup = nullptr;
        }
    } release{form};
    form->ShowModal();
    // A session that ended while the wizard was up closed it: nobody chose anything.
    if (form && !SessionEnding())
        form->ApplySetup();
}
