/*
 * Builds a row of tool buttons, one for each TNavigatorButton index, from the kButtons table, and
 * acts through the view's dataset when they are pressed. Every press, whether a mouse click, a
 * ClickButton call or a key caught by eventFilter on the view's tree widget, goes through
 * ClickButton. ClickButton first offers it to OnButtonClick and runs defaultAction only if the
 * handler left ADone false. The saved bookmark lives in m_bookmark between the save and go-to
 * buttons.
 */
#include "platform/grid/GridNavigator.h"

#include "platform/dataset/DataSet.h"
#include "platform/grid/GridView.h"
#include "platform/ui/MessageService.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>

namespace hv {

namespace {

// glyph is read as UTF-8 and hint as Latin-1; shown is only the starting visibility.
struct TButtonLook {
    const char *glyph;
    const char *hint;
    bool shown;
};

// What each button shows until the owner changes it; the usual record buttons show.
const TButtonLook kButtons[nbButtonCount] = {
    {"|\u25C0", "First", true},       {"\u25C0\u25C0", "Prior Page", false}, {"\u25C0", "Prior", true},
    {"\u25B6", "Next", true},         {"\u25B6\u25B6", "Next Page", false},  {"\u25B6|", "Last", true},
    {"+", "Insert", true},            {"+|", "Append", false},               {"\u2212", "Delete", true},
    {"\u270E", "Edit", true},         {"\u2714", "Post", true},              {"\u2716", "Cancel", true},
    {"\u21BB", "Refresh", false},     {"\u2691", "Save Bookmark", false},    {"\u21AA", "Goto Bookmark", false},
    {"\u2A53", "Filter", false}};

// Rows moved by the page buttons: prior page calls MoveBy(-10) and next page calls MoveBy(10).
constexpr int kPage = 10;

} // namespace

// m_view is a QPointer, so once the view is destroyed the later checks see null and do nothing.
GridNavigator::GridNavigator(GridTableView *AView, QWidget *AParent) : QWidget(AParent), m_view(AView) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    for (int i = 0; i < nbButtonCount; ++i) {
        auto *b = new QToolButton(this);
        // Named NavigatorButton0 to NavigatorButton15 by button index.
        b->setObjectName(QStringLiteral("NavigatorButton%1").arg(i));
        b->setText(QString::fromUtf8(kButtons[i].glyph));
        b->setToolTip(QString::fromLatin1(kButtons[i].hint));
        b->setAutoRaise(true);
        // A click leaves the keyboard focus where it was, for example in the view.
        b->setFocusPolicy(Qt::NoFocus);
        b->setVisible(kButtons[i].shown);
        // The index is captured by value, so each button reports its own number.
        connect(b, &QToolButton::clicked, this, [this, i] { ClickButton(i); });
        row->addWidget(b);
        m_buttons[size_t(i)] = b;
    }
    row->addStretch(1);
    // The key filter is only installed if the view and its tree widget exist at construction.
    if (AView && AView->TreeWidget())
        AView->TreeWidget()->installEventFilter(this);
}

GridNavigator::~GridNavigator() = default;

// Returns null for an index outside 0 to nbButtonCount-1, so the setters below ignore bad indexes.
QToolButton *GridNavigator::Button(int AIndex) const {
    return AIndex >= 0 && AIndex < nbButtonCount ? m_buttons[size_t(AIndex)] : nullptr;
}

void GridNavigator::SetButtonVisible(int AIndex, bool AVisible) {
    if (QToolButton *b = Button(AIndex))
        b->setVisible(AVisible);
}

void GridNavigator::SetButtonHint(int AIndex, const QString &AHint) {
    if (QToolButton *b = Button(AIndex)) {
        b->setToolTip(AHint);
        b->setStatusTip(AHint);
    }
}

// Indexes not in the list are hidden, duplicates are harmless, unknown numbers are ignored, and an
// empty list hides every button.
void GridNavigator::ShowOnly(std::initializer_list<int> AIndexes) {
    for (int i = 0; i < nbButtonCount; ++i)
        SetButtonVisible(i, std::find(AIndexes.begin(), AIndexes.end(), i) != AIndexes.end());
}

// Out-of-range indexes do nothing. The handler sees done as false and must set it to stop the
// default action.
void GridNavigator::ClickButton(int AIndex) {
    if (AIndex < 0 || AIndex >= nbButtonCount)
        return;
    bool done = false;
    if (OnButtonClick)
        OnButtonClick(AIndex, done);
    if (!done)
        defaultAction(AIndex);
}

void GridNavigator::defaultAction(int AIndex) {
    DataSet *ds = m_view ? m_view->dataSet() : nullptr;
    // Without a view or an active dataset no button does anything.
    if (!ds || !ds->Active())
        return;
    const bool editors = m_view->Data().editing;
    // Moving or changing rows first writes an open editor.
    if (editors && AIndex != nbCancel)
        m_view->PostEditor();
    switch (AIndex) {
    case nbFirst: ds->First(); break;
    case nbPriorPage: ds->MoveBy(-kPage); break;
    case nbPrior: ds->Prior(); break;
    case nbNext: ds->Next(); break;
    case nbNextPage: ds->MoveBy(kPage); break;
    case nbLast: ds->Last(); break;
    case nbInsert:
    case nbAppend:
        // A view that edits in place adds the row itself, with true meaning append. Otherwise the
        // dataset inserts or appends and posts straight away.
        if (editors) {
            m_view->AppendRow(AIndex == nbAppend);
        } else {
            AIndex == nbAppend ? ds->Append() : ds->Insert();
            ds->Post();
        }
        break;
    case nbDelete:
        if (ds->IsEmpty())
            break;
        // The question is asked only when confirmDelete is set. Any answer but Yes keeps the
        // record.
        if (confirmDelete && MessageDlg(confirmDeleteText, mtConfirmation, mbYes | mbNo) != mrYes)
            break;
        ds->Delete();
        break;
    case nbEdit:
        if (editors)
            m_view->ShowEditor();
        break;
    case nbPost:
        ds->CheckBrowseMode();
        break;
    case nbCancel:
        if (editors)
            m_view->CancelEditor();
        // Both the open editor and a dataset in Edit or Insert state are cancelled.
        if (ds->State() == DataSetState::Edit || ds->State() == DataSetState::Insert)
            ds->Cancel();
        break;
    case nbRefresh: m_view->RefreshData(); break;
    // -1 means no bookmark has been saved yet.
    case nbSaveBookmark: m_bookmark = ds->GetBookmark(); break;
    case nbGotoBookmark:
        if (m_bookmark >= 0 && ds->BookmarkValid(m_bookmark))
            ds->GotoBookmark(m_bookmark);
        break;
    // Filter and any other index have no default action, so they act only through OnButtonClick.
    default: break;
    }
}

bool GridNavigator::eventFilter(QObject *AWatched, QEvent *AEvent) {
    if (keys && AEvent->type() == QEvent::KeyPress && m_view && AWatched == m_view->TreeWidget() &&
        !m_view->Editing()) {
        const auto *key = static_cast<QKeyEvent *>(AEvent);
        // Only unmodified Insert and Delete keys count, and only while the view is not editing, so
        // an open editor still gets them. Returning true keeps the key from the tree.
        if (key->modifiers() == Qt::NoModifier && (key->key() == Qt::Key_Insert || key->key() == Qt::Key_Delete)) {
            ClickButton(key->key() == Qt::Key_Insert ? nbInsert : nbDelete);
            return true;
        }
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

} // namespace hv
