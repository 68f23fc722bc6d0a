// The options dialog's frame (page list, title, pages) and the controls of its pages.
#include "dialogs/Form_Options.h"

#include "dialogs/Frame_ExerciseCategories.h"
#include "dialogs/Frame_PlannerPeriods.h"
#include "dialogs/Frame_PlannerStyles.h"
#include "dialogs/HVColourCombo.h"
#include "dialogs/HVItemsFrame.h"
#include "foundation/HVDataModule.h"
#include "foundation/HVUtilities_Skins.h"
#include "platform/grid/GridView.h"
#include "platform/ui/NumberEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Returns the pointer it was given, keeping its exact type, so a widget can be created, named and
// stored in one expression; AName is read as Latin-1.
template <class T> T *Named(T *AWidget, const char *AName) {
    AWidget->setObjectName(QString::fromLatin1(AName));
    return AWidget;
}

QCheckBox *NewCheck(QWidget *AParent, const char *AName, const QString &ACaption) {
    return Named(new QCheckBox(ACaption, AParent), AName);
}

// Auto-default is turned off so that a focused page button does not become the button that Enter
// presses inside the dialog.
QPushButton *NewButton(QWidget *AParent, const char *AName, const QString &ACaption) {
    auto *b = Named(new QPushButton(ACaption, AParent), AName);
    b->setAutoDefault(false);
    return b;
}

// The control is a hv::WholeNumberEdit returned as its QSpinBox base. setRange also pulls the
// current value into [AMin, AMax], and AStep sets how far each arrow press moves, for example 10
// for the maximum boxes.
QSpinBox *NewSpin(QWidget *AParent, const char *AName, int AMin, int AMax, int AStep = 1) {
    auto *s = Named(new hv::WholeNumberEdit(AParent), AName);
    s->setRange(AMin, AMax);
    s->setSingleStep(AStep);
    return s;
}

// Items keep the order of AItems, so index i of the combo box is AItems[i]; with no items the list
// starts empty.
QComboBox *NewList(QWidget *AParent, const char *AName, const QStringList &AItems = {}) {
    auto *c = Named(new QComboBox(AParent), AName);
    c->addItems(AItems);
    return c;
}

// A page: a widget with a vertical layout whose content keeps to the top.
QWidget *NewPage(const char *AName, QVBoxLayout *&ALayout) {
    // The page starts with no parent and gets one when BuildFrame adds it to pgcOptions. The new
    // layout is handed back through ALayout, and the top margin is smaller than the other three.
    auto *page = Named(new QWidget, AName);
    ALayout = new QVBoxLayout(page);
    ALayout->setContentsMargins(8, 4, 8, 8);
    return page;
}

// Notes wrap, so long text fits the page width instead of widening it; they get no object name.
QLabel *NewNote(QWidget *AParent, const QString &AText) {
    auto *label = new QLabel(AText, AParent);
    label->setWordWrap(true);
    return label;
}

} // namespace

// ---- the swatch -------------------------------------------------------------------------------------

THVColourSwatch::THVColourSwatch(QWidget *AOwner) : QFrame(AOwner) {
    // The fixed 60 by 21 size keeps every swatch the same size in the zone grids, whatever space
    // the layout offers.
    setFixedSize(60, 21);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Click colours to change"));
}

// Only the low 24 bits are kept, so 0x01FF8040 is stored as 0xFF8040 and anything above the three
// colour bytes is dropped. update() then schedules a repaint with the new colour.
void THVColourSwatch::SetColour(int ABGR) {
    FColour = ABGR & 0xFFFFFF;
    update();
}

// The stored value is read out as a QColor. Only when PromptForColour returns true is the chosen
// colour turned back into BGR form by THVColourComboBox::ToBGR and stored through SetColour; on
// false, FColour is unchanged.
void THVColourSwatch::ChooseColour() {
    QColor colour = ColorFromBGR(quint32(FColour));
    if (PromptForColour(colour))
        SetColour(int(THVColourComboBox::ToBGR(colour)));
}

// Only a left click opens the colour prompt; every press, left or not, still goes on to QFrame's
// handler afterwards.
void THVColourSwatch::mousePressEvent(QMouseEvent *AEvent) {
    if (AEvent->button() == Qt::LeftButton)
        ChooseColour();
    QFrame::mousePressEvent(AEvent);
}

// The whole area is filled first, then a grey one-pixel outline is drawn over it. The rectangle is
// shrunk by one pixel on the right and bottom because a stroked rectangle is one pen width larger
// than the rectangle, which would put those edges outside the widget.
void THVColourSwatch::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), ColorFromBGR(quint32(FColour)));
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

// ---- the frame --------------------------------------------------------------------------------------

