#pragma once
// An editable list of words kept as the value names of one settings key (weather, terrain,
// the custom text lists, strength exercises). The list is read when the frame takes the
// focus and written back when the focus moves to another control of its window.

#include <QFrame>

class QLineEdit;
class QListWidget;
class QPushButton;

class TframeItems : public QFrame {
    Q_OBJECT
public:
    explicit TframeItems(QWidget *AOwner = nullptr);
    ~TframeItems() override;

    QListWidget *lbxItems = nullptr;      // sorted, several items may be selected
    QPushButton *btnAdd = nullptr;        // "&Add"
    QPushButton *btnEdit = nullptr;       // "&Edit", exactly one item selected
    QPushButton *btnRemove = nullptr;     // "&Remove", at least one item selected
    QLineEdit *edtRegistryPath = nullptr; // hidden: the key below the current user's root

    QStringList Items() const;
    // The key's value names into the list; a blank path or a missing key leaves it as it is.
    void LoadItems();
    // The list into the key: every item a value with an empty text, then the key's other
    // values removed. The key is never emptied first, so a failure midway loses nothing.
    void SaveItems();

    void btnAddClick();
    void btnEditClick();
    void btnRemoveClick();
    void UpdateButtons();

    // The frame's enter and exit: taking the focus loads, losing it saves.
    void FrameEnter();
    void FrameExit();

private:
    void FocusChanged(QWidget *AOld, QWidget *ANow);
    bool FEntered = false;
};
