#pragma once
// The favourites tree: lists the saved favourites of one section (exercise templates,
// exercise-grid views, diary-chart views or web addresses), adds and deletes them and
// opens one when it is clicked. What a favourite holds is stored and restored by the
// component that owns it (the grid, the chart or the browser); the tree only knows the
// names, which are the subkeys of RegistryPath + "\" + section.

#include "foundation/HVPersistent.h"

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTreeWidget>
#include <functional>
#include <memory>

class THVGraph;
class THVGrid;
class THVWebBrowser;

enum TDisplayType { dtEntry, dtLog, dtChart, dtWeb };

// The section names, also the section arguments of the operations below.
extern const QString FavouriteSectionEntry;  // "Entry"
extern const QString FavouriteSectionLog;    // "Log"
extern const QString FavouriteSectionChart;  // "Chart"
extern const QString FavouriteSectionWeb;    // "Web"
// The section listed for a display type.
QString FavouriteSection(TDisplayType AType);

class THVTreeView : public QTreeWidget, public THVPersistent {
    Q_OBJECT
public:
    explicit THVTreeView(QWidget *AOwner = nullptr);
    ~THVTreeView() override;

    // Lists the section once the owner has set the tree up.
    void Loaded() override;

    TDisplayType DisplayType() const { return FDisplayType; }
    void SetDisplayType(TDisplayType AValue);  // lists the new section

    // The components that store and restore a favourite's content: references only.
    QPointer<THVGraph> FavouriteChart;
    QPointer<THVGrid> FavouriteLog;
    QPointer<THVWebBrowser> FavouriteWeb;

    // Fired after a grid favourite has been opened (with or without a grid).
    std::function<void(QObject *Sender)> OnGridLoaded;
    // The last Log or Chart favourite opened by a click.
    QString LastUsed;

    // The tree's image list; every node shows FavouriteImageIndex of it.
    QList<QIcon> Images() const { return FImages; }
    void SetImages(const QList<QIcon> &AImages);
    static constexpr int FavouriteImageIndex = 122;
    static int ImageIndex(const QTreeWidgetItem *ANode);
    static int SelectedIndex(const QTreeWidgetItem *ANode);

    // Clears the tree and adds one node per favourite of the section of DisplayType; the
    // name chosen before stays chosen when it is still there.
    void RefreshFavourites();
    // The favourite names of ASection; empty without storage or without the section.
    std::unique_ptr<QStringList> GetFavourites(const QString &ASection) const;
    // Stores the owning component's current content as favourite AName (the tree is not
    // refreshed: the caller does that).
    void AddFavourite(const QString &ASection, const QString &AName);
    // Applies favourite AName to its owning component; "(empty)" opens nothing.
    void LoadFavourite(const QString &ASection, const QString &AName);
    // Removes favourite AName with everything stored under it.
    void DeleteFavourite(const QString &ASection, const QString &AName);

    // The click handler: opens the selected node's favourite.
    void Click();

    // The names of the nodes, top to bottom.
    QStringList NodeTexts() const;

    static const QString EmptyFavourite;  // "(empty)"

private:
    QString SectionKey(const QString &ASection) const;
    void ApplyImage(QTreeWidgetItem *ANode) const;

    TDisplayType FDisplayType = dtEntry;
    QList<QIcon> FImages;
};