const char *const TfrmOptions::PageTitles[PageCount] = {
    "Options",          "Sports",           "Exercise Types",       "Events",
    "Weather",          "Terrain",          "Wetsuits",             "Bikes",
    "Shoes",            "Exercises",        "Training Periods",     "Heart Settings",
    "Calendar Day Styles", "Polar HRM Settings", "Calendar Details", "Heart Zone Settings",
    "Google Earth Options", "Exercise Categories", "Power Zone Settings"};

// Lays the dialog out as a fixed-width page list on the left and, on the right, a bold title above
// a stack of pages. The list is filled from PageTitles and the stack from the pages array in the
// same index order, so row N and page N match only while the array below and the pg index
// constants keep the order of PageTitles.
void TfrmOptions::BuildFrame() {
    auto *body = new QHBoxLayout(ClientArea());
    body->setContentsMargins(0, 0, 0, 0);
    lbxOptions = Named(new QListWidget(ClientArea()), "lbxOptions");
    for (const char *title : PageTitles)
        lbxOptions->addItem(QString::fromLatin1(title));
    lbxOptions->setFixedWidth(170);
    body->addWidget(lbxOptions);

    auto *right = new QVBoxLayout;
    lblTitle = Named(new QLabel(ClientArea()), "lblTitle");
    QFont font = lblTitle->font();
    font.setBold(true);
    // The title is three points larger than the label's default font, for example 9 becomes 12.
    font.setPointSize(font.pointSize() + 3);
    lblTitle->setFont(font);
    right->addWidget(lblTitle);
    pgcOptions = Named(new QStackedWidget(ClientArea()), "pgcOptions");
    // Stretch factor 1 gives the page stack all spare height, and the right column all spare width
    // beside the fixed-width list.
    right->addWidget(pgcOptions, 1);
    body->addLayout(right, 1);

    // With no data module the three table pages get null data sets; BuildTablePage then skips
    // colour lookups and connects no change signal for them.
    THVDataSet *sports = dmHalvoran ? dmHalvoran->cdsSport : nullptr;
    THVDataSet *types = dmHalvoran ? dmHalvoran->cdsTypes : nullptr;
    THVDataSet *events = dmHalvoran ? dmHalvoran->cdsEvents : nullptr;
    // Each list page gets this prefix plus its own subkey ending in Items, for example
    // Settings\Weather\Items. The wetsuit, bike and shoe pages use the CustomText1, CustomText3
    // and CustomText5 subkeys.
    const QString settings = QStringLiteral("Software\\Halvoran\\RV3\\Settings\\");
    // The builders in a braced initializer run left to right, so every member widget they store is
    // set by the end of this statement. The three nullptr slots are the periods, styles and
    // categories pages; they are filled below through pgPeriods, pgStyles and pgCategories.
    QWidget *pages[PageCount] = {
        BuildGeneralPage(),
        BuildTablePage(grdSports, "tabSports", sports, btnAddSport, btnEditSport, btnRemoveSport),
        BuildTablePage(grdTypes, "tabTypes", types, btnAddType, btnEditType, btnRemoveType),
        BuildTablePage(grdEvents, "tabEvents", events, btnAddEvent, btnEditEvent, btnRemoveEvent),
        BuildListPage(frameWeather, "frameWeather", settings + QStringLiteral("Weather\\Items")),
        BuildListPage(frameTerrain, "frameTerrain", settings + QStringLiteral("Terrain\\Items")),
        BuildListPage(frameWetsuits, "frameWetsuits", settings + QStringLiteral("CustomText1\\Items")),
        BuildListPage(frameBikes, "frameBikes", settings + QStringLiteral("CustomText3\\Items")),
        BuildListPage(frameShoes, "frameShoes", settings + QStringLiteral("CustomText5\\Items")),
        BuildListPage(frameExercises, "frameExercises", settings + QStringLiteral("Exercises\\Items")),
        nullptr,
        BuildHeartPage(),
        nullptr,
        BuildPolarPage(),
        BuildDetailsPage(),
        BuildZonePage(false),
        BuildGoogleEarthPage(),
        nullptr,
        BuildZonePage(true),
    };
    // frameExercises was set by BuildListPage inside the initializer above, so it is non-null
    // here; the default exercises are appended to its list.
    frameExercises->lbxItems->addItems(DefaultExercises());

    // One layout pointer serves all three pages. Each NewPage call overwrites it with the new
    // page's layout, so every addWidget below must follow its own page's NewPage.
    QVBoxLayout *layout = nullptr;
    pages[pgPeriods] = NewPage("tabPeriods", layout);
    framePlannerPeriods = Named(new TframePlannerPeriods(pages[pgPeriods]), "framePlannerPeriods");
    layout->addWidget(framePlannerPeriods);
    layout->addWidget(NewNote(pages[pgPeriods],
                              QStringLiteral("Select weeks in the Planner and right click to set Training Periods")));
    layout->addStretch(1);
    pages[pgStyles] = NewPage("tabStyles", layout);
    framePlannerStyles = Named(new TframePlannerStyles(pages[pgStyles]), "framePlannerStyles");
    layout->addWidget(framePlannerStyles);
    layout->addStretch(1);
    pages[pgCategories] = NewPage("tabCategories", layout);
    frameExerciseCategories = Named(new TframeExerciseCategories(pages[pgCategories]), "frameExerciseCategories");
    layout->addWidget(frameExerciseCategories);
    layout->addStretch(1);

    // The three placeholders are filled by now. Adding the pages in array order also reparents
    // each page to the stack.
    for (QWidget *page : pages)
        pgcOptions->addWidget(page);
    // This is connected only after the list and the stack are complete, so no row change made
    // while filling them reaches the handler. The row number the signal carries is not passed on.
    connect(lbxOptions, &QListWidget::currentRowChanged, this, [this] { lbxOptionsClick(); });
}

