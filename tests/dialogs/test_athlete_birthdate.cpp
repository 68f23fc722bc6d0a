// The athlete editor's date of birth: an athlete without one shows an empty date, and an
// empty date stays empty when the athlete is saved; a date can be emptied again.
#include "test_athlete_fixture.h"

#include "platform/ui/DateTimeEdit.h"
#include <QLineEdit>
#include <QTest>

using hvtest::AthleteTest;

namespace {

QString Shown(hv::DateTimeEdit *APicker) { return APicker->findChild<QLineEdit *>()->text().trimmed(); }

} // namespace

TEST_F(AthleteTest, AnAthleteWithoutADateOfBirthShowsAndKeepsAnEmptyDate) {
    Users()->AppendRecord({"Ann"});
    Users()->First();
    ASSERT_TRUE(Users()->FieldByName("BirthDate")->IsNull());
    Next<TUserMaintenance>([](TUserMaintenance &AForm) {
        EXPECT_TRUE(AForm.BirthDateEmpty());
        EXPECT_EQ(Shown(AForm.dtDOB), "");
        AForm.edtPhone->setText("0123");
        AForm.ClickButton(AForm.btnOK);
    });
    OpenAthlete(nullptr, TUserMaintenance::pgGeneral, Date());
    Users()->First();
    EXPECT_TRUE(Users()->FieldByName("BirthDate")->IsNull());
    EXPECT_EQ(Users()->FieldByName("Phone")->AsString(), "0123");

    // A new athlete starts without one too.
    Next<TUserMaintenance>([](TUserMaintenance &AForm) {
        EXPECT_EQ(Shown(AForm.dtDOB), "");
        AForm.edtName->setText("Bob");
        AForm.ClickButton(AForm.btnOK);
    });
    EXPECT_EQ(NewAthlete(nullptr), "Bob");
    ASSERT_TRUE(Users()->Locate("Name", "Bob"));
    EXPECT_TRUE(Users()->FieldByName("BirthDate")->IsNull());
}

TEST_F(AthleteTest, ADateOfBirthIsShownEmptiedWithDeleteAndStartedFromToday) {
    Users()->AppendRecord({"Ann", "", EncodeDate(1988, 7, 21)});
    Users()->First();
    Next<TUserMaintenance>([](TUserMaintenance &AForm) {
        EXPECT_FALSE(AForm.BirthDateEmpty());
        EXPECT_EQ(Shown(AForm.dtDOB), "21/07/1988");
        AForm.dtDOB->setFocus();
        AForm.dtDOB->findChild<QLineEdit *>()->selectAll();
        QTest::keyClick(AForm.dtDOB, Qt::Key_Delete);
        QTest::keyClick(AForm.dtDOB, Qt::Key_Tab);
        EXPECT_TRUE(AForm.BirthDateEmpty());
        EXPECT_EQ(Shown(AForm.dtDOB), "");
        AForm.ClickButton(AForm.btnOK);
    });
    OpenAthlete(nullptr, TUserMaintenance::pgGeneral, Date());
    Users()->First();
    EXPECT_TRUE(Users()->FieldByName("BirthDate")->IsNull());

    // Stepping an empty date starts at today, not at the picker's lowest date.
    Next<TUserMaintenance>([](TUserMaintenance &AForm) {
        AForm.dtDOB->setFocus();
        QTest::keyClick(AForm.dtDOB, Qt::Key_Up);
        EXPECT_EQ(Shown(AForm.dtDOB), DateToStr(Date()));
        AForm.ClickButton(AForm.btnOK);
    });
    OpenAthlete(nullptr, TUserMaintenance::pgGeneral, Date());
    Users()->First();
    EXPECT_EQ(Users()->FieldByName("BirthDate")->AsDateTime(), Date());
}
