/*
 * Provides four combo box controls that keep their state in the user's registry settings through
 * THVPersistent: Loaded restores the state, and Store or destruction writes it through WMDestroy.
 * THVComboBox refills its list from RegistryPath\Items or from a lookup data set each time the
 * list opens. It remembers typed texts when focus leaves, and hands a chosen add item to OnAdd.
 * THVComboBox2 and THVImageComboBox only restore and save a selected index. THVCheckCombo shows
 * check items whose checked captions appear, joined by commas, in a read-only edit line and are
 * saved as one string. The helpers below do the data-set walk and item replacement that the text
 * lists share.
 */
#include "foundation/HVComboBox.h"
#include "foundation/HVUtilities.h"
#include "platform/dataset/DataSet.h"
#include "platform/registry/Registry.h"
#include <QAbstractItemView>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QTimer>

namespace {

// Registry steps whose errors the control ignores: it keeps the value it had.
template <class F> void IgnoreRegistryErrors(F AStep) {
    // Only errors derived from std::exception are swallowed; any other thrown type still leaves
    // the step.
    try {
        AStep();
    } catch (const std::exception &) {
    }
}

// The field's texts of every record in the data set's order; the cursor, and the
// controls' state, are restored afterwards whatever happens.
QStringList DataSetTexts(hv::DataSet *ADataSet, const QString &AField, bool ASkipBlank) {
    QStringList texts;
    // A missing or inactive data set or a blank field name gives an empty list rather than an
    // error.
    if (!ADataSet || AField.isEmpty() || !ADataSet->Active())
        return texts;
    hv::Field *field = ADataSet->FindField(AField);
    if (!field)
        return texts;
    // Bound controls must not follow the cursor during the walk; every path below pairs this with
    // EnableControls so the two calls stay balanced.
    ADataSet->DisableControls();
    // Taken before First moves the cursor, so the user's row can be found again afterwards.
    const hv::Bookmark mark = ADataSet->GetBookmark();
    try {
        ADataSet->First();
        while (!ADataSet->Eof()) {
            const QString text = field->AsString();
            // With ASkipBlank, texts of spaces only are dropped, but a kept text is added
            // untrimmed: " Run " stays " Run ".
            if (!ASkipBlank || !Trim(text).isEmpty())
                texts << text;
            ADataSet->Next();
        }
    } catch (...) {
        // A negative bookmark is not used; the cursor then stays where the walk left it.
        if (mark >= 0 && ADataSet->BookmarkValid(mark))
            ADataSet->GotoBookmark(mark);
        ADataSet->EnableControls();
        // The cursor and controls are restored first, then the error goes on to the caller.
        throw;
    }
    if (mark >= 0 && ADataSet->BookmarkValid(mark))
        ADataSet->GotoBookmark(mark);
    ADataSet->EnableControls();
    return texts;
}

// Index of a text in the items, compared without regard to case; -1 when absent.
int IndexOfText(const QComboBox *ACombo, const QString &AText) {
    // Qt::MatchFixedString without Qt::MatchCaseSensitive matches whole texts ignoring case, so
    // "run" finds "Run".
    return ACombo->findText(AText, Qt::MatchFixedString);
}

// Replaces a combo box's items; the edit text of an editable box stays and nothing
// is selected, as with a list that is rebuilt.
void SetItems(QComboBox *ACombo, const QStringList &AItems) {
    // The typed text is read before clear(), which would otherwise take it away with the items.
    const QString text = ACombo->isEditable() ? ACombo->currentText() : QString();
    // Signals stay blocked until the end of the function, so no index or text change reaches
    // listeners while the list is half built.
    const QSignalBlocker block(ACombo);
    ACombo->clear();
    ACombo->addItems(AItems);
    ACombo->setCurrentIndex(-1);
    if (ACombo->isEditable())
        ACombo->setEditText(text);
}

void SetIndexIfValid(QComboBox *ACombo, int AIndex) {
    // -1 is accepted and clears the selection; an index past the list, such as a remembered 7 with
    // three items, is ignored and the current selection stays.
    if (AIndex >= -1 && AIndex < ACombo->count())
        ACombo->setCurrentIndex(AIndex);
}

} // namespace

// ---- THVComboBox ------------------------------------------------------------------

THVComboBox::THVComboBox(QWidget *AParent) : QComboBox(AParent) {
    // NoInsert keeps Enter from adding typed text as an item; Exit instead writes it to the
    // registry, and it returns with the next refill.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
}

// The remembered index is written as the control goes away.
THVComboBox::~THVComboBox() { WMDestroy(); }