// Builds the general page: the email field, a column of option check boxes, and the agent button
// on a row of its own, where the stretch keeps the button at its natural width.
QWidget *TfrmOptions::BuildGeneralPage() {
    QVBoxLayout *layout = nullptr;
    QWidget *page = NewPage("tabOptions", layout);
    auto *email = new QFormLayout;
    edtEmail = Named(new QLineEdit(page), "edtEmail");
    edtEmail->setMaxLength(128);
    email->addRow(QStringLiteral("Email Address:"), edtEmail);
    layout->addLayout(email);
    chkBackupReminder = NewCheck(page, "chkBackupReminder", QStringLiteral("Remind me to make backups"));
    chkConfirmExit = NewCheck(page, "chkConfirmExit", QStringLiteral("Confirm before exiting the application"));
    chkConfirmDelete = NewCheck(page, "chkConfirmDelete", QStringLiteral("Confirm Delete or Clear operations"));
    chkTips = NewCheck(page, "chkTips", QStringLiteral("Show tips at startup"));
    chkFade = NewCheck(page, "chkFade", QStringLiteral("Use fade affects for tips and info"));
    chkUpdateReminder = NewCheck(page, "chkUpdateReminder", QStringLiteral("Automatically check for updates"));
    chkDragCopy = NewCheck(page, "chkDragCopy",
                           QStringLiteral("Dragging in Calendar copies exercises (CTRL drag will move exercises)"));
    chkIntensityPoints = NewCheck(page, "chkIntensityPoints",
                                  QStringLiteral("Multi-Sport Points based on Intensity instead of Distance"));
    chkLogging = NewCheck(page, "chkLogging", QStringLiteral("Debug Logging (Support purposes only)"));
    for (QCheckBox *c : {chkBackupReminder, chkConfirmExit, chkConfirmDelete, chkTips, chkFade, chkUpdateReminder,
                         chkDragCopy, chkIntensityPoints, chkLogging})
        layout->addWidget(c);
    layout->addSpacing(12);
    btnAgent = NewButton(page, "btnAgent", QStringLiteral("Start Halvoran Agent to detect heart rate and GPS exercises"));
    auto *agent = new QHBoxLayout;
    agent->addWidget(btnAgent);
    agent->addStretch(1);
    layout->addLayout(agent);
    layout->addStretch(1);

    // toggled fires on every state change, including changes made from code with setChecked. The
    // auto-detect box on the heart page uses clicked instead, which only user clicks raise.
    connect(chkIntensityPoints, &QCheckBox::toggled, this, [this] { chkIntensityPointsClick(); });
    connect(btnAgent, &QPushButton::clicked, this, [this] { btnAgentClick(); });
    return page;
}

