/*
 * Lists the favourite names of one section as a sorted, single-column, read-only tree and
 * dispatches work on favourites to the graph, grid or browser it points to. RefreshFavourites
 * rebuilds the nodes from the subkey names of the section chosen by FDisplayType, keeping the
 * chosen name. AddFavourite and LoadFavourite pass the name on by section, while DeleteFavourite
 * removes the name's key tree itself. Click opens the selected node's favourite and records
 * LastUsed. GetFavourites and DeleteFavourite do nothing without Persists(), but RefreshFavourites
 * reads the section either way.
 */
#include "foundation/HVTreeView.h"

#include "foundation/HVGraph.h"
#include "foundation/HVGrid.h"
#include "foundation/HVUtilities.h"
#include "foundation/HVWebBrowser.h"

#include <QAbstractItemView>
#include <QHeaderView>

const QString FavouriteSectionEntry = QStringLiteral("Entry");
const QString FavouriteSectionLog = QStringLiteral("Log");
const QString FavouriteSectionChart = QStringLiteral("Chart");
const QString FavouriteSectionWeb = QStringLiteral("Web");
const QString THVTreeView::EmptyFavourite = QStringLiteral("(empty)");

// dtEntry maps to "Entry"; dtWeb and any other value fall through to "Web".
QString FavouriteSection(TDisplayType AType) {
    switch (AType) {
    case dtLog: return FavouriteSectionLog;
    case dtEntry: return FavouriteSectionEntry;
    case dtChart: return FavouriteSectionChart;
    default: return FavouriteSectionWeb;
    }
}

