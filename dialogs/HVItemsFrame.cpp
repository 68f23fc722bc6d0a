/*
 * Builds a sorted, multi-select list beside Add, Edit and Remove buttons, and ties it to the value
 * names of a settings key whose path is held in a hidden line edit. Focus changes across the whole
 * application drive loading and saving. Focus arriving inside the frame calls FrameEnter, which
 * loads once, and focus moving to another widget of the same window calls FrameExit, which saves
 * once. FEntered keeps each load paired with one save. The buttons change only the list, so
 * nothing reaches the key until the focus leaves, and the path must be set before the focus first
 * enters.
 */
#include "dialogs/HVItemsFrame.h"

#include "platform/core/HVCompat.h"
#include "platform/registry/Registry.h"
#include "platform/ui/MessageService.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TframeItems::TframeItems(QWidget *AOwner) : QFrame(AOwner) {
    setObjectName(QStringLiteral("frameItems"));
    lbxItems = new QListWidget(this);
    lbxItems->setObjectName(QStringLiteral("lbxItems"));
    // With sorting on, an added item moves to its sorted place, so Items returns the names in
    // sorted order.
    lbxItems->setSortingEnabled(true);
    lbxItems->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto makeButton = [this](const char *AName, const QString &ACaption, const QString &AHint) {
        auto *b = new QPushButton(ACaption, this);
        b->setObjectName(QString::fromLatin1(AName));
        b->setToolTip(AHint);
        return b;
    };
    btnAdd = makeButton("btnAdd", QStringLiteral("&Add"), QStringLiteral("Add a new item"));
    btnEdit = makeButton("btnEdit", QStringLiteral("&Edit"), QStringLiteral("Edit the selected item"));
    // Remove is the only button left without a tooltip.
    btnRemove = makeButton("btnRemove", QStringLiteral("&Remove"), QString());
    edtRegistryPath = new QLineEdit(this);
    edtRegistryPath->setObjectName(QStringLiteral("edtRegistryPath"));
    // Never shown; it only stores the key path that LoadItems and SaveItems read.
    edtRegistryPath->hide();

    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {btnAdd, btnEdit, btnRemove})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(lbxItems, 1);
    layout->addLayout(buttons);

    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(btnEdit, &QPushButton::clicked, this, [this] { btnEditClick(); });
    connect(btnRemove, &QPushButton::clicked, this, [this] { btnRemoveClick(); });
    connect(lbxItems, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(lbxItems, &QListWidget::itemDoubleClicked, this, [this] { btnEditClick(); });
    // Watching the application's focus, rather than this frame's own focus events, catches focus
    // landing on any child such as the list or a button.
    connect(qApp, &QApplication::focusChanged, this, &TframeItems::FocusChanged);
    // The list starts empty with nothing selected, so Edit and Remove start disabled.
    UpdateButtons();
}

TframeItems::~TframeItems() = default;

QStringList TframeItems::Items() const {
    QStringList items;
    for (int i = 0; i < lbxItems->count(); ++i)
        items << lbxItems->item(i)->text();
    return items;
}

void TframeItems::FocusChanged(QWidget *AOld, QWidget *ANow) {
    Q_UNUSED(AOld);
    // Focus leaving the application entirely gives no widget, which counts as neither entering nor
    // leaving.
    if (!ANow)
        return;
    // Focus on the frame or any of its children counts as entering; moves between children are
    // absorbed by FEntered.
    if (ANow == this || isAncestorOf(ANow)) {
        FrameEnter();
    } else if (ANow->window() == window()) {
        // Focus in another window (a prompt of this frame, another program) is no exit.
        FrameExit();
    }
}

void TframeItems::FrameEnter() {
    if (FEntered)
        return;
    FEntered = true;
    LoadItems();
}

void TframeItems::FrameExit() {
    if (!FEntered)
        return;
    FEntered = false;
    // FEntered is cleared before SaveItems runs, so an exception from the save does not leave the
    // frame marked as entered.
    SaveItems();
}

void TframeItems::LoadItems() {
    const QString path = edtRegistryPath->text();
    if (path.trimmed().isEmpty())
        return;
    hv::Registry reg;
    if (!reg.OpenKeyReadOnly(path))
        return;
    const QStringList names = reg.GetValueNames();
    // The list is cleared only after the key opened, so an unreadable key keeps the current items.
    lbxItems->clear();
    lbxItems->addItems(names);
    UpdateButtons();
}

void TframeItems::SaveItems() {
    const QString path = edtRegistryPath->text();
    if (path.trimmed().isEmpty())
        return;
    hv::Registry reg;
    // Unlike LoadItems, which returns quietly, a key that cannot be opened here raises
    // ERegistryException.
    if (!reg.OpenKey(path, true))
        throw hv::ERegistryException(QStringLiteral("Failed to open key ") + path);
    const QStringList items = Items();
    for (const QString &item : items)
        reg.WriteString(item, QString());
    // Names are compared without regard to case, so a stored value that differs from an item only
    // in case is kept.
    for (const QString &name : reg.GetValueNames())
        if (!items.contains(name, Qt::CaseInsensitive))
            reg.DeleteValue(name);
}

void TframeItems::btnAddClick() {
    // The answer is trimmed, so a blank or whitespace-only answer adds nothing; an item equal to
    // an existing one is added again, and SaveItems writes both to one value name.
    const QString item = Trim(InputBox(QStringLiteral("Add"), QStringLiteral("Type in new item"), QString()));
    if (!item.isEmpty())
        lbxItems->addItem(item);
    UpdateButtons();
}

void TframeItems::btnEditClick() {
    const QList<QListWidgetItem *> selected = lbxItems->selectedItems();
    // Needs exactly one selected item, the same rule UpdateButtons uses for the button; a
    // double-click also arrives here.
    if (selected.size() != 1)
        return;
    const QString item = Trim(InputBox(QStringLiteral("Edit"), QStringLiteral("Change item"), selected.first()->text()));
    if (!item.isEmpty())
        selected.first()->setText(item);
    lbxItems->sortItems();
}

void TframeItems::btnRemoveClick() {
    if (lbxItems->selectedItems().isEmpty())
        return;
    if (MessageDlg(QStringLiteral("Remove item(s) now?"), mtConfirmation, mbYes | mbNo) != mrYes)
        return;
    // Deleting a QListWidgetItem takes it out of its list widget, so this removes every selected
    // item.
    qDeleteAll(lbxItems->selectedItems());
    UpdateButtons();
}

void TframeItems::UpdateButtons() {
    // Counts the selection again on each change: Edit needs exactly one item, Remove at least one.
    const qsizetype selected = lbxItems->selectedItems().size();
    btnEdit->setEnabled(selected == 1);
    btnRemove->setEnabled(selected >= 1);
}