// Builds a grid page with Add, Edit and Remove buttons for one data set. AName picks the columns,
// and any name other than tabSports or tabTypes gets the event columns. The grid and buttons are
// handed back through the reference parameters, so the caller's members point at them.
QWidget *TfrmOptions::BuildTablePage(hv::GridTableView *&AGrid, const char *AName, hv::DataSet *ATable,
                                     QPushButton *&AAdd, QPushButton *&AEdit, QPushButton *&ARemove) {
    QVBoxLayout *layout = nullptr;
    QWidget *page = NewPage(AName, layout);
    AGrid = new hv::GridTableView(page);
    hv::GridViewData &view = AGrid->Data();
    struct TColumn { const char *caption, *field; int width; bool visible; };
    std::vector<TColumn> columns;
    QString prefix;
    if (qstrcmp(AName, "tabSports") == 0) {
        prefix = QStringLiteral("vwSports");
        // Each entry gives a caption, a field, a width and visibility; the hidden Type column
        // reads the Class field.
        columns = {{"Sport", "Sport", 120, true}, {"Distance", "Unit", 70, true}, {"Speed", "Speed", 60, true},
                   {"Pace", "Pace", 50, true},     {"Colour", "Colour", 60, true}, {"Points", "Points", 50, true},
                   {"Type", "Class", 60, false}};
    } else if (qstrcmp(AName, "tabTypes") == 0) {
        prefix = QStringLiteral("vwTypes");
        columns = {{"Exercise Type", "Type", 200, true}, {"Colour", "Colour", 60, true}};
    } else {
        prefix = QStringLiteral("vwEvents");
        columns = {{"Event", "Event", 200, true}, {"Colour", "Colour", 60, true}};
    }
    // mid(2) drops the two-letter view prefix, so vwSports names the grid grdSports.
    AGrid->setObjectName(QStringLiteral("grd") + prefix.mid(2));
    view.name = prefix;
    view.groupByBox = false;
    for (const TColumn &c : columns) {
        // The first argument joins the view prefix and the field, for example vwSportsColour.
        hv::GridColumn &column = view.AddColumn(prefix + QString::fromLatin1(c.field), QString::fromLatin1(c.caption),
                                                QString::fromLatin1(c.field));
        column.width = c.width;
        column.visible = c.visible;
        // Every column is read-only and can be neither filtered nor grouped, and the group-by box
        // is off for the whole view.
        column.allowFilter = column.allowGroup = false;
        column.readOnly = true;
        // The colour column's text is blanked, leaving only the background set by
        // OnGetContentStyle below.
        if (qstrcmp(c.field, "Colour") == 0)
            column.OnGetDisplayText = [](const hv::GridColumn &, int, QString &AText) { AText.clear(); };
    }
    // The colour column shows the colour itself.
    view.OnGetContentStyle = [ATable](int ADataRow, const hv::GridColumn &AColumn, QColor &ABackground, QColor &) {
        // Only bound Colour cells of a non-null table are touched. ATable is captured as a raw
        // pointer, so the data set must outlive the grid's use of this callback.
        if (AColumn.fieldName != QLatin1String("Colour") || !ATable || AColumn.fieldIndex < 0)
            return;
        const QVariant value = ATable->ValueAt(ADataRow, AColumn.fieldIndex);
        // A null or invalid value keeps the default background; otherwise the stored number is
        // read as BGR, the same form the swatches use.
        if (value.isValid() && !value.isNull())
            ABackground = ColorFromBGR(value.toUInt());
    };
    AGrid->SetDataSet(ATable);

    // The buttons are created unnamed and are named once kind is known below.
    AAdd = NewButton(page, "", QStringLiteral("&Add"));
    AEdit = NewButton(page, "", QStringLiteral("&Edit"));
    ARemove = NewButton(page, "", QStringLiteral("&Remove"));
    // vwSports has 8 characters, so mid(2, 5) gives Sport; vwTypes has 7, so mid(2, 4) gives Type.
    // The leading vw and the trailing s are dropped.
    const QString kind = prefix.mid(2, prefix.size() - 3);  // "Sport", "Type", "Event"
    AAdd->setObjectName(QStringLiteral("btnAdd") + kind);
    AEdit->setObjectName(QStringLiteral("btnEdit") + kind);
    ARemove->setObjectName(QStringLiteral("btnRemove") + kind);
    auto *row = new QHBoxLayout;
    row->addWidget(AGrid, 1);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {AAdd, AEdit, ARemove})
        buttons->addWidget(b);
    buttons->addStretch(1);
    row->addLayout(buttons);
    layout->addLayout(row, 1);
    // Any change to the data set calls UpdateTableButtons. Without a table nothing is connected,
    // so the buttons keep the state they were created with.
    if (ATable)
        connect(ATable, &hv::DataSet::dataChanged, this, [this] { UpdateTableButtons(); });
    return page;
}

// Unlike the other builders, this one makes no NewPage wrapper: the TframeItems itself is the
// page, named AName. It carries its storage path as the text of its edtRegistryPath box.
QWidget *TfrmOptions::BuildListPage(TframeItems *&AFrame, const char *AName, const QString &ARegistryPath) {
    AFrame = Named(new TframeItems, AName);
    AFrame->edtRegistryPath->setText(ARegistryPath);
    return AFrame;
}

