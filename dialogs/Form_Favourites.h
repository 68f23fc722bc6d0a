#pragma once
// The small dialog that names a new favourite or picks the favourite to delete, and the two
// procedures the main window and the exercise editor call it through. Favourites are the
// subkeys of \Software\Halvoran\RV3\Favourites\<section>; the main window's log favourites
// tree stores and deletes them.

#include "foundation/HVDialogForm.h"

#include <memory>

class QComboBox;
class QGridLayout;
class QLabel;
class THVTreeView;

enum TFavouritesType { ftAdd, ftDelete };

// The section a favourite of a kind is added to: 0 "Exercise", 1 "Log", 2 "Chart",
// 3 "Web"; "" for any other kind.
QString GetFavouriteSection(int AType);

class TfrmFavourites : public TfrmHVDialog {
    Q_OBJECT
public:
    explicit TfrmFavourites(TFavouritesType AType);
    ~TfrmFavourites() override;

    TFavouritesType FType;
    QLabel *imgFavourite = nullptr;
    QLabel *lblText = nullptr;       // the message
    QLabel *lblSection = nullptr;    // "Create in" / "Delete from"
    QComboBox *cbxSection = nullptr; // "Entry", "Log", "Chart", "Web"
    QLabel *lblName = nullptr;       // "Name"
    QComboBox *cbxName = nullptr;

    QString SectionText() const;
    QString NameText() const;

    // OK is enabled exactly when both the name and the section are given.
    void UpdateOK();
    // In the delete use, a new section lists its favourites.
    void cbxSectionChange();
    // Custom views: no picture, the caption "Custom Views", the message at the left margin.
    void ShowAsCustomViews(const QString &AMessage);
    // Hides the section row and shortens the dialog by its height and 10 pixels.
    void HideSection();
    // Adding refuses a name that would reach other keys; the dialog stays open.
    void btnOKClick() override;

    // The main window's log favourites tree, or one over the same settings while the log
    // page is not there.
    THVTreeView *LogTree() const { return FLogTree; }

    // Always centred over the main window (over the screen without one); never stored.
    void RestorePlacement() override;
    void SavePlacement() override {}
    static QPoint CentredPosition(const QRect &AMainWindow, const QSize &ADialog);
    int ShowModal() override;

protected:
    void FormShow() override;
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;
    void keyPressEvent(QKeyEvent *AEvent) override;

private:
    bool EnterPressed();
    QGridLayout *FGrid = nullptr;
    THVTreeView *FLogTree = nullptr;
    std::unique_ptr<THVTreeView> FOwnTree;
};

// Asks the name of a new favourite of kind AType (see GetFavouriteSection). On OK, a log or
// chart view is stored through the log favourites tree, AName is the name and every view
// of the favourites is refreshed; on Cancel AName is "". An exercise favourite (0) is
// stored by the caller under AName; a web page (3) is not stored.
void AddToFavourites(int AType, QString &AName);
// Lets the user pick a favourite of section AType (0 "Entry", 1 "Log", 2 "Chart", 3 "Web")
// and deletes it with everything stored under it.
void DeleteFromFavourites(int AType);
