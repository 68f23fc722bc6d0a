/*
 * Favourites dialog that names a new favourite or picks one to delete, and the procedures that set
 * it up and run it. The constructor builds a picture-and-text layout and binds to the main
 * window's log favourites tree, or to its own tree over the same settings key when that page is
 * missing. AddToFavourites and DeleteFromFavourites reshape the one dialog for their use, and then
 * run it through RunFavourites. On OK, RunFavourites stores or deletes through LogTree() and then
 * calls every FavouritesChanged hook. Enter is caught on the dialog and on all its child widgets,
 * so it presses OK whenever OK is enabled.
 */
#include "dialogs/Form_Favourites.h"

#include "dialogs/HVDialogRun.h"
#include "foundation/HVModalRunner.h"
#include "foundation/HVTreeView.h"
#include "mainwindow/Form_Main.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QtMath>

namespace {

const QString kFavouritesKey = QStringLiteral("\\Software\\Halvoran\\RV3\\Favourites");

// The main window's favourites trees: the log page's tvwLogFavourites and the chart page's
// tvwChartFavourites; null while their pages are not there.
THVTreeView *MainTree(const char *AName) {
    // frmMain can be null, for example outside the main window, so callers must handle a null
    // tree.
    return frmMain ? frmMain->findChild<THVTreeView *>(QString::fromLatin1(AName)) : nullptr;
}

QString LastUsedView(const char *ATree) {
    const THVTreeView *tree = MainTree(ATree);
    // No tree means no last-used view, so the name box starts empty.
    return tree ? tree->LastUsed : QString();
}

void FavouritesChanged() {
    // Each registered hook refreshes one view of the favourites. They run only after a change has
    // been stored.
    for (const auto &refresh : TfrmMain::Hooks().FavouritesChanged)
        RunHook(refresh);
}

// Draws a ten-point path that alternates outer radius 15 and inner radius 6.5 at 36° steps,
// starting straight up. For example, i=0 gives angle -90°, so the point is (16, 1.5), the top tip.
// i=1 gives -54°, so the point is (≈19.8, ≈11.2), an inner notch.
QPixmap StarPicture() {
    QPixmap p(32, 32);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 ? 6.5 : 15.0;
        const double a = qDegreesToRadians(-90.0 + i * 36.0);
        const QPointF pt(16 + r * qCos(a), 16.5 + r * qSin(a));
        // The first point starts the path, and each later point draws a line from the previous
        // one.
        i ? star.lineTo(pt) : star.moveTo(pt);
    }
    star.closeSubpath();
    painter.setPen(QPen(QColor(190, 130, 0), 1.2));
    painter.setBrush(QColor(255, 200, 40));
    painter.drawPath(star);
    return p;
}