// Builds the heart-file import page: default athlete, sport and replacement-sport lists (created
// empty here), automatic detection with a device and a folder, a duplicates switch, and
// metric-to-imperial switches per device.
QWidget *TfrmOptions::BuildHeartPage() {
    QVBoxLayout *layout = nullptr;
    QWidget *page = NewPage("tabHeart", layout);
    auto *lists = new QFormLayout;
    cbxHRAthlete = NewList(page, "cbxHRAthlete");
    cbxHRSport = NewList(page, "cbxHRSport");
    cbxGarminOtherSport = NewList(page, "cbxGarminOtherSport");
    lists->addRow(QStringLiteral("Default athlete for heart file imports :"), cbxHRAthlete);
    lists->addRow(QStringLiteral("Default sport for GPX file imports :"), cbxHRSport);
    lists->addRow(QStringLiteral("Garmin replace 'Other' sport with :"), cbxGarminOtherSport);
    layout->addLayout(lists);

    auto *detect = new QGridLayout;
    chkHRAutoDetect = NewCheck(page, "chkHRAutoDetect", QStringLiteral("Automatically import new HRM files for :"));
    // Device indexes follow this list's order, from 0 for the first entry to 9 for the last, so a
    // stored index refers to this order.
    cbxHRDevice = NewList(page, "cbxHRDevice",
                          {"Polar", "Power Tap", "Specialized", "Timex", "Raw", "Ciclotour", "Suunto", "Garmin", "SRM",
                           "Tacx"});
    detect->addWidget(chkHRAutoDetect, 0, 0);
    detect->addWidget(cbxHRDevice, 0, 1);
    // This label spans both grid columns, like the folder row below. Column 1 takes the spare
    // width, so the device list grows rather than the check box.
    detect->addWidget(new QLabel(QStringLiteral("Look for new heart rate monitor files in :"), page), 1, 0, 1, 2);
    auto *folder = new QHBoxLayout;
    edtHRAutoPath = Named(new QLineEdit(page), "edtHRAutoPath");
    // Read-only, so the folder text cannot be typed; the button beside it is wired to
    // btnHRAutoPathClick.
    edtHRAutoPath->setReadOnly(true);
    btnHRAutoPath = Named(new QToolButton(page), "btnHRAutoPath");
    btnHRAutoPath->setText(QStringLiteral("..."));
    folder->addWidget(edtHRAutoPath, 1);
    folder->addWidget(btnHRAutoPath);
    detect->addLayout(folder, 2, 0, 1, 2);
    detect->setColumnStretch(1, 1);
    layout->addLayout(detect);
    layout->addWidget(NewNote(page, QStringLiteral(
        "The Runvale can look for new heart rate monitor files when it starts, or when you press the heart on the "
        "status bar.  The heart flashes when new files are ready; click it to import them.")));

    chkIgnoreDuplicates = NewCheck(page, "chkIgnoreDuplicates",
                                   QStringLiteral("Do not import duplicate heart rate files during file import operation"));
    layout->addWidget(chkIgnoreDuplicates);
    auto *convert = new QHBoxLayout;
    convert->addWidget(new QLabel(QStringLiteral("Convert data from metric to imperial for :"), page));
    chkConvertPolar = NewCheck(page, "chkConvertPolar", QStringLiteral("Polar"));
    chkConvertSuunto = NewCheck(page, "chkConvertSuunto", QStringLiteral("Suunto"));
    chkConvertPowerTap = NewCheck(page, "chkConvertPowerTap", QStringLiteral("PowerTap"));
    for (QCheckBox *c : {chkConvertPolar, chkConvertSuunto, chkConvertPowerTap})
        convert->addWidget(c);
    convert->addStretch(1);
    layout->addLayout(convert);
    layout->addStretch(1);

    // clicked is raised only by the user, so setting this box from code does not run
    // chkHRAutoDetectClick.
    connect(chkHRAutoDetect, &QCheckBox::clicked, this, [this] { chkHRAutoDetectClick(); });
    connect(btnHRAutoPath, &QToolButton::clicked, this, [this] { btnHRAutoPathClick(); });
    return page;
}

