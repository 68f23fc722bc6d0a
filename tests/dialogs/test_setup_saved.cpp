// The first-run wizard's choices are in the table files as soon as it finishes, so a
// program ended right after it (a crash, a kill, the session's end) keeps them.
#include "DialogsFixture.h"

#include "dialogs/Form_Setup.h"
#include "foundation/HVUtilities.h"
#include "platform/credentials/Credentials.h"

#include <QLineEdit>

namespace {

class SetupSaved : public hvtest::DialogsTest {
protected:
    void SetUp() override {
        DialogsTest::SetUp();
        hv::SetKeyringAllowed(false);
    }
    void TearDown() override {
        DialogsTest::TearDown();
        hv::SetKeyringAllowed(true);
    }
};

// The rows of a table file as it is on disk now; -1 when it cannot be read.
int RowsOnDisk(const QString &AFile) {
    try {
        hv::DataSet t;
        t.LoadFromFile(GetDataFolder() + AFile);
        return t.RecordCount();
    } catch (const std::exception &) {
        return -1;
    }
}

} // namespace

TEST_F(SetupSaved, TheWizardsTablesAreOnDiskWhenItEnds) {
    Next<TfrmSetup>([](TfrmSetup &f) {
        f.edtName->setText("Kim");
        f.close();
    });
    ShowSetup();
    // The data module is still open: nothing has been saved at close yet.
    EXPECT_EQ(RowsOnDisk("athletes40.hvd"), 1);
    EXPECT_EQ(RowsOnDisk("sports30.hvd"), dm->cdsSport->RecordCount());
    EXPECT_GT(RowsOnDisk("sports30.hvd"), 0);
    EXPECT_EQ(RowsOnDisk("programmes30.hvd"), dm->cdsProgrammes->RecordCount());
    EXPECT_GT(RowsOnDisk("programmes30.hvd"), 0);
    EXPECT_EQ(RowsOnDisk("programmeweeks30.hvd"), dm->cdsProgrammeWeeks->StoredRecordCount());
    EXPECT_EQ(RowsOnDisk("programmeexercises30.hvd"), dm->cdsProgrammeExercises->StoredRecordCount());
    EXPECT_EQ(RowsOnDisk("events30.hvd"), dm->cdsEvents->RecordCount());
    EXPECT_EQ(RowsOnDisk("types30.hvd"), dm->cdsTypes->RecordCount());
    EXPECT_FALSE(dm->cdsUser->ChangedSinceSave());
}