bool IsEnter(const QEvent *AEvent) {
    if (AEvent->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent *>(AEvent)->key();
    // Both the main Return key and the keypad Enter count.
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// A kind outside 0..3 returns an empty section. Add would then show an empty section, and its OK
// would stay disabled.
QString GetFavouriteSection(int AType) {
    switch (AType) {
    case 0: return QStringLiteral("Exercise");
    case 1: return QStringLiteral("Log");
    case 2: return QStringLiteral("Chart");
    case 3: return QStringLiteral("Web");
    default: return {};
    }
}

TfrmFavourites::TfrmFavourites(TFavouritesType AType) : TfrmHVDialog(nullptr, QStringLiteral("frmFavourites")), FType(AType) {
    setWindowTitle(QStringLiteral("Favourites"));
    btnApply->hide();
    imgFavourite = new QLabel(ClientArea());
    imgFavourite->setObjectName(QStringLiteral("imgFavourite"));
    imgFavourite->setPixmap(StarPicture());
    lblText = new QLabel(ClientArea());
    lblText->setObjectName(QStringLiteral("lblText"));
    lblText->setWordWrap(true);
    lblSection = new QLabel(QStringLiteral("Create in"), ClientArea());
    lblSection->setObjectName(QStringLiteral("lblSection"));
    cbxSection = new QComboBox(ClientArea());
    cbxSection->setObjectName(QStringLiteral("cbxSection"));
    cbxSection->addItems({QStringLiteral("Entry"), QStringLiteral("Log"), QStringLiteral("Chart"), QStringLiteral("Web")});
    // No section is chosen at first, so OK starts disabled until a caller or the user picks one.
    cbxSection->setCurrentIndex(-1);
    lblName = new QLabel(QStringLiteral("Name"), ClientArea());
    lblName->setObjectName(QStringLiteral("lblName"));
    cbxName = new QComboBox(ClientArea());
    cbxName->setObjectName(QStringLiteral("cbxName"));
    // The buddies let each label's mnemonic focus its combo box.
    lblSection->setBuddy(cbxSection);
    lblName->setBuddy(cbxName);

    FGrid = new QGridLayout(ClientArea());
    FGrid->setContentsMargins(10, 10, 10, 0);
    // The picture spans the three rows of column 0. Column 2 stretches, and row 3 takes the spare
    // height.
    FGrid->addWidget(imgFavourite, 0, 0, 3, 1, Qt::AlignTop);
    FGrid->addWidget(lblText, 0, 1, 1, 2);
    FGrid->addWidget(lblSection, 1, 1);
    FGrid->addWidget(cbxSection, 1, 2);
    FGrid->addWidget(lblName, 2, 1);
    FGrid->addWidget(cbxName, 2, 2);
    FGrid->setColumnStretch(2, 1);
    FGrid->setRowStretch(3, 1);

    // The own tree lives only as long as the dialog. FOwnTree owns it, and FLogTree just points at
    // whichever tree is in use.
    if (!(FLogTree = MainTree("tvwLogFavourites"))) {
        FOwnTree = std::make_unique<THVTreeView>();
        FOwnTree->SetRegistryPath(kFavouritesKey);
        FOwnTree->SetStoreInRegistry(true);
        FLogTree = FOwnTree.get();
    }

    // In delete mode, a section change refills the name list. Any change to the name, chosen or
    // typed, re-checks OK.
    connect(cbxSection, &QComboBox::currentIndexChanged, this, [this] { cbxSectionChange(); });
    connect(cbxName, &QComboBox::currentTextChanged, this, [this] { UpdateOK(); });
    connect(cbxName, &QComboBox::editTextChanged, this, [this] { UpdateOK(); });
    resize(340, 190);
    UpdateOK();
}

// The destructor is defined here because unique_ptr<THVTreeView> needs the complete type, which is
// only included in this file.
TfrmFavourites::~TfrmFavourites() = default;

QString TfrmFavourites::SectionText() const { return cbxSection->currentText(); }

QString TfrmFavourites::NameText() const { return cbxName->currentText(); }

void TfrmFavourites::UpdateOK() { btnOK->setEnabled(!NameText().isEmpty() && !SectionText().isEmpty()); }

void TfrmFavourites::cbxSectionChange() {
    if (FType == ftDelete) {
        cbxName->clear();
        if (!SectionText().isEmpty())
            cbxName->addItems(*FLogTree->GetFavourites(SectionText()));
        // No name is preselected, so OK stays off until the user picks one.
        cbxName->setCurrentIndex(-1);
    }
    UpdateOK();
}

void TfrmFavourites::ShowAsCustomViews(const QString &AMessage) {
    imgFavourite->hide();
    setWindowTitle(QStringLiteral("Custom Views"));
    lblText->setText(AMessage);
    FGrid->removeWidget(lblText);
    // Moving lblText to column 0 across all three columns lets the message take over the picture's
    // place.
    FGrid->addWidget(lblText, 0, 0, 1, 3);
}

void TfrmFavourites::HideSection() {
    lblSection->hide();
    cbxSection->hide();
    // The dialog shrinks by the combo's preferred height plus 10, which is the gap of that grid
    // row.
    resize(width(), height() - (cbxSection->sizeHint().height() + 10));
}

void TfrmFavourites::btnOKClick() {
    if (FType == ftAdd && NameText().contains(QLatin1Char('\\'))) {
        MessageDlg(QStringLiteral("A favourite name cannot contain a backslash (\\)."), mtError, mbOK);
        // mrNone cancels the close, so the user can correct the name.
        SetModalResult(mrNone);
    }
}

// Integer division rounds down. For example, a 800×600 main window at (100,100) and a 340×190
// dialog give (100+230, 100+205) = (330, 305).
QPoint TfrmFavourites::CentredPosition(const QRect &AMainWindow, const QSize &ADialog) {
    return {AMainWindow.left() + (AMainWindow.width() - ADialog.width()) / 2,
            AMainWindow.top() + (AMainWindow.height() - ADialog.height()) / 2};
}

void TfrmFavourites::RestorePlacement() {
    QRect over;
    if (frmMain)
        over = frmMain->frameGeometry();
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        over = screen->availableGeometry();
    // An invalid rect, with no main window and no screen, leaves the dialog where the system
    // placed it.
    if (over.isValid())
        move(CentredPosition(over, frameGeometry().size()));
}

int TfrmFavourites::ShowModal() {
    return RunModal(this, [this] { return TfrmHVDialog::ShowModal(); });
}

void TfrmFavourites::FormShow() {
    TfrmHVDialog::FormShow();
    // Enter is the dialog's wherever the focus is.
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
    cbxName->setFocus();
}

bool TfrmFavourites::EnterPressed() {
    if (btnOK->isEnabled())
        ClickButton(btnOK);
    // The event is consumed even when OK is disabled, so Enter never falls through to a default
    // button.
    return true;
}

// The window() check lets Enter in a combo's popup list reach the popup, which picks the item. On
// any widget inside the dialog itself, Enter is consumed.
bool TfrmFavourites::eventFilter(QObject *AWatched, QEvent *AEvent) {
    // A drop-down list is a window of its own: Enter there picks the item.
    auto *widget = qobject_cast<QWidget *>(AWatched);
    if (IsEnter(AEvent) && widget && widget->window() == this)
        return EnterPressed();
    return TfrmHVDialog::eventFilter(AWatched, AEvent);
}

void TfrmFavourites::keyPressEvent(QKeyEvent *AEvent) {
    // This covers Enter when the dialog itself, not a child, has the focus.
    if (IsEnter(AEvent))
        EnterPressed();
    else
        TfrmHVDialog::keyPressEvent(AEvent);
}

// ---- entry procedures ------------------------------------------------------------------------

namespace {

// Shows the dialog; after OK runs AOnOK and refreshes the favourites. The name when closed
// with OK, else "".
QString RunFavourites(TfrmFavourites *AForm, const std::function<void(TfrmFavourites &)> &AOnOK) {
    // UpdateOK runs again here because the caller may have set texts while signals were blocked.
    AForm->UpdateOK();
    QString name;
    // The callback runs only after OK. name stays empty on Cancel, which is how callers tell the
    // two apart.
    RunDialogOnce<TfrmFavourites>(AForm, [&](TfrmFavourites &AFavourites) {
        AOnOK(AFavourites);
        name = AFavourites.NameText();
        FavouritesChanged();
    });
    return name;
}

} // namespace

void AddToFavourites(int AType, QString &AName) {
    // The name is cleared first, so any exit other than OK leaves it empty.
    AName.clear();
    auto *form = new TfrmFavourites(ftAdd);
    const QString section = GetFavouriteSection(AType);
    form->setWindowTitle(QStringLiteral("Add to Favourites"));
    form->lblText->setText(QStringLiteral("%1 will be added to your Favourites").arg(section));
    form->lblSection->setText(QStringLiteral("Create in"));
    // The section is shown, not chosen.
    form->cbxSection->blockSignals(true);
    form->cbxSection->clear();
    form->cbxSection->setEditable(true);
    form->cbxSection->setEditText(section);
    form->cbxSection->setEnabled(false);
    form->cbxSection->blockSignals(false);
    form->cbxName->setEditable(true);
    // NoInsert stops a typed name from being added to the combo's own list.
    form->cbxName->setInsertPolicy(QComboBox::NoInsert);
    form->cbxName->clear();
    // Log (1) and chart (2) views start from the tree's last used view name and use the
    // custom-views layout.
    if (AType == 1) {
        form->cbxName->setEditText(LastUsedView("tvwLogFavourites"));
        form->ShowAsCustomViews(QStringLiteral("Add Log view to Custom Views"));
    } else if (AType == 2) {
        form->cbxName->setEditText(LastUsedView("tvwChartFavourites"));
        form->ShowAsCustomViews(QStringLiteral("Add Chart view to Custom Views"));
    }
    form->HideSection();
    form->btnOK->setText(QStringLiteral("&Add"));
    // Every kind, 0 to 3, is added under its section through the tree.
    AName = RunFavourites(form, [&section](TfrmFavourites &AForm) {
        AForm.LogTree()->AddFavourite(section, AForm.NameText());
    });
}

void DeleteFromFavourites(int AType) {
    auto *form = new TfrmFavourites(ftDelete);
    form->setWindowTitle(QStringLiteral("Delete from Favourites"));
    form->lblText->setText(QStringLiteral("This will be deleted from your Favourites."));
    form->lblSection->setText(QStringLiteral("Delete from"));
    // Setting the index fires cbxSectionChange, which fills the names of that section because the
    // dialog is ftDelete. For example, AType 1 selects "Log" and lists the log favourites. A kind
    // out of range selects nothing, so OK stays disabled.
    form->cbxSection->setCurrentIndex(AType >= 0 && AType < form->cbxSection->count() ? AType : -1);
    if (AType == 1)
        form->ShowAsCustomViews(QStringLiteral("Log view will be deleted"));
    else if (AType == 2)
        form->ShowAsCustomViews(QStringLiteral("Chart view will be deleted"));
    form->HideSection();
    form->btnOK->setText(QStringLiteral("&Delete"));
    RunFavourites(form, [](TfrmFavourites &AForm) {
        // The section is the chosen combo text, so kind 0 deletes from "Entry".
        AForm.LogTree()->DeleteFavourite(AForm.SectionText(), AForm.NameText());
    });
}