// Builds the device page: connection mode and monitor model, three import switches, the timeout
// slider with labelled ticks, and range and maximum pairs for cadence, speed and power
// distributions.
QWidget *TfrmOptions::BuildPolarPage() {
    QVBoxLayout *layout = nullptr;
    QWidget *page = NewPage("tabPolar", layout);
    auto *link = new QFormLayout;
    // Connection indexes: the first three entries are 0 to 2, COM 1 to COM 9 sit at 3 to 11 (COM n
    // at n + 2), and the last entry is 12.
    QStringList connections{"Not in use", "IrDA", "USB"};
    for (int port = 1; port <= 9; ++port)
        connections << QStringLiteral("COM %1").arg(port);
    connections << QStringLiteral("SonicLink");
    cbxPolarConnection = NewList(page, "cbxPolarConnection", connections);
    cbxSonicLink = NewList(page, "cbxSonicLink",
                           {"F6", "F11", "CS100", "CS200", "RS100", "RS200", "s410", "s510", "s520", "CS300"});
    lblSonicLink = Named(new QLabel(QStringLiteral("Monitor used for SonicLink"), page), "lblSonicLink");
    link->addRow(QStringLiteral("Select Polar connection mode"), cbxPolarConnection);
    link->addRow(lblSonicLink, cbxSonicLink);
    layout->addLayout(link);
    chkPolarLogView = NewCheck(page, "chkPolarLogView", QStringLiteral("Change to Log view to see newly imported Polar"));
    chkPolarOnlyNew = NewCheck(page, "chkPolarOnlyNew", QStringLiteral("Ignore previously imported Polar exercises"));
    chkHRCorrection = NewCheck(page, "chkHRCorrection", QStringLiteral("Automatically correct heart rate data"));
    for (QCheckBox *c : {chkPolarLogView, chkPolarOnlyNew, chkHRCorrection})
        layout->addWidget(c);

    auto *timeout = Named(new QGroupBox(QStringLiteral("Polar IrDA Timeout (seconds)"), page), "gbxPolarTimeout");
    auto *timeoutLayout = new QGridLayout(timeout);
    // A range of 0 to 30 seconds with a tick every 5 gives seven tick positions. The page step of
    // 5 makes Page Up, Page Down and track clicks jump one tick.
    trkPolarTimeout = Named(new QSlider(Qt::Horizontal, timeout), "trkPolarTimeout");
    trkPolarTimeout->setRange(0, 30);
    trkPolarTimeout->setTickInterval(5);
    trkPolarTimeout->setTickPosition(QSlider::TicksBelow);
    trkPolarTimeout->setPageStep(5);
    timeoutLayout->addWidget(trkPolarTimeout, 0, 0, 1, 7);
    // Seven labels, 0, 5 up to 30, go into the seven grid columns under the slider, which spans
    // all seven. The outer two are aligned left and right so they sit under the slider's ends.
    for (int i = 0; i <= 6; ++i) {
        auto *tick = new QLabel(QString::number(i * 5), timeout);
        tick->setAlignment(i == 0 ? Qt::AlignLeft : i == 6 ? Qt::AlignRight : Qt::AlignHCenter);
        timeoutLayout->addWidget(tick, 1, i);
    }
    layout->addWidget(timeout);

    auto *distribution = Named(new QGroupBox(QStringLiteral("Distribution"), page), "gbxDistribution");
    auto *ranges = new QFormLayout(distribution);
    // Puts a range box and its maximum box side by side on one form row, pushed left by the
    // stretch.
    auto pair = [](QSpinBox *ARange, QSpinBox *AMax) {
        auto *row = new QHBoxLayout;
        row->addWidget(ARange);
        row->addWidget(AMax);
        row->addStretch(1);
        return row;
    };
    // Limits: cadence range 1 to 30 with maximum 60 to 240, speed 1 to 25 with 30 to 250, power 1
    // to 150 with 250 to 1500. The maximum boxes step by 10.
    spnCadenceRange = NewSpin(distribution, "spnCadenceRange", 1, 30);
    spnCadenceMax = NewSpin(distribution, "spnCadenceMax", 60, 240, 10);
    spnSpeedRange = NewSpin(distribution, "spnSpeedRange", 1, 25);
    spnSpeedMax = NewSpin(distribution, "spnSpeedMax", 30, 250, 10);
    spnPowerRange = NewSpin(distribution, "spnPowerRange", 1, 150);
    spnPowerMax = NewSpin(distribution, "spnPowerMax", 250, 1500, 10);
    ranges->addRow(QStringLiteral("Cadence Range and Maximum"), pair(spnCadenceRange, spnCadenceMax));
    ranges->addRow(QStringLiteral("Speed Range and Maximum"), pair(spnSpeedRange, spnSpeedMax));
    ranges->addRow(QStringLiteral("Power Range and Maximum"), pair(spnPowerRange, spnPowerMax));
    layout->addWidget(distribution);
    layout->addStretch(1);

    // activated is raised only when the user picks an entry, not when code sets the index, so
    // setting the index from code does not run cbxPolarConnectionCloseUp.
    connect(cbxPolarConnection, &QComboBox::activated, this, [this] { cbxPolarConnectionCloseUp(); });
    return page;
}

