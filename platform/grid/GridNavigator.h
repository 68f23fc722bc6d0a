#pragma once
// The bar of record buttons under a table view: first, prior page, prior, next, next page,
// last, insert, append, delete, edit, post, cancel, refresh, save and go to bookmark, filter,
// numbered 0 to 15 as below. The owner shows the buttons it wants and may take over a
// click: its handler runs first and, by setting ADone, keeps the button's own action from
// running. While the view has the focus, the Insert and Delete keys press those buttons.

#include <QWidget>
#include <QPointer>
#include <array>
#include <functional>

class QToolButton;

namespace hv {

class GridTableView;

enum TNavigatorButton {
    nbFirst = 0, nbPriorPage, nbPrior, nbNext, nbNextPage, nbLast, nbInsert, nbAppend, nbDelete, nbEdit,
    nbPost, nbCancel, nbRefresh, nbSaveBookmark, nbGotoBookmark, nbFilter, nbButtonCount
};

class GridNavigator : public QWidget {
    Q_OBJECT
public:
    // A view that edits in place adds its rows and opens and closes its editors for the buttons.
    GridNavigator(GridTableView *AView, QWidget *AParent = nullptr);
    ~GridNavigator() override;

    QToolButton *Button(int AIndex) const;
    void SetButtonVisible(int AIndex, bool AVisible);
    void SetButtonHint(int AIndex, const QString &AHint);
    // Shows exactly the listed buttons.
    void ShowOnly(std::initializer_list<int> AIndexes);

    // Runs first on every click of a button; ADone = true suppresses the button's own action.
    std::function<void(int AIndex, bool &ADone)> OnButtonClick;
    // A click of button AIndex, as by the user (also of a hidden button).
    void ClickButton(int AIndex);

    bool confirmDelete = true;
    QString confirmDeleteText = QStringLiteral("Delete record?");
    bool keys = true;   // the Insert and Delete keys of the view press the buttons

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override;

private:
    void defaultAction(int AIndex);
    QPointer<GridTableView> m_view;
    std::array<QToolButton *, nbButtonCount> m_buttons{};
    qint64 m_bookmark = -1;
};

} // namespace hv
