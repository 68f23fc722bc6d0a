// Pictures of the athlete editor's pages, the zone dialogs, the conversion popups and the
// athletes' cards as a user sees them (written to the test output folder).
#include "test_athlete_fixture.h"

#include "dialogs/Form_HeartZoneSuggestion.h"
#include "dialogs/Form_PowerZoneSuggestion.h"
#include "dialogs/HVUserGrid.h"
#include "dialogs/HVUserManager.h"
#include "dialogs/HVColourCombo.h"
#include "dialogs/HVLinkMemo.h"
#include "foundation/HVGraph.h"
#include "platform/image/Jpeg.h"

#include <QComboBox>
#include <QDir>
#include <QLinearGradient>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPainter>
#include <QRadioButton>

using hvtest::AthleteTest;

namespace {

void Save(QWidget &AWidget, const QString &AName) {
    const QString folder = hvtest::outputDir() + "/athletes";
    QDir().mkpath(folder);
    AWidget.show();
    EXPECT_TRUE(AWidget.grab().save(folder + "/" + AName + ".png")) << AName.toStdString();
}

template <class T> std::function<void(T &)> Shoot(const QString &AName, bool AOk = false) {
    return [AName, AOk](T &AForm) {
        AForm.adjustSize();
        Save(AForm, AName);
        AForm.ClickButton(AOk ? AForm.btnOK : AForm.btnCancel);
    };
}

// A portrait-like picture: a gradient with a circle.
QString PortraitFile() {
    QImage picture(600, 800, QImage::Format_RGB32);
    QPainter p(&picture);
    QLinearGradient sky(0, 0, 0, 800);
    sky.setColorAt(0, QColor(0x9C, 0xC8, 0xF0));
    sky.setColorAt(1, QColor(0x2E, 0x6B, 0xA8));
    p.fillRect(picture.rect(), sky);
    p.setBrush(QColor(0xF2, 0xC1, 0x9E));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(300, 330), 150, 180);
    p.setBrush(QColor(0xC0, 0x39, 0x2B));
    p.drawRect(120, 560, 360, 240);
    p.end();
    const QString file = hvtest::homeDir() + "/portrait.jpg";
    hv::SaveJpeg(picture, file);
    return file;
}

} // namespace