// Builds two rows of group boxes, daily check boxes above and weekly radio buttons below, with one
// column per detail level. The widgets are stored in chkDaily, rbWeeklyTotals and rbWeeklySports,
// indexed by level, where 0 is High.
QWidget *TfrmOptions::BuildDetailsPage() {
    QVBoxLayout *layout = nullptr;
    QWidget *page = NewPage("tabDetails", layout);
    auto *grid = new QGridLayout;
    const char *const levels[LevelCount] = {"High", "Medium", "Low"};
    const char *const captions[DetailCount] = {"&Time", "&Sport", "&Event", "&Athlete", "T&ype", "&Distance",
                                               "D&uration", "S&ingle Line"};
    const char *const names[DetailCount] = {"Time", "Sport", "Event", "Athlete", "Type", "Distance", "Duration",
                                            "SingleLine"};
    for (int level = 0; level < LevelCount; ++level) {
        const QString name = QString::fromLatin1(levels[level]);
        // Shown Low, Medium, High from left to right.
        const int column = LevelCount - 1 - level;
        auto *daily = new QGroupBox(QStringLiteral("Daily %1 Detail").arg(name), page);
        daily->setObjectName(QStringLiteral("gbxDaily") + name);
        auto *dailyLayout = new QVBoxLayout(daily);
        for (int d = 0; d < DetailCount; ++d) {
            QCheckBox *check = new QCheckBox(QString::fromLatin1(captions[d]), daily);
            // Names join level and detail, for example chkHighSingleLine. The & in each caption
            // marks a shortcut letter, and the same letters repeat in every level's box.
            check->setObjectName(QStringLiteral("chk%1%2").arg(name, QString::fromLatin1(names[d])));
            // Every detail is stored whether it is shown or hidden, so chkDaily[level][d] is
            // filled for each d.
            chkDaily[level][d] = check;
            dailyLayout->addWidget(check);
            // Kept, but the start time is not offered.
            if (d == dtTime)
                check->hide();
        }
        grid->addWidget(daily, 0, column);
        auto *weekly = new QGroupBox(QStringLiteral("Weekly %1 Detail").arg(name), page);
        weekly->setObjectName(QStringLiteral("gbxWeekly") + name);
        auto *weeklyLayout = new QVBoxLayout(weekly);
        // The two radio buttons share their group box as parent, so they exclude each other within
        // one level while each level keeps its own choice.
        rbWeeklyTotals[level] = new QRadioButton(QStringLiteral("&Totals"), weekly);
        rbWeeklyTotals[level]->setObjectName(QStringLiteral("rb%1Totals").arg(name));
        rbWeeklySports[level] = new QRadioButton(QStringLiteral("&Sports"), weekly);
        rbWeeklySports[level]->setObjectName(QStringLiteral("rb%1Sports").arg(name));
        weeklyLayout->addWidget(rbWeeklyTotals[level]);
        weeklyLayout->addWidget(rbWeeklySports[level]);
        grid->addWidget(weekly, 1, column);
    }
    layout->addLayout(grid);
    layout->addStretch(1);
    return page;
}