void THVComboBox::SetText(const QString &AText) {
    // An editable box takes any text, matching or not; a list-only box selects the matching item
    // ignoring case, or nothing when none matches.
    if (isEditable())
        setEditText(AText);
    else
        setCurrentIndex(IndexOfText(this, AText));
}

void THVComboBox::Loaded() {
    // A lookup box is not filled here: its items come from the data set when the list opens.
    if (!Lookup)
        LoadRegistryItems();
    // The All text is shown first; a remembered index read below replaces it.
    if (InsertAll)
        SetText(AllText);
    if (!Persists())
        return;
    IgnoreRegistryErrors([&] {
        hv::Registry reg;
        // The index is applied only when both the key and the value exist, and only when it fits
        // the current list.
        if (reg.OpenKeyReadOnly(FRegistryPath + "\\Default") && reg.ValueExists("ValueIndex"))
            SetIndexIfValid(this, reg.ReadInteger("ValueIndex"));
    });
}

void THVComboBox::LoadRegistryItems() {
    // With DontLoadItems the list is left as it stands, without the All or add items either.
    if (DontLoadItems)
        return;
    if (Persists()) {
        IgnoreRegistryErrors([&] {
            hv::Registry reg;
            // The registry's value names become the items; when the key cannot be opened, the
            // current items stay.
            if (reg.OpenKeyReadOnly(FRegistryPath + "\\Items"))
                SetItems(this, reg.GetValueNames());
        });
    }
    // Both inserts go to position 0, so when both are added in this call the add item ends first
    // and All second: [A, B] becomes [All, A, B], then [Add, All, A, B].
    if (InsertAll && IndexOfText(this, AllText) < 0)
        insertItem(0, AllText);
    if (AddOn && IndexOfText(this, AddOnText) < 0)
        insertItem(0, AddOnText);
}

void THVComboBox::LoadLookupItems() {
    QStringList items;
    // The add text leads the data set's texts, and blank texts from the data set are skipped.
    if (AddOn)
        items << AddOnText;
    items << DataSetTexts(LookupDataSet, LookupField, true);
    SetItems(this, items);
    // All is added only when no item already matches it, ignoring case.
    if (InsertAll && IndexOfText(this, AllText) < 0)
        insertItem(0, AllText);
}

void THVComboBox::DropDown() {
    // The list is rebuilt at every opening, so rows or registry values added since show up.
    if (Lookup)
        LoadLookupItems();
    else
        LoadRegistryItems();
}

void THVComboBox::showPopup() {
    // Items are refilled before the base class opens the list, so the popup is sized for the new
    // items.
    DropDown();
    QComboBox::showPopup();
    // Read back from the view rather than assumed, so hidePopup reacts only to a list that really
    // appeared.
    FListShown = view()->isVisible();
}

void THVComboBox::hidePopup() {
    // Only a list the user opened closes up: Qt also calls this when the box is hidden with
    // its page or window, and when no list was open at all.
    const bool closedUp = FListShown && !FHiding;
    // Cleared before the base call, so a nested call to hidePopup sees no open list.
    FListShown = false;
    QComboBox::hidePopup();
    // The chosen item is taken after the list has gone.
    if (closedUp)
        QTimer::singleShot(0, this, &THVComboBox::CloseUp);
}

void THVComboBox::hideEvent(QHideEvent *AEvent) {
    // Set only while the base handler runs, so a hidePopup that Qt calls from inside it sees that
    // the box itself is going and schedules no CloseUp.
    FHiding = true;
    QComboBox::hideEvent(AEvent);
    FHiding = false;
}

// Without AddOn, an empty selection takes the first item when there is one; with AddOn, ending on
// item 0 calls OnAdd when it is assigned.
void THVComboBox::CloseUp() {
    if (!AddOn) {
        if (currentIndex() < 0 && count() > 0)
            setCurrentIndex(0);
    } else if (currentIndex() == 0 && OnAdd) {
        OnAdd(this);
    }
}

void THVComboBox::focusOutEvent(QFocusEvent *AEvent) {
    QComboBox::focusOutEvent(AEvent);
    // Focus that moves into the drop-down list is not leaving the control, so Exit runs only for
    // other reasons.
    if (AEvent->reason() != Qt::PopupFocusReason)
        Exit();
}

