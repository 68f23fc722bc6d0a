/*
 * Edits the remembered lists one tab at a time. Showing the form loads the current tab's list from
 * its registry key into the list box. Switching tabs first stores the list box into the key of the
 * tab it was filled from, then loads the new tab's list, and Close or Escape stores the list
 * shown. FListTab holds which tab the list box was filled from, so a store goes to that tab's key
 * even after the tab bar has moved on. Add, Edit and Remove change only the list box; nothing
 * reaches the registry until the next store.
 */
#include "foundation/HVSettingsForm.h"

#include "foundation/HVModalRunner.h"
#include "foundation/HVPageControl.h"
#include "foundation/HVUtilities.h"
#include "platform/registry/Registry.h"

#include <QAction>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The remembered free-text lists of the exercise editor and the options.
const char *const kLists[] = {"Weather", "Terrain", "CustomText1", "CustomText3", "CustomText5", "Exercises"};
} // namespace

// Fills the two %s places in order: the list "Weather" gives
// \Software\Halvoran\RV3\Settings\Weather\Items\.
QString TfrmHVSettings::ItemsKey(const QString &AList) {
    return Format(QStringLiteral("\\Software\\Halvoran\\%s\\Settings\\%s\\Items\\"), {QStringLiteral("RV3"), AList});
}

TfrmHVSettings::TfrmHVSettings(QWidget *AOwner) : TfrmHVDialog(AOwner, QStringLiteral("frmHVSettings")) {
    setWindowTitle(QStringLiteral("Settings"));
    resize(360, 304);
    QWidget *client = ClientArea();

    tabSettings = new THVTabControl(client);
    tabSettings->setObjectName(QStringLiteral("tabSettings"));
    tabSettings->SetRegistryPath(QStringLiteral("\\Software\\Halvoran\\Stride\\Settings\\Tab"));
    tabSettings->SetStoreInRegistry(true);
    for (const char *name : kLists)
        tabSettings->addTab(QString::fromLatin1(name));
    lbxSettings = new QListWidget(client);
    lbxSettings->setObjectName(QStringLiteral("lbxSettings"));
    lbxSettings->setSelectionMode(QAbstractItemView::ExtendedSelection);

    auto makeAction = [this](const char *AName, const QString &ACaption) {
        auto *a = new QAction(ACaption, this);
        a->setObjectName(QString::fromLatin1(AName));
        return a;
    };
    actOK = makeAction("actOK", QStringLiteral("OK"));
    actCancel = makeAction("actCancel", QStringLiteral("Cancel"));
    actApply = makeAction("actApply", QStringLiteral("&Apply"));
    actAdd = makeAction("actAdd", QStringLiteral("A&dd"));
    actEdit = makeAction("actEdit", QStringLiteral("&Edit"));
    actRemove = makeAction("actRemove", QStringLiteral("&Remove"));
    auto makeButton = [client](const char *AName, QAction *AAction) {
        auto *b = new QPushButton(AAction->text(), client);
        b->setObjectName(QString::fromLatin1(AName));
        QObject::connect(b, &QPushButton::clicked, AAction, &QAction::trigger);
        // The button follows its action's enabled state, so actListUpdate only has to set the
        // actions.
        QObject::connect(AAction, &QAction::changed, b, [b, AAction] { b->setEnabled(AAction->isEnabled()); });
        return b;
    };
    btnAdd = makeButton("btnAdd", actAdd);
    btnEdit = makeButton("btnEdit", actEdit);
    btnRemove = makeButton("btnRemove", actRemove);
    connect(actAdd, &QAction::triggered, this, &TfrmHVSettings::actAddExecute);
    connect(actEdit, &QAction::triggered, this, &TfrmHVSettings::actEditExecute);
    connect(actRemove, &QAction::triggered, this, &TfrmHVSettings::actRemoveExecute);

    auto *layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tabSettings);
    auto *row = new QHBoxLayout;
    row->addWidget(lbxSettings, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnEdit);
    buttons->addWidget(btnRemove);
    buttons->addStretch(1);
    row->addLayout(buttons);
    layout->addLayout(row, 1);

    // Cancel and Apply are hidden and disabled and OK reads Close, so each way out of the form
    // through its buttons stores the list shown.
    btnOK->setText(QStringLiteral("Close"));
    for (QPushButton *b : {btnCancel, btnApply}) {
        b->hide();
        b->setEnabled(false);
    }
    // currentChanged comes after the index has moved, so the store goes by FListTab, which is
    // still the tab being left until LoadList sets it to the new one.
    connect(tabSettings, &QTabBar::currentChanged, this, [this] {
        tabSettingsChanging();
        tabSettingsChange();
    });
    connect(lbxSettings, &QListWidget::itemSelectionChanged, this, &TfrmHVSettings::actListUpdate);
    actListUpdate();
}