// Builds the heart or power zone grid: a header row, then one row per zone with a name box and a
// colour swatch. Heart zones run 1 to 5 after an Above Maximum row that has a swatch but no name
// box; power zones run 0 to 6.
QWidget *TfrmOptions::BuildZonePage(bool APower) {
    QVBoxLayout *layout = nullptr;
    QWidget *page = NewPage(APower ? "tabPowerZones" : "tabHeartZones", layout);
    auto *grid = new QGridLayout;
    const QString prefix = APower ? QStringLiteral("PZone") : QStringLiteral("HRZone");
    const int first = APower ? 0 : 1;
    const int last = APower ? 6 : 5;
    grid->addWidget(new QLabel(QStringLiteral("Name"), page), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Colour"), page), 0, 2);
    int row = 1;
    if (!APower) {
        grid->addWidget(new QLabel(QStringLiteral("Above Maximum"), page), row, 0);
        // The Above Maximum swatch takes slot 0, so heart swatches are indexed by zone number
        // while heart name boxes are indexed by zone - 1.
        swHRZone[0] = new THVColourSwatch(page);
        swHRZone[0]->setObjectName(QStringLiteral("swHRZone0"));
        grid->addWidget(swHRZone[0], row++, 2);
    }
    // For heart zones, zone 1 sits on grid row 2 with edtHRZoneName[0] and swHRZone[1]. For power
    // zones, zone 0 sits on row 1 with edtPZoneName[0] and swPZone[0].
    for (int zone = first; zone <= last; ++zone, ++row) {
        auto *name = new QLineEdit(page);
        // The chained arg calls fill %1 and then %2, giving names such as edtHRZone3Name and
        // swPZone0.
        name->setObjectName(QStringLiteral("edt%1%2Name").arg(prefix).arg(zone));
        name->setMaxLength(32);
        auto *swatch = new THVColourSwatch(page);
        swatch->setObjectName(QStringLiteral("sw%1%2").arg(prefix).arg(zone));
        if (APower) {
            edtPZoneName[zone] = name;
            swPZone[zone] = swatch;
        } else {
            edtHRZoneName[zone - 1] = name;
            swHRZone[zone] = swatch;
        }
        grid->addWidget(new QLabel(QStringLiteral("Zone %1").arg(zone), page), row, 0);
        grid->addWidget(name, row, 1);
        grid->addWidget(swatch, row, 2);
    }
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addWidget(new QLabel(QStringLiteral("Click colours to change"), page));
    auto *buttons = new QHBoxLayout;
    QPushButton *names = NewButton(page, APower ? "btnPDefaultNames" : "btnHRDefaultNames",
                                   QStringLiteral("Restore Default &Names"));
    QPushButton *colours = NewButton(page, APower ? "btnPDefaultColours" : "btnHRDefaultColours",
                                     QStringLiteral("Restore Default &Colours"));
    buttons->addWidget(names);
    buttons->addWidget(colours);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addStretch(1);
    // Both kinds of page make the same two buttons; APower decides which members hold them and
    // which handlers they run.
    if (APower) {
        btnPDefaultNames = names;
        btnPDefaultColours = colours;
        connect(names, &QPushButton::clicked, this, [this] { btnPDefaultNamesClick(); });
        connect(colours, &QPushButton::clicked, this, [this] { btnPDefaultColoursClick(); });
    } else {
        btnHRDefaultNames = names;
        btnHRDefaultColours = colours;
        connect(names, &QPushButton::clicked, this, [this] { btnHRDefaultNamesClick(); });
        connect(colours, &QPushButton::clicked, this, [this] { btnHRDefaultColoursClick(); });
    }
    return page;
}

// Builds the map export page: a start or end look-at choice, line colour, width and opacity,
// viewing angles and altitude, the force-rewrite switch, and a button that restores defaults.
QWidget *TfrmOptions::BuildGoogleEarthPage() {
    QVBoxLayout *layout = nullptr;
    QWidget *page = NewPage("tabGoogleEarth", layout);
    auto *box = Named(new QGroupBox(QStringLiteral("Google Earth Settings"), page), "gbxGoogleEarth");
    auto *boxLayout = new QVBoxLayout(box);
    auto *lookAt = Named(new QGroupBox(QStringLiteral("When opening in Google Earth look at"), box), "gbxGELookAt");
    auto *lookAtLayout = new QHBoxLayout(lookAt);
    // Both radio buttons share the lookAt box as parent, so checking one clears the other.
    rbGELookAtStart = Named(new QRadioButton(QStringLiteral("&Start Location"), lookAt), "rbGELookAtStart");
    rbGELookAtEnd = Named(new QRadioButton(QStringLiteral("&End Location"), lookAt), "rbGELookAtEnd");
    lookAtLayout->addWidget(rbGELookAtStart);
    lookAtLayout->addWidget(rbGELookAtEnd);
    lookAtLayout->addStretch(1);
    boxLayout->addWidget(lookAt);
    auto *form = new QFormLayout;
    cbxGELineColor = Named(new THVColourComboBox(box), "cbxGELineColor");
    // Limits: width 1 to 5, opacity 0 to 100 per cent, bearing 0 to 360 degrees, tilt 0 to 90
    // degrees, altitude 0 to 999999.
    spnGELineWidth = NewSpin(box, "spnGELineWidth", 1, 5);
    spnGELineOpacity = NewSpin(box, "spnGELineOpacity", 0, 100);
    spnGEBearing = NewSpin(box, "spnGEBearing", 0, 360);
    spnGETilt = NewSpin(box, "spnGETilt", 0, 90);
    spnGERange = NewSpin(box, "spnGERange", 0, 999999);
    form->addRow(QStringLiteral("Line Color"), cbxGELineColor);
    form->addRow(QStringLiteral("Line Width"), spnGELineWidth);
    form->addRow(QStringLiteral("Line Opacity (%)"), spnGELineOpacity);
    form->addRow(QStringLiteral("Viewing Angle (degrees)"), spnGEBearing);
    form->addRow(QStringLiteral("Tilt Angle (degrees)"), spnGETilt);
    form->addRow(QStringLiteral("Viewing Altitude"), spnGERange);
    boxLayout->addLayout(form);
    chkGEForceRewrite = NewCheck(box, "chkGEForceRewrite", QStringLiteral("&Export new file even if one already exists"));
    boxLayout->addWidget(chkGEForceRewrite);
    layout->addWidget(box);
    btnGEDefaults = NewButton(page, "btnGEDefaults", QStringLiteral("&Restore Default Values"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnGEDefaults);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    layout->addStretch(1);
    connect(btnGEDefaults, &QPushButton::clicked, this, [this] { btnGEDefaultsClick(); });
    return page;
}