namespace {

// The image indexes are kept in roles above Qt::UserRole so they never clash with the text role.
constexpr int ImageRole = Qt::UserRole + 1;
constexpr int SelectedImageRole = Qt::UserRole + 2;

bool KnownSection(const QString &ASection) {
    return ASection == FavouriteSectionEntry || ASection == FavouriteSectionLog || ASection == FavouriteSectionChart ||
           ASection == FavouriteSectionWeb;
}

// A name that is one key below its section: an empty name would be the section itself and
// a backslash would reach another favourite's keys.
bool SingleKeyName(const QString &AName) { return !AName.isEmpty() && !AName.contains(QLatin1Char('\\')); }

// Nodes ordered as the desktop's tree orders text: letters alike whatever their case,
// ties broken so the order is stable.
class TFavouriteNode : public QTreeWidgetItem {
public:
    explicit TFavouriteNode(const QString &AText) : QTreeWidgetItem(QStringList{AText}) {}
    bool operator<(const QTreeWidgetItem &AOther) const override {
        const QString a = text(0), b = AOther.text(0);
        // Case is ignored first, and ordinal order only breaks ties. For example, "banana" sorts
        // before "Cherry", and "Apple" sorts before "apple".
        const int c = QString::compare(a, b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    }
};

} // namespace

THVTreeView::THVTreeView(QWidget *AOwner) : QTreeWidget(AOwner) {
    // As the program's trees show favourites: one column of names, read-only, whole-row
    // selection, no lines or expand buttons, sorted by text.
    setColumnCount(1);
    header()->hide();
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    // With sorting on, each added node is placed by TFavouriteNode::operator<, not by the order in
    // which the registry returns names.
    setSortingEnabled(true);
    sortByColumn(0, Qt::AscendingOrder);
    connect(this, &QAbstractItemView::clicked, this, [this] { Click(); });
}

THVTreeView::~THVTreeView() = default;

void THVTreeView::Loaded() { RefreshFavourites(); }

void THVTreeView::SetDisplayType(TDisplayType AValue) {
    FDisplayType = AValue;
    RefreshFavourites();
}

void THVTreeView::SetImages(const QList<QIcon> &AImages) {
    FImages = AImages;
    // Existing nodes are given their icons again, so changing the image list updates the tree
    // without a refresh.
    for (int i = 0; i < topLevelItemCount(); ++i)
        ApplyImage(topLevelItem(i));
}

int THVTreeView::ImageIndex(const QTreeWidgetItem *ANode) {
    // A null node gives -1; a node that has no role set gives 0, the value of an invalid QVariant.
    return ANode ? ANode->data(0, ImageRole).toInt() : -1;
}

int THVTreeView::SelectedIndex(const QTreeWidgetItem *ANode) {
    return ANode ? ANode->data(0, SelectedImageRole).toInt() : -1;
}

void THVTreeView::ApplyImage(QTreeWidgetItem *ANode) const {
    const int index = ANode->data(0, ImageRole).toInt();
    // An index outside the list shows no icon; for example, FavouriteImageIndex 122 with only 100
    // images shows none.
    ANode->setIcon(0, index >= 0 && index < FImages.size() ? FImages.at(index) : QIcon());
}

QString THVTreeView::SectionKey(const QString &ASection) const { return FRegistryPath + QStringLiteral("\\") + ASection; }

QStringList THVTreeView::NodeTexts() const {
    QStringList texts;
    for (int i = 0; i < topLevelItemCount(); ++i)
        texts << topLevelItem(i)->text(0);
    return texts;
}

void THVTreeView::RefreshFavourites() {
    const QString section = FavouriteSection(FDisplayType);
    // The name chosen stays chosen while it is still listed.
    QTreeWidgetItem *current = currentItem();
    // The text is kept rather than the pointer, because clear() deletes every node.
    const QString chosen = current && current->isSelected() ? current->text(0) : QString();
    clear();
    // The tree lists whatever the section holds, with or without storage switched on.
    const QStringList names = RegGetKeyNames(SectionKey(section));
    for (const QString &name : names) {
        auto *node = new TFavouriteNode(name);
        node->setData(0, ImageRole, FavouriteImageIndex);
        node->setData(0, SelectedImageRole, FavouriteImageIndex);
        ApplyImage(node);
        addTopLevelItem(node);
        if (name == chosen)
            setCurrentItem(node);
    }
}

std::unique_ptr<QStringList> THVTreeView::GetFavourites(const QString &ASection) const {
    // The caller owns the list; it stays empty when nothing persists.
    auto list = std::make_unique<QStringList>();
    if (Persists())
        *list = RegGetKeyNames(SectionKey(ASection));
    return list;
}

void THVTreeView::AddFavourite(const QString &ASection, const QString &AName) {
    // An empty name or a name with a backslash does nothing at all, so the section key and other
    // favourites' keys are never touched.
    if (!SingleKeyName(AName))
        return;
    if (ASection == FavouriteSectionChart) {
        if (FavouriteChart)
            FavouriteChart->AddFavourite(AName);
    } else if (ASection == FavouriteSectionLog) {
        if (FavouriteLog)
            FavouriteLog->AddFavourite(AName);
        // The tree lists the grid's favourites by this key, whatever the grid did.
        RegWriteString(SectionKey(FavouriteSectionLog) + QStringLiteral("\\") + AName, QStringLiteral("GridLayout"),
                       AName);
    } else if (ASection == FavouriteSectionWeb) {
        if (FavouriteWeb)
            FavouriteWeb->AddFavourite(AName);
    }
}

void THVTreeView::LoadFavourite(const QString &ASection, const QString &AName) {
    if (AName == EmptyFavourite)
        return;
    if (ASection == FavouriteSectionChart) {
        if (FavouriteChart)
            FavouriteChart->LoadFavourite(AName);
    } else if (ASection == FavouriteSectionLog) {
        if (FavouriteLog)
            FavouriteLog->LoadFavourite(AName);
        // The callback fires even when there is no grid to load into.
        if (OnGridLoaded)
            OnGridLoaded(this);
    } else if (ASection == FavouriteSectionWeb) {
        if (FavouriteWeb)
            FavouriteWeb->LoadFavourite(AName);
    }
}

void THVTreeView::DeleteFavourite(const QString &ASection, const QString &AName) {
    // Deletes nothing without storage, for an unknown section, or for a name that is not a single
    // key, so RegDeleteKeyTree can reach only one favourite.
    if (!Persists() || !KnownSection(ASection) || !SingleKeyName(AName))
        return;
    RegDeleteKeyTree(SectionKey(ASection) + QStringLiteral("\\") + AName);
    if (ASection == FavouriteSectionLog && FavouriteLog)
        FavouriteLog->DeleteFavourites(AName);
}

void THVTreeView::Click() {
    QTreeWidgetItem *node = currentItem();
    // A click that leaves no selected current node opens nothing.
    if (!node || !node->isSelected())
        return;
    const QString name = node->text(0);
    switch (FDisplayType) {
    case dtWeb:
        LoadFavourite(FavouriteSectionWeb, name);
        break;
    case dtLog:
        LoadFavourite(FavouriteSectionLog, name);
        LastUsed = name;
        break;
    case dtChart:
        LoadFavourite(FavouriteSectionChart, name);
        LastUsed = name;
        break;
    case dtEntry:
        // Entry favourites are listed but opening one by a click does nothing.
        break;
    }
}
