#pragma once
// The first-run wizard: the main athlete, the online login and the units of swimming,
// cycling and running; applying it fills an empty diary with what a new user needs (the
// athlete, sports, events, types, word lists, favourite workouts, example programmes and
// ready-made charts). Rows of the same names are updated or kept, never duplicated.

#include <QDialog>
#include <QPoint>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QStackedWidget;
class QToolButton;
class QMouseEvent;
class THVConsoleButton;

// The wizard's own caption: its title and close box; dragged, it moves the window.
class TSetupCaption : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;

protected:
    void mousePressEvent(QMouseEvent *AEvent) override;
    void mouseMoveEvent(QMouseEvent *AEvent) override;
    void mouseReleaseEvent(QMouseEvent *AEvent) override;

private:
    bool FDragging = false;
    QPoint FGrab;
};

class TfrmSetup : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSetup(QWidget *AOwner = nullptr);
    ~TfrmSetup() override;

    // The units of one sport's page.
    struct TUnitLists {
        QComboBox *cbxDistance = nullptr;  // "miles", "km", "metres", "yards"
        QComboBox *cbxSpeed = nullptr;     // the default speed; after a distance change "" and its speed
        QComboBox *cbxPace = nullptr;      // "", "1", "25" ... "2000"
    };

    TSetupCaption *pnlCaption = nullptr;   // the title and the close box, the window's only button
    QToolButton *btnClose = nullptr;
    QLabel *imgHalvoran = nullptr;
    QLabel *lblProduct = nullptr;          // "Halvoran Runvale", right-aligned
    QLabel *lblStep = nullptr;             // "Step n of 7"
    QProgressBar *barSteps = nullptr;      // 0 .. 6
    THVConsoleButton *btnPrevious = nullptr;  // "< Previous"
    THVConsoleButton *btnNext = nullptr;      // "Next >", on the last page "Finish"; Return and Enter press it
    QStackedWidget *pgcSetup = nullptr;    // the pages, without tabs
    QWidget *tabWelcome = nullptr, *tabName = nullptr, *tabOnline = nullptr, *tabSwimming = nullptr,
            *tabCycling = nullptr, *tabRunning = nullptr, *tabFinish = nullptr;
    QLineEdit *edtName = nullptr;
    QLineEdit *edtEmail = nullptr;
    QLineEdit *edtPassword = nullptr;      // masked
    TUnitLists Swimming, Cycling, Running;

    // Shown modally (or handed to the installed modal runner); the modal result.
    int ShowModal();
    int ModalResult() const { return result(); }

    // Both buttons: "Next >" steps one page on, "< Previous" one back; "Finish" closes.
    void btnNavigateClick(QObject *ASender);
    // The speed list offers the speed unit of the chosen distance unit.
    void cbxDistanceChange(TUnitLists &AUnits);

    // Fills the diary from the wizard's values, in this order.
    void ApplySetup();
    void CreateAthlete(const QString &AName);
    void CreateFavouriteWorkouts(const QString &AName);
    void AddFavouriteWorkout(const QString &AWorkout, const QString &AAthlete, const QString &ASport,
                             const QString &AType, const QString &AEvent, const QString &ADescription);
    void CreateSports();
    void SaveSportRow(const QString &ASport, const QString &AUnit, const QString &ASpeed, const QString &APace,
                      int APoints, int AColour);
    void CreateExampleProgrammes();
    void CreateDefaultCharts();
    void CreateEvents();
    void CreateTypes();
    void CreateTerrainItems();
    void CreateWeatherItems();

protected:
    void showEvent(QShowEvent *AEvent) override;
    void changeEvent(QEvent *AEvent) override;
    void keyPressEvent(QKeyEvent *AEvent) override;

private:
    QWidget *PageFocusWidget() const;   // the control of the shown page that takes the keyboard
    QWidget *NewPage(const char *AName, const QString &AHeading, const QStringList &ATexts);
    void AddNote(QWidget *APage, const QString &ANote);
    void NewUnitLists(QWidget *APage, const char *ASport, TUnitLists &AUnits, const QString &AUnit,
                      const QString &ASpeed, const QString &APace);
    void ShowPage(int AIndex);
};

// Shows the wizard, then applies it however it was closed (Finish or the close box), and
// releases it (also when applying fails).
void ShowSetup();

// The wizard while ShowSetup shows it.
extern TfrmSetup *frmSetup;
