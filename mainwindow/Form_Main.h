#pragma once
// The application's main window (its full pages and ribbon come later): the exercise
// and sets tables, and the main-window base's commands, options and start-up timer.

#include "foundation/HVMainForm.h"

class QLabel;
class TExerciseTables;

class TfrmMain : public TfrmHVMain {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *AOwner = nullptr);
    ~TfrmMain() override;

    TExerciseTables *Tables() const { return FTables; }
    THVDataSet *cdsDetail = nullptr;

    void LoadOptions() override;
    void SaveOptions() override;
    void ShowHook() override;
    QString GetTip(int ATipNumber) override;
    void InvokeNewItem(int AIndex) override;
    void FormShow() override;
    void timTipTimer() override;

private:
    TExerciseTables *FTables = nullptr;
    QLabel *lblWelcome = nullptr;
};

// The one main window.
extern TfrmMain *frmMain;
