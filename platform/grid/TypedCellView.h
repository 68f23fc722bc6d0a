#pragma once
// An item view that edits its cells in place, where a key typed into the current cell, when it
// can be edited, starts that cell's editor with the key as the first character typed, at once.
// A click on a cell already selected opens its editor once the double-click time is over (a
// double click opens it at once); a key typed before then opens it with that key, and the keys
// after it follow into the editor in order: the click's wait neither drops them nor opens the
// editor a second time on the value the cell had. The view's own wait after such a click
// refuses every edit until it is over, so this view waits in its place.

#include <QAbstractItemView>
#include <QApplication>
#include <QBasicTimer>
#include <QPersistentModelIndex>
#include <QTimerEvent>

namespace hv {

template <class TView>
class TypedCellView : public TView {
public:
    using TView::TView;
    using TView::edit;

protected:
    bool edit(const QModelIndex &AIndex, QAbstractItemView::EditTrigger ATrigger, QEvent *AEvent) override {
        if (ATrigger != QAbstractItemView::SelectedClicked) {
            // A key, a double click or another current cell ends the click's wait; the mouse
            // moving over the cells does not.
            if (ATrigger != QAbstractItemView::NoEditTriggers)
                m_clickEdit.stop();
            return TView::edit(AIndex, ATrigger, AEvent);
        }
        // What the click does to the cell itself (a check box) first, as the view does.
        if (TView::edit(AIndex, QAbstractItemView::NoEditTriggers, AEvent))
            return true;
        if (!(this->editTriggers() & QAbstractItemView::SelectedClicked) || !(AIndex.flags() & Qt::ItemIsEditable) ||
            this->state() == QAbstractItemView::EditingState)
            return false;
        m_clickIndex = AIndex;
        m_clickEdit.start(QApplication::doubleClickInterval(), this);
        return true;
    }

    void timerEvent(QTimerEvent *AEvent) override {
        if (AEvent->timerId() != m_clickEdit.timerId()) {
            TView::timerEvent(AEvent);
            return;
        }
        m_clickEdit.stop();
        if (m_clickIndex.isValid() && m_clickIndex == this->currentIndex() && this->state() != QAbstractItemView::EditingState)
            TView::edit(m_clickIndex, QAbstractItemView::AllEditTriggers, nullptr);
    }

private:
    QBasicTimer m_clickEdit;
    QPersistentModelIndex m_clickIndex;
};

} // namespace hv
