// Pictures of the send, upload, receive and download dialogs and of the main window's online
// commands, as a user sees them (written to the test output folder), against a local service.
#include "OnlineFixture.h"

#include "dialogs/Form_Import.h"
#include "dialogs/Form_Importer.h"
#include "mainwindow/Form_Main_Online.h"
#include "platform/ui/Ribbon.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using hvtest::OnlineTest;

namespace {

// Shows the widget, grabs it and saves it as a PNG in the online folder under the test output
// directory, creating the folder if needed. The grab must be saved for the test to pass.
void Save(QWidget &AWidget, const QString &AName) {
    const QString folder = hvtest::outputDir() + "/online";
    QDir().mkpath(folder);
    AWidget.show();
    EXPECT_TRUE(AWidget.grab().save(folder + "/" + AName + ".png")) << AName.toStdString();
}

} // namespace

// Each dialog is captured from inside its own handler and then closed, so the call that opened it
// returns and the next picture can be taken.
TEST_F(OnlineTest, Screens) {
    const TDateTime monday = StartOfTheWeek(Date());
    AddExercise("Ann", monday + 7.0 / 24, "Hill repeats");
    Next<TfrmSendTo>([](TfrmSendTo &f) {
        Save(f, "send_by_email");
        f.Close();
    });
    SendExercisesByEmail("ann@example.com", true, monday, monday + 6);
    Next<TfrmSendTo>([](TfrmSendTo &f) {
        Save(f, "upload");
        f.Close();
    });
    UploadExercises("ann@online.example", true, monday, monday + 6);
    Next<TfrmImport>([](TfrmImport &f) {
        // A file name is filled in and OK enabled only so the picture shows the dialog ready to
        // receive.
        f.edtFile->setText(hvtest::homeDir() + "/Desktop/Halvoran Runvale Exercises 05 Mar 14.he1");
        f.btnOK->setEnabled(true);
        Save(f, "receive");
        f.Close();
    });
    ShowImport();

    const QString day = FormatDateTime("yyyymmdd", monday);
    // Two rows for this week: one with every field and heart samples, and one race row with "*"
    // for its comment.
    service.setResult("DownloadExercises",
                      "<DataSet><Row><rvlg_key>" + day + "063000</rvlg_key><rvlg_date>" + day +
                          "063000</rvlg_date><rvlg_type>Endurance</rvlg_type><rvlg_sport>Running</rvlg_sport>"
                          "<rvlg_duration>18991230004500</rvlg_duration><rvlg_distance>10.5</rvlg_distance>"
                          "<rvlg_comment>Easy run</rvlg_comment><rvlg_hr>120,125,130</rvlg_hr><rvlg_race>0</rvlg_race></Row>"
                          "<Row><rvlg_key>" + day + "070000</rvlg_key><rvlg_date>" + day +
                          "070000</rvlg_date><rvlg_sport>Running</rvlg_sport><rvlg_comment>*</rvlg_comment>"
                          "<rvlg_duration>18991230010000</rvlg_duration><rvlg_race>1</rvlg_race></Row></DataSet>");
    Next<TfrmImporter>([](TfrmImporter &f) {
        f.cbxAthlete->setCurrentIndex(f.cbxAthlete->findText("Ann"));
        f.resize(900, 420);
        Save(f, "download");
        f.CloseDownloadClick();
    });
    DownloadOnlineExercises(ptWeekly);

    // The online commands are installed before the Home tab is pictured, so their entries appear
    // on the ribbon.
    InstallOnlineCommands(main.get());
    main->resize(1280, 700);
    main->Ribbon()->setActiveTab(main->Ribbon()->tab("Home"));
    Save(*main->Ribbon(), "home_tab");
}