void THVComboBox::Exit() {
    if (DontLoadItems || !Persists())
        return;
    const QString text = currentText();
    // Blank text and the All text, compared after trimming and with case, are not stored: " (All)
    // " is skipped, "(all)" is stored.
    if (text.isEmpty() || Trim(text) == AllText)
        return;
    IgnoreRegistryErrors([&] {
        hv::Registry reg;
        // The key is created when missing; the text is stored as a value name with empty data,
        // which LoadRegistryItems reads back as an item. A name already present is not rewritten.
        if (reg.OpenKey(FRegistryPath + "\\Items", true) && !reg.ValueExists(text))
            reg.WriteString(text, QString());
    });
}

void THVComboBox::WMDestroy() {
    if (!Persists())
        return;
    IgnoreRegistryErrors([&] {
        hv::Registry reg;
        // The key is created even when neither condition below writes anything.
        if (!reg.OpenKey(FRegistryPath + "\\Default", true))
            return;
        // Assigned is tested first, so an unset check box counts as unchecked.
        if (FDefaultCheck.Assigned() && FDefaultCheck.Checked())
            reg.WriteInteger("ValueIndex", currentIndex());
        // RestoreLastUsed writes the index whatever the check box shows; -1 is written when
        // nothing is selected, and SetIndexIfValid accepts it later.
        if (RestoreLastUsed)
            reg.WriteInteger("ValueIndex", currentIndex());
    });
}

// ---- THVComboBox2 -------------------------------------------------------------------

THVComboBox2::THVComboBox2(QWidget *AParent) : QComboBox(AParent) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
}

THVComboBox2::~THVComboBox2() { WMDestroy(); }

void THVComboBox2::Loaded() {
    // The All text is shown first; the remembered index read below replaces it.
    if (InsertAll) {
        if (isEditable())
            setEditText(AllText);
        else
            setCurrentIndex(IndexOfText(this, AllText));
    }
    if (!Persists())
        return;
    IgnoreRegistryErrors([&] {
        hv::Registry reg;
        // A missing value reads as 0, selecting the first item when there is one; with an empty
        // list, SetIndexIfValid rejects it.
        if (reg.OpenKeyReadOnly(FRegistryPath + "\\Default"))
            SetIndexIfValid(this, reg.ReadIntegerOr("ValueIndex", 0));
    });
}

void THVComboBox2::LoadLookupItems() {
    // Only a selected item's text is kept; typed text that matches no item is not carried over.
    const QString kept = currentIndex() >= 0 ? currentText() : QString();
    SetItems(this, DataSetTexts(LookupDataSet, LookupField, true));
    if (InsertAll && IndexOfText(this, AllText) < 0)
        insertItem(0, AllText);
    if (!kept.isEmpty())
        setCurrentIndex(IndexOfText(this, kept));
}

void THVComboBox2::WMDestroy() {
    if (!Persists())
        return;
    IgnoreRegistryErrors([&] {
        hv::Registry reg;
        // The key is created even when RestoreLastUsed is off and nothing is written.
        if (reg.OpenKey(FRegistryPath + "\\Default", true) && RestoreLastUsed)
            reg.WriteInteger("ValueIndex", currentIndex());
    });
}

// ---- THVImageComboBox -------------------------------------------------------------------

THVImageComboBox::THVImageComboBox(QWidget *AParent) : QComboBox(AParent) {}

THVImageComboBox::~THVImageComboBox() {
    // An error cannot leave a destructor; WMDestroy called by the owner reports it.
    IgnoreRegistryErrors([&] { WMDestroy(); });
}

void THVImageComboBox::Loaded() {
    if (!Persists())
        return;
    // No IgnoreRegistryErrors here: a registry error goes on to the caller of Loaded.
    hv::Registry reg;
    // The index lives directly under RegistryPath, not under a Default subkey.
    if (reg.OpenKeyReadOnly(FRegistryPath))
        SetIndexIfValid(this, reg.ReadIntegerOr("ItemIndex", 0));
}

void THVImageComboBox::WMDestroy() {
    if (!Persists())
        return;
    hv::Registry reg;
    if (reg.OpenKey(FRegistryPath, true))
        reg.WriteInteger("ItemIndex", currentIndex());
}

// ---- THVCheckCombo -------------------------------------------------------------------------

