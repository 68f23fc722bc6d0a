#pragma once
// Set-up of the athlete and zone tests: the dialogs' fixture with the credentials kept in
// the test's own file, and scripts for the conversion popups.
#include "DialogsFixture.h"

#include "dialogs/Form_HeartZones.h"
#include "dialogs/Form_HeightInfo.h"
#include "dialogs/Form_PowerZones.h"
#include "dialogs/Form_WeightInfo.h"
#include "dialogs/HVUserMaintenance.h"
#include "platform/credentials/Credentials.h"
#include "platform/dataset/DataSet.h"

#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>

namespace hvtest {

class AthleteTest : public DialogsTest {
protected:
    void SetUp() override {
        hv::SetKeyringAllowed(false);
        FOptions = Options;
        Options.LoadFromRegistry();  // the defaults of a fresh home (zone names)
        DialogsTest::SetUp();
    }
    void TearDown() override {
        DialogsTest::TearDown();
        Options = FOptions;
        hv::SetKeyringAllowed(true);
    }
    TOptions FOptions;

    // The next conversion popup chooses the row whose value is AValue (0: closes without one).
    template <class T> void Choose(int AValue) {
        scripts.push_back([AValue](QDialog *AForm) {
            auto *popup = qobject_cast<T *>(AForm);
            if (!popup) {
                ADD_FAILURE() << "unexpected window " << AForm->metaObject()->className();
                return int(mrCancel);
            }
            for (int row = 0; AValue != 0 && row < popup->grdConversions->rowCount(); ++row)
                if (popup->grdConversions->item(row, 1)->text().toInt() == AValue ||
                    popup->grdConversions->item(row, 2)->text().toInt() == AValue)
                    popup->ChooseRow(row);
            return int(mrOk);
        });
    }

    // The next zone dialog takes these upper limits, sport and date and closes with OK.
    template <class T> void ZoneSet(std::vector<int> AUpper, const QString &ASport, TDateTime ADate) {
        Next<T>([=](T &AForm) {
            AForm.SetSport(ASport);
            AForm.SetEffectiveDate(ADate);
            AForm.SetUpperLimits(AUpper);
            AForm.ClickButton(AForm.btnOK);
        });
    }

    hv::DataSet *Users() { return dm->cdsUser; }
    // Names in a table's field, in the table's order (all rows, whatever its filter).
    static QStringList Names(hv::DataSet *ATable, const QString &AField) {
        hv::DataSet rows;
        rows.CloneCursor(*ATable, true);
        QStringList names;
        for (rows.First(); !rows.Eof(); rows.Next())
            names << rows.FieldByName(AField)->AsString();
        return names;
    }
    static QByteArray FileBytes(const QString &AFile) {
        QFile f(AFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace hvtest