int TfrmHVSettings::ShowModal() {
    return RunModal(this, [this] { return TfrmHVDialog::ShowModal(); });
}

void TfrmHVSettings::FormShow() {
    TfrmHVDialog::FormShow();
    LoadList();
}

void TfrmHVSettings::reject() { ClickButton(btnOK); }

void TfrmHVSettings::tabSettingsChanging() {
    // The list box still shows the list of the tab being left.
    if (FListTab >= 0)
        StoreList();
}

// Before the first LoadList FListTab is -1, so a tab change then loads nothing; FormShow does the
// first load.
void TfrmHVSettings::tabSettingsChange() {
    if (FListTab >= 0)
        LoadList();
}

void TfrmHVSettings::actOKExecute() { StoreList(); }

void TfrmHVSettings::LoadList() {
    const int tab = tabSettings->currentIndex();
    if (tab < 0)
        return;
    // The box is cleared and FListTab set before the read, so an unreadable key leaves an empty
    // list that belongs to this tab.
    lbxSettings->clear();
    FListTab = tab;
    try {
        hv::Registry reg;
        // Each item is a value name of the key; a key that does not open gives an empty list.
        if (reg.OpenKeyReadOnly(ItemsKey(tabSettings->tabText(tab))))
            lbxSettings->addItems(reg.GetValueNames());
    } catch (const std::exception &) {
        // A list that cannot be read shows empty.
    }
    actListUpdate();
}

void TfrmHVSettings::StoreList() {
    const int tab = FListTab >= 0 ? FListTab : tabSettings->currentIndex();
    if (tab < 0)
        return;
    const QString key = ItemsKey(tabSettings->tabText(tab));
    try {
        hv::Registry reg;
        // The key is deleted and made anew so that items removed from the box leave the registry
        // too. Items are value names, so equal items become one value: Weather holding Rain, Sun,
        // Rain is stored as Rain and Sun, each with an empty string, and loads back as two items.
        reg.DeleteKey(key);
        if (!reg.OpenKey(key, true))
            return;
        for (int i = 0; i < lbxSettings->count(); ++i) {
            try {
                reg.WriteString(lbxSettings->item(i)->text(), QString());
            } catch (const std::exception &) {
                // A value that cannot be written is left out.
            }
        }
    } catch (const std::exception &) {
    }
}

void TfrmHVSettings::actAddExecute() {
    const int tab = tabSettings->currentIndex();
    if (tab < 0)
        return;
    const QString list = tabSettings->tabText(tab);
    const QString answer = InputBox(QStringLiteral("Adding"), Format(QStringLiteral("Please enter a new %s"), {list}), QString());
    // An empty answer adds nothing, so no empty item enters the list.
    if (!answer.isEmpty())
        lbxSettings->addItem(answer);
}

void TfrmHVSettings::actEditExecute() {
    const int tab = tabSettings->currentIndex();
    QListWidgetItem *item = lbxSettings->currentItem();
    if (tab < 0 || !item)
        return;
    const QString list = tabSettings->tabText(tab);
    const QString answer = InputBox(QStringLiteral("Editing"), Format(QStringLiteral("Please edit the %s"), {list}), item->text());
    if (!answer.isEmpty())
        item->setText(answer);
}

// Deleting a QListWidgetItem takes it out of its list widget.
void TfrmHVSettings::actRemoveExecute() { qDeleteAll(lbxSettings->selectedItems()); }

void TfrmHVSettings::actListUpdate() {
    // Edit changes the current item, so it needs exactly one selected; Remove takes every selected
    // item.
    const int selected = int(lbxSettings->selectedItems().size());
    actEdit->setEnabled(selected == 1);
    actRemove->setEnabled(selected >= 1);
}
