#pragma once
// The small dialog of the log's "Find" (a text in the exercise comments) and "Replace"
// (a type, sport, event or athlete renamed in every exercise).

#include "foundation/HVDialogForm.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class THVComboBox;

enum TFindReplaceType { frFind, frReplace };

class TfrmFindReplace : public TfrmHVDialog {
    Q_OBJECT
public:
    explicit TfrmFindReplace(QWidget *AOwner = nullptr);

    TFindReplaceType FFindReplaceType = frFind;
    QTabWidget *tabFindReplace = nullptr;   // its tabs are hidden
    QWidget *tabFind = nullptr, *tabReplace = nullptr;
    QLineEdit *edtFind = nullptr;
    QComboBox *cbxLookIn = nullptr;         // "Exercise Type", "Sport", "Event", "Athlete"
    THVComboBox *cbxFind = nullptr, *cbxReplace = nullptr;

    // Shows one page for the mode, with the caption and OK text of the mode.
    void SetMode(TFindReplaceType AType);
    // The lists take the names of the table "Look in what field" names.
    void cbxLookInChange();
    // OK is refused (the dialog stays open) while the texts it needs are missing.
    void btnOKClick() override;

protected:
    void FormClose(TCloseAction &AAction) override;
};

// The find dialog: the text to find, or '' when cancelled.
QString ShowFind();
// The replace dialog: 1 + the index of "Look in what field" (1 Exercise Type, 2 Sport,
// 3 Event, 4 Athlete) with the two names, or 0 when cancelled.
int ShowReplace(QString &AFind, QString &AReplace);