THVCheckCombo::THVCheckCombo(QWidget *AParent) : QComboBox(AParent) {
    setEditable(true);
    // The edit line only displays the checked captions; typing is not possible.
    lineEdit()->setReadOnly(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Clicks in the list are caught on the view's viewport, where the mouse events arrive.
    view()->viewport()->installEventFilter(this);
    // Every change of a check state changes model data, so the shown text follows any SetChecked.
    connect(model(), &QAbstractItemModel::dataChanged, this, [this] { ShowValue(); });
    // Selecting a row lets the combo put that row's text into the edit line; ShowValue puts the
    // checked captions back.
    connect(this, &QComboBox::currentIndexChanged, this, [this] { ShowValue(); });
}

THVCheckCombo::~THVCheckCombo() {
    // Items never filled hold no states: writing them would wipe the remembered ones.
    // An error cannot leave a destructor; SaveStates called by the owner reports it.
    IgnoreRegistryErrors([&] { THVCheckCombo::Store(); });
}

void THVCheckCombo::Store() {
    // FItemsLoaded is set only by LoadLookupItems.
    if (FItemsLoaded)
        SaveStates();
}

void THVCheckCombo::AddItem(const QString &ACaption) {
    addItem(ACaption);
    auto *m = qobject_cast<QStandardItemModel *>(model());
    // count() - 1 is the row just added; with a model other than QStandardItemModel the item stays
    // a plain one.
    if (QStandardItem *item = m ? m->item(count() - 1) : nullptr) {
        // Enabled and checkable but not selectable, so a click checks the item rather than
        // choosing it; every new item starts unchecked.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setData(Qt::Unchecked, Qt::CheckStateRole);
    }
}

void THVCheckCombo::ClearItems() {
    clear();
    ShowValue();
}

bool THVCheckCombo::Checked(int AIndex) const {
    // An item with no check data, or an index out of range, reads as 0 and so counts as unchecked.
    return itemData(AIndex, Qt::CheckStateRole).toInt() == Qt::Checked;
}

void THVCheckCombo::SetChecked(int AIndex, bool AChecked) {
    // Out-of-range indexes are ignored.
    if (AIndex >= 0 && AIndex < count())
        setItemData(AIndex, AChecked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
}

QStringList THVCheckCombo::CheckedCaptions() const {
    QStringList captions;
    for (int i = 0; i < count(); ++i)
        if (Checked(i))
            captions << itemText(i);
    return captions;
}

// Checked "Run" and "Swim" give "Run,Swim"; no checked item gives an empty string.
QString THVCheckCombo::EditValue() const { return CheckedCaptions().join(','); }

void THVCheckCombo::SetEditValue(const QString &AValue) {
    // A caption counts as checked when it stands between two delimiters, so captions
    // that hold a comma themselves come back too.
    const QString value = "," + AValue + ",";
    for (int i = 0; i < count(); ++i)
        SetChecked(i, !AValue.isEmpty() && value.contains("," + itemText(i) + ","));
    // The text is refreshed even when no check state changed and so no data change was signalled.
    ShowValue();
}

void THVCheckCombo::ShowValue() {
    // A non-editable box has no line edit; the comparison avoids setting the same text again.
    if (lineEdit() && lineEdit()->text() != EditValue())
        lineEdit()->setText(EditValue());
}

void THVCheckCombo::LoadLookupItems() {
    // Marked before filling: from here on Store writes the states.
    FItemsLoaded = true;
    // Emptying the list also clears the shown text.
    ClearItems();
    if (Lookup) {
        // Blank texts are kept here, so every record gives an item.
        for (const QString &caption : DataSetTexts(LookupDataSet, LookupFieldName, false))
            AddItem(caption);
    } else {
        hv::Registry reg;
        // The items are the value names of the Items subkey.
        if (reg.OpenKeyReadOnly(FRegistryPath + "\\Items\\"))
            for (const QString &name : reg.GetValueNames())
                AddItem(name);
    }
    // States are restored after the items exist, since SetEditValue can only check items that are
    // present; a remembered caption with no item stays unchecked and is gone from the next save.
    LoadStates();
}

void THVCheckCombo::LoadStates() {
    // A path of spaces only counts as no path.
    if (FStoreInRegistry && !Trim(FRegistryPath).isEmpty())
        SetEditValue(hv::ReadStateString(FRegistryPath, "States", QString()));
}

void THVCheckCombo::SaveStates() {
    if (FStoreInRegistry && !Trim(FRegistryPath).isEmpty())
        RegWriteString(FRegistryPath, "States", EditValue());
}

bool THVCheckCombo::eventFilter(QObject *AWatched, QEvent *AEvent) {
    // A click in the list toggles the item and keeps the list open.
    if (AWatched == view()->viewport() && AEvent->type() == QEvent::MouseButtonRelease) {
        const QModelIndex index = view()->indexAt(static_cast<QMouseEvent *>(AEvent)->position().toPoint());
        if (index.isValid())
            SetChecked(index.row(), !Checked(index.row()));
        return true;
    }
    return QComboBox::eventFilter(AWatched, AEvent);
}
