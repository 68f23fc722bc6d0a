#include "mainwindow/Form_Main.h"
#include "mainwindow/ExerciseTables.h"

#include <QAction>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

TfrmMain *frmMain = nullptr;

TfrmMain::TfrmMain(QWidget *AOwner) : TfrmHVMain(AOwner, QStringLiteral("frmMain")) {
    setWindowTitle(QStringLiteral("Halvoran Runvale"));
    resize(1024, 700);
    FTables = new TExerciseTables(this);
    SetMasterTable(FTables->cdsMaster);
    cdsDetail = FTables->cdsDetail;

    auto *layout = new QVBoxLayout(this);
    lblWelcome = new QLabel(this);
    lblWelcome->setObjectName(QStringLiteral("lblWelcome"));
    lblWelcome->setAlignment(Qt::AlignCenter);
    lblWelcome->setText(QStringLiteral("<h1>Halvoran Runvale</h1><p>Your training diary</p>"));
    layout->addWidget(lblWelcome);

    FormCreate();
}

TfrmMain::~TfrmMain() {
    // Saves this window's options while it is whole.
    FormDestroyOnce();
    if (frmMain == this)
        frmMain = nullptr;
}

void TfrmMain::LoadOptions() { TfrmHVMain::LoadOptions(); }

void TfrmMain::SaveOptions() { TfrmHVMain::SaveOptions(); }

void TfrmMain::ShowHook() { TfrmHVMain::ShowHook(); }

QString TfrmMain::GetTip(int) {
    return QStringLiteral("New heart rate monitor files can be detected and imported by clicking on the heart "
                          "in the status bar.");
}

void TfrmMain::InvokeNewItem(int AIndex) {
    switch (AIndex) {
    case 1: case 2: case 3: case 4:
        // The heart exercise, programme, athlete and goal commands arrive with their pages.
        break;
    default:
        actNew->trigger();
    }
}

void TfrmMain::FormShow() {
    TfrmHVMain::FormShow();
    timTip->setInterval(1000);
    timTip->start();
}

void TfrmMain::timTipTimer() { TfrmHVMain::timTipTimer(); }
