// The favourites: the log page's tree of saved views, the commands that add and delete a
// favourite of the page shown, and the four menus that open a saved view or page or start
// a new exercise from a favourite exercise.
#include "mainwindow/Form_Main_SidePages.h"
#include "mainwindow/Form_Main.h"
#include "dialogs/Form_Favourites.h"
#include "foundation/HVGraph.h"
#include "foundation/HVGrid.h"
#include "foundation/HVMaintenanceForm.h"
#include "foundation/HVPanels.h"
#include "foundation/HVTreeView.h"
#include "foundation/HVWebBrowser.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/Ribbon.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString SectionOfTag(int ATag) {
    switch (ATag) {
    case 1: return FavouriteSectionEntry;
    case 2: return FavouriteSectionLog;
    case 3: return FavouriteSectionChart;
    default: return FavouriteSectionWeb;
    }
}

} // namespace

TFavouritesMenus::TFavouritesMenus(TfrmMain *AForm) : QObject(AForm), Form(AForm) {
    setObjectName(QStringLiteral("FavouritesMenus"));
    // The tree of the log page's side panel: the saved log views; it holds all four sections.
    THVTaskBox *box = AForm->TaskBox(apLog);
    auto *layout = static_cast<QVBoxLayout *>(box->layout());
    auto *heading = new QLabel(QStringLiteral("Custom Views"), box);
    heading->setObjectName(QStringLiteral("lblLogFavourites"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addSpacing(6);
    layout->addWidget(heading);
    tvwLogFavourites = new THVTreeView(box);
    tvwLogFavourites->setObjectName(QStringLiteral("tvwLogFavourites"));
    tvwLogFavourites->SetRegistryPath(QStringLiteral("\\Software\\Halvoran\\RV3\\Favourites"));
    tvwLogFavourites->SetStoreInRegistry(true);
    tvwLogFavourites->SetDisplayType(dtLog);
    tvwLogFavourites->setHeaderHidden(true);
    tvwLogFavourites->setMinimumHeight(80);
    layout->addWidget(tvwLogFavourites, 1);
    // A click opens the view through the tree's own click: the list is not built anew under
    // the mouse, which would leave no name chosen to open. The tree emits this before it opens
    // the view, so the pages built since are attached first.
    connect(tvwLogFavourites, &QTreeWidget::itemClicked, this, &TFavouritesMenus::AttachComponents);
    // The log's commands follow a view opened from the tree.
    tvwLogFavourites->OnGridLoaded = [](QObject *) { RunHook(TfrmMain::Hooks().SyncGridCommands); };

    actFavouritesAdd = new QAction(QStringLiteral("&Add to Custom Views"), AForm);
    actFavouritesAdd->setObjectName(QStringLiteral("actFavouritesAdd"));
    connect(actFavouritesAdd, &QAction::triggered, this, &TFavouritesMenus::actFavouritesAddExecute);
    actFavouritesDelete = new QAction(QStringLiteral("&Delete from Custom Views"), AForm);
    actFavouritesDelete->setObjectName(QStringLiteral("actFavouritesDelete"));
    connect(actFavouritesDelete, &QAction::triggered, this, &TFavouritesMenus::actFavouritesDeleteExecute);
    // The "Add" and "Delete" links under the tree.
    auto *links = new QHBoxLayout;
    const QPair<QAction *, const char *> linkDefs[2] = {{actFavouritesAdd, "Add"}, {actFavouritesDelete, "Delete"}};
    for (const auto &link : linkDefs) {
        auto *button = new QToolButton(box);
        button->setObjectName(QStringLiteral("btnLogFavourites") + QString::fromLatin1(link.second));
        button->setText(QString::fromLatin1(link.second));
        button->setAutoRaise(true);
        connect(button, &QToolButton::clicked, link.first, &QAction::trigger);
        links->addWidget(button);
    }
    links->addStretch(1);
    layout->addLayout(links);

    // The favourites menu: four sections, then the two commands.
    mnuFavourites = new QMenu(QStringLiteral("F&avourites"), AForm);
    mnuFavourites->setObjectName(QStringLiteral("mnuFavourites"));
    const char *const menus[4][2] = {{"Entry1", "Exercises"}, {"Log1", "Logs"}, {"Chart1", "Charts"},
                                     {"Web1", "Web Pages"}};
    QMenu **targets[4] = {&Entry1, &Log1, &Chart1, &Web1};
    for (int i = 0; i < 4; ++i) {
        QMenu *menu = mnuFavourites->addMenu(QString::fromLatin1(menus[i][1]));
        menu->setObjectName(QString::fromLatin1(menus[i][0]));
        menu->setProperty("Tag", i + 1);
        // An empty menu would not open: its "(empty)" item is there until it opens, greyed
        // since choosing it does nothing.
        menu->addAction(THVTreeView::EmptyFavourite)->setEnabled(false);
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { FavouritesPopup(menu); });
        *targets[i] = menu;
    }
    mnuFavourites->addSeparator();
    mnuFavourites->addAction(actFavouritesAdd);
    mnuFavourites->addAction(actFavouritesDelete);
    auto *actFavourites = mnuFavourites->menuAction();
    actFavourites->setObjectName(QStringLiteral("actFavourites"));
    hv::RibbonGroup *group = AForm->Ribbon()->tab(QStringLiteral("Home"))->addGroup(QStringLiteral("Favourites"));
    group->setObjectName(QStringLiteral("grpFavourites"));
    QToolButton *button = group->addLargeButton(actFavourites);
    button->setPopupMode(QToolButton::InstantPopup);
    Refresh();
}

void TFavouritesMenus::Refresh() {
    AttachComponents();
    tvwLogFavourites->RefreshFavourites();
}

void TFavouritesMenus::AttachComponents() {
    // The components that store and open the views, once their pages are there.
    if (!tvwLogFavourites->FavouriteLog)
        tvwLogFavourites->FavouriteLog = Form->findChild<THVGrid *>(QStringLiteral("Grid"));
    if (!tvwLogFavourites->FavouriteChart && TfrmMain::Hooks().TrainingChart)
        tvwLogFavourites->FavouriteChart = TfrmMain::Hooks().TrainingChart();
    if (!tvwLogFavourites->FavouriteWeb)
        tvwLogFavourites->FavouriteWeb = Form->webBrowser;
}

void TFavouritesMenus::actFavouritesAddExecute() {
    Refresh();
    int type = -1;
    switch (Form->ActivePage()) {
    case apLog: type = 1; break;
    case apChart: type = 2; break;
    case apStartPage: type = 3; break;
    default:
        MessageDlg(QStringLiteral("You can only add Exercises to Favourites."), mtWarning, mbOK);
        return;
    }
    QString name;
    AddToFavourites(type, name);
}

void TFavouritesMenus::actFavouritesDeleteExecute() {
    Refresh();
    switch (Form->ActivePage()) {
    case apLog: DeleteFromFavourites(1); break;
    case apChart: DeleteFromFavourites(2); break;
    case apStartPage: DeleteFromFavourites(3); break;
    default: DeleteFromFavourites(0); break;
    }
}

void TFavouritesMenus::FavouritesPopup(QMenu *AMenu) {
    AMenu->clear();
    const QString section = SectionOfTag(AMenu->property("Tag").toInt());
    const QStringList names = *tvwLogFavourites->GetFavourites(section);
    for (const QString &name : names) {
        // The name as it stands: no accelerator is taken from it.
        QAction *item = AMenu->addAction(QString(name).replace(QLatin1Char('&'), QStringLiteral("&&")));
        connect(item, &QAction::triggered, this, [this, AMenu, name] { FavouriteClick(AMenu, name); });
    }
    if (names.isEmpty())
        AMenu->addAction(THVTreeView::EmptyFavourite)->setEnabled(false);
}

void TFavouritesMenus::FavouriteClick(QMenu *AMenu, const QString &AName) {
    if (AName == THVTreeView::EmptyFavourite)
        return;
    const int tag = AMenu->property("Tag").toInt();
    if (tag == 1) {
        TfrmHVMaintenance *editor = CreateMaintenanceForm(Form);
        editor->NewEntry(AName);
        return;
    }
    Refresh();
    const THVActivePage page = tag == 2 ? apLog : tag == 3 ? apChart : apStartPage;
    // The start page opens its own page when shown: a web page is opened after it.
    if (page == apStartPage)
        Form->SetActivePage(page);
    tvwLogFavourites->LoadFavourite(SectionOfTag(tag), AName);
    if (page != apStartPage)
        Form->SetActivePage(page);
}