// The data is built first so that every page and card has something to draw: two sports, a second
// athlete, five measurements for the athlete being created, heart zones for both athletes and one
// power zone row.
TEST_F(AthleteTest, Screens) {
    const int year = YearOf(Date());
    dm->cdsSport->AppendRecord({"Running"});
    dm->cdsSport->AppendRecord({"Cycling"});
    Users()->AppendRecord({"Bob"});
    const QString portrait = PortraitFile();
    struct TMeasurement {
        int month, day;
        double weight, height;
        int maxHR, restHR;
        double bodyFat;
        int bmi;
        const char *notes;
    };
    // The fourth row stores a maximum heart rate of 0, two rows have empty notes and one note
    // carries a web address, so the pages show these cases beside filled ones.
    const TMeasurement measurements[] = {
        {1, 8, 72.4, 1.78, 188, 52, 16.5, 23, "After the holidays"},
        {2, 12, 71.6, 1.78, 188, 50, 15.9, 23, ""},
        {3, 10, 70.9, 1.78, 187, 49, 15.2, 22, "Lactate test at the club: see www.example.com/tests"},
        {4, 14, 70.1, 1.78, 0, 48, 14.8, 22, ""},
        {5, 9, 69.5, 1.78, 186, 47, 14.1, 22, "Race week"},
    };
    for (const TMeasurement &m : measurements) {
        dm->cdsStatistics->Append();
        // set writes one field of the just-appended record by name, and every record gets the same
        // athlete name, which is the one typed into the editor below.
        auto set = [&](const char *AField, const QVariant &AValue) { dm->cdsStatistics->FieldByName(AField)->SetValue(AValue); };
        set("Date", EncodeDate(year, m.month, m.day));
        set("Name", "O'Brien");
        set("Weight", m.weight);
        set("Height", m.height);
        set("MaxHR", m.maxHR);
        set("RestHR", m.restHR);
        set("BodyFat", m.bodyFat);
        set("BMI", m.bmi);
        set("Notes", m.notes);
        // Each row is posted before the next Append begins a new record.
        dm->cdsStatistics->Post();
    }
    // Heart zone rows carry five numbers after the date and the power zone row carries seven,
    // matching the five and seven values that AddHeartZones and AddPowerZones take below.
    dm->cdsZones->AppendRecord({"O'Brien", "(Unspecified)", EncodeDate(year, 1, 1), 200, 185, 170, 155, 140});
    dm->cdsZones->AppendRecord({"O'Brien", "Cycling", EncodeDate(year, 3, 1), 190, 171, 152, 133, 114});
    dm->cdsZones->AppendRecord({"Bob", "(Unspecified)", EncodeDate(year, 1, 1), 195, 175, 155, 135, 115});
    dm->cdsPZones->AppendRecord({"O'Brien", "Cycling", EncodeDate(year, 2, 1), 2500, 312, 300, 262, 225, 187, 137});

    // A new athlete typed in as a user would, then its pages.
    Next<TUserMaintenance>([&](TUserMaintenance &AForm) {
        // Fields are filled through the widgets as a user would, and the name matches the one on
        // the measurement and zone rows added above.
        AForm.edtName->setText("O'Brien");
        SetPickedDate(AForm.dtDOB, EncodeDate(1988, 7, 21));
        AForm.cbxSex->setCurrentIndex(1);
        // The colour combo holds colours in BGR order, so the named QColor goes through ToBGR
        // before it is set.
        AForm.cbxColour->SetColourValue(int(THVColourComboBox::ToBGR(QColor("steelblue"))));
        AForm.edtLoginEmail->setText("obrien@example.com");
        AForm.edtLoginPassword->setText("pw");
        AForm.memComment->SetText("Marathon in October; plan at https://example.com/plan");
        // Loads the JPEG written by PortraitFile, so the general page shows a real picture.
        AForm.LoadPictureFile(portrait);
        Save(AForm, "editor_general");
        // SetPage reports whether the page could be shown, and each page is checked before its
        // picture is taken.
        EXPECT_TRUE(AForm.SetPage(TUserMaintenance::pgMeasurements));
        Save(AForm, "editor_measurements");
        EXPECT_TRUE(AForm.SetPage(TUserMaintenance::pgChart));
        AForm.actSeries[2]->setChecked(true);  // Rest HR beside Weight
        Save(AForm, "editor_chart");
        EXPECT_TRUE(AForm.SetPage(TUserMaintenance::pgContact));
        AForm.memAddress->setPlainText("12 Harbour Road\nGalway");
        AForm.edtWeb->setText("www.example.com/obrien");
        AForm.edtEmail->setText("obrien@example.com");
        AForm.edtMobile->setText("087 123 4567");
        Save(AForm, "editor_contact");
        EXPECT_TRUE(AForm.SetPage(TUserMaintenance::pgHeartZones));
        Save(AForm, "editor_heart_zones");
        EXPECT_TRUE(AForm.SetPage(TUserMaintenance::pgPowerZones));
        Save(AForm, "editor_power_zones");
        // Pressing OK ends the modal run and keeps what was typed, which is why NewAthlete returns
        // the typed name.
        AForm.ClickButton(AForm.btnOK);
    });
    EXPECT_EQ(NewAthlete(nullptr), "O'Brien");
    // The latest measurements on the athletes' rows, as the main window copies them.
    const QVariantList latest[] = {{"O'Brien", 69.5, 1.78, 186, 47, 47, 14.1, "118/72", 22},
                                   {"Bob", 84.0, 1.83, 192, 55, 51, 19.5, "125/80", 25}};
    // Each row holds the name at index 0 and then the values in the order of the field list: for
    // the first row, i starts at 1, so Weight gets 69.5 and BMI, the eighth field, gets 22.
    for (const QVariantList &row : latest) {
        // The ASSERT stops the test when the athlete row is missing, because Edit would otherwise
        // change whichever row is current.
        ASSERT_TRUE(Users()->Locate("Name", row[0]));
        Users()->Edit();
        int i = 1;
        for (const char *field : {"Weight", "Height", "MaxHR", "RestHR", "VO2Max", "BodyFat", "BloodPressure", "BMI"})
            Users()->FieldByName(field)->SetValue(row[i++]);
        Users()->Post();
    }

    // The zone dialogs and their suggestions.
    Next<TfrmHeartZones>(Shoot<TfrmHeartZones>("heart_zones"));
    // The four handlers are queued in the same order as the Add and Suggest calls below, and each
    // picture is taken before the dialog is cancelled.
    Next<TfrmPowerZones>(Shoot<TfrmPowerZones>("power_zones"));
    Next<TfrmHeartZoneSuggestion>(Shoot<TfrmHeartZoneSuggestion>("heart_zone_suggestion"));
    Next<TfrmPowerZoneSuggestion>(Shoot<TfrmPowerZoneSuggestion>("power_zone_suggestion"));
    // Because every dialog is closed with Cancel, the out-parameters are not checked; z has room
    // for the seven power values, and the heart calls use z[1] to z[5].
    TDateTime date = 0;
    QString sport;
    int z[7] = {};
    AddHeartZones(date, sport, z[1], z[2], z[3], z[4], z[5]);
    AddPowerZones(date, sport, z[0], z[1], z[2], z[3], z[4], z[5], z[6]);
    SuggestHeartZones(z[1], z[2], z[3], z[4], z[5]);
    SuggestPowerZones(z[0], z[1], z[2], z[3], z[4], z[5], z[6]);

    // The conversion forms are built and pictured directly, without a modal run.
    TfrmWeightInfo weights;
    Save(weights, "weight_conversions");
    TfrmHeightInfo heights;
    Save(heights, "height_conversions");

    // The athletes' cards: latest statistics as designed, then every detail with pictures.
    THVUserGrid grid;
    // The grid is 900 by 520 for the default cards and is made 760 high further down, once every
    // detail is ticked.
    grid.resize(900, 520);
    // The returned card view is refreshed so that it picks up the statistics written into the
    // athlete rows above.
    hv::GridCardView *cards = AddAthleteCards(grid, Users());
    cards->Refresh();
    Save(grid, "athlete_cards");
    Next<TUserManager>([](TUserManager &AForm) {
        // The first 22 rows of the options list are ticked and any further rows are cleared before
        // the picture is taken.
        for (int i = 0; i < AForm.lbxRows->count(); ++i)
            AForm.lbxRows->item(i)->setCheckState(i < 22 ? Qt::Checked : Qt::Unchecked);
        Save(AForm, "user_options");
        AForm.ClickButton(AForm.btnOK);
    });
    // UserManager runs the options dialog scripted just above, and Refresh then rebuilds the cards
    // with the ticked rows.
    grid.UserManager();
    cards->Refresh();
    grid.resize(900, 760);
    Save(grid, "athlete_cards_all_details");
}
