// The sport, event and type editors: what OK and Cancel store, the speed list, colours,
// and the comment's links.
#include "DialogsFixture.h"

#include "dialogs/Form_Event.h"
#include "dialogs/Form_Sport.h"
#include "dialogs/Form_Type.h"
#include "dialogs/HVColourCombo.h"
#include "dialogs/HVLinkMemo.h"
#include "foundation/HVPageControl.h"
#include "platform/ui/LinkService.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

using hvtest::DialogsTest;

namespace {

// Reads one field from every row by row index and returns the values as strings in table order; an
// empty table gives an empty list.
QStringList Column(hv::DataSet *ATable, const QString &AField) {
    QStringList values;
    const int field = ATable->FieldByName(AField)->Index();
    for (int row = 0; row < ATable->RecordCount(); ++row)
        values << ATable->ValueAt(row, field).toString();
    return values;
}

// Lists a combo's item texts in order, empty items included.
QStringList Items(const QComboBox *ACombo) {
    QStringList items;
    for (int i = 0; i < ACombo->count(); ++i)
        items << ACombo->itemText(i);
    return items;
}

} // namespace

// Pressing OK on a blank dialog makes AddEvent and AddType store nothing, while AddSport stores
// one row with an empty name; all three return an empty string, and each table must be back in
// Browse rather than left in an insert.
TEST_F(DialogsTest, OkWithoutANameStoresASportButNoEventOrType) {
    struct Case {
        const char *what;
        std::function<QString()> add;
        hv::DataSet *table;
        int rowsStored;
    };
    const Case cases[] = {
        {"event", [] { return AddEvent(); }, dm->cdsEvents, 0},
        {"type", [] { return AddType(); }, dm->cdsTypes, 0},
        {"sport", [] { return AddSport(); }, dm->cdsSport, 1},
    };
    for (const Case &c : cases) {
        // The script is used by the next modal run: it shows the form, clicks OK and hands back
        // the form's modal result as the outcome of that run.
        scripts.push_back([](QDialog *AForm) {
            auto *form = qobject_cast<TfrmHVRowDialog *>(AForm);
            form->show();
            form->btnOK->click();
            return form->ModalResult();
        });
        EXPECT_EQ(c.add(), "") << c.what;
        EXPECT_EQ(c.table->RecordCount(), c.rowsStored) << c.what;
        EXPECT_EQ(c.table->State(), hv::DataSetState::Browse) << c.what;
    }
    // The one stored sport row has an empty name.
    EXPECT_EQ(Column(dm->cdsSport, "Sport"), QStringList{""});
}

TEST_F(DialogsTest, AddEventStoresWhatWasTypedAndCancelStoresNothing) {
    Next<TfrmEvent>([](TfrmEvent &f) {
        f.edtEvent->setText("Club Race");
        f.cbxColour->SetColourValue(0x0000FF);  // red
        f.memComment->SetText("Results at www.example.com");
        f.btnOK->click();
    });
    // OK returns the typed event name.
    EXPECT_EQ(AddEvent(), "Club Race");
    Next<TfrmEvent>([](TfrmEvent &f) {
        f.edtEvent->setText("Never");
        f.btnCancel->click();
    });
    // Cancel returns an empty name and adds no row, so one row remains.
    EXPECT_EQ(AddEvent(), "");
    ASSERT_EQ(dm->cdsEvents->RecordCount(), 1);
    dm->cdsEvents->First();
    EXPECT_EQ(dm->cdsEvents->FieldByName("Event")->AsString(), "Club Race");
    EXPECT_EQ(dm->cdsEvents->FieldByName("Colour")->AsInteger(), 0x0000FF);
    EXPECT_EQ(dm->cdsEvents->FieldByName("Description")->AsString(), "Results at www.example.com");
}

TEST_F(DialogsTest, EditChangesOnlyTheCurrentRowAndTheCloseBoxCancels) {
    // The first row has colour 255 and heart-rate limits of 150 and 170, and the second has a null
    // colour; Locate makes the first row current, and that is the row EditType opens.
    dm->cdsTypes->AppendRecord({"Tempo", 255, "hard", 150, 170, 0, 0});
    dm->cdsTypes->AppendRecord({"Easy", QVariant(), "", 0, 0, 0, 0});
    dm->cdsTypes->Locate("Type", "Tempo");
    Next<TfrmType>([](TfrmType &f) {
        EXPECT_EQ(f.edtType->text(), "Tempo");
        EXPECT_EQ(f.cbxColour->ColourValue(), QVariant(255));
        // The limits pages are kept out of reach.
        EXPECT_FALSE(f.pgcMain->isTabVisible(1));
        EXPECT_FALSE(f.pgcMain->isTabEnabled(2));
        EXPECT_EQ(f.spnHRUpper->value(), 170);
        f.edtType->setText("Threshold");
        // An empty QVariant selects No Colour, which is stored as null.
        f.cbxColour->SetColourValue(QVariant());
        f.btnOK->click();
    });
    EditType();
    Next<TfrmType>([](TfrmType &f) {
        f.edtType->setText("Lost");
        // Closing the window without OK cancels, so the name typed here must not be stored.
        f.Close();
    });
    EditType();
    // Only the edited row changed: the second row keeps its name and the name typed before closing
    // is absent.
    EXPECT_EQ(Column(dm->cdsTypes, "Type"), (QStringList{"Easy", "Threshold"}));
    ASSERT_TRUE(dm->cdsTypes->Locate("Type", "Threshold"));
    EXPECT_TRUE(dm->cdsTypes->FieldByName("Colour")->IsNull()) << "No Colour clears the colour";
    // The upper heart-rate limit was not touched, so it keeps its stored 170.
    EXPECT_EQ(dm->cdsTypes->FieldByName("HRUpper")->AsInteger(), 170);
    EXPECT_EQ(dm->cdsTypes->State(), hv::DataSetState::Browse);

    // DeleteType removes the current row, which Locate left on the edited one.
    DeleteType();
    EXPECT_EQ(Column(dm->cdsTypes, "Type"), QStringList{"Easy"});
}

// With no current row neither call opens a dialog, and modalRuns, which counts modal runs, stays
// 0.
TEST_F(DialogsTest, EditAndDeleteOnAnEmptyTableDoNothing) {
    EditEvent();
    DeleteSport();
    EXPECT_EQ(modalRuns, 0);
}

TEST_F(DialogsTest, EachUnitOffersItsOwnSpeed) {
    // After each unit change the speed list holds an empty item followed by that unit's own speed,
    // and the speed is selected.
    const QList<QPair<QString, QString>> cases{{"miles", "mph"}, {"km", "kph"}, {"metres", "m/s"}, {"yards", "y/s"}};
    TfrmSport form(dm->cdsSport);
    for (const auto &[unit, speed] : cases) {
        form.cbxUnit->setCurrentText(unit);
        EXPECT_EQ(Items(form.cbxSpeed), (QStringList{"", speed})) << unit.toStdString();
        EXPECT_EQ(form.cbxSpeed->currentIndex(), 1) << unit.toStdString();
    }
}

TEST_F(DialogsTest, SportRowIsShownAsStoredAndWrittenBackWhole) {
    // A stored speed that differs from the unit's own is not replaced on loading.
    dm->cdsSport->AppendRecord({"Swim", "metres", "", "100", 16, 0xFF0000, "pool"});
    dm->cdsSport->First();
    Next<TfrmSport>([](TfrmSport &f) {
        EXPECT_EQ(f.cbxSport->currentText(), "Swim");
        EXPECT_EQ(f.cbxUnit->currentText(), "metres");
        EXPECT_EQ(f.cbxSpeed->currentText(), "");
        EXPECT_EQ(f.cbxPace->currentText(), "100");
        EXPECT_EQ(f.spnPoints->value(), 16);
        EXPECT_EQ(f.cbxColour->ColourValue(), QVariant(0xFF0000));
        f.cbxSport->setEditText("Open Water");
        f.btnOK->click();
    });
    EditSport();
    dm->cdsSport->First();
    EXPECT_EQ(dm->cdsSport->FieldByName("Sport")->AsString(), "Open Water");
    EXPECT_EQ(dm->cdsSport->FieldByName("Speed")->AsString(), "");
    EXPECT_EQ(dm->cdsSport->FieldByName("Points")->AsInteger(), 16);
    EXPECT_EQ(dm->cdsSport->FieldByName("Class")->AsString(), "pool");
}

TEST_F(DialogsTest, ColourBoxKeepsColoursOutsideItsList) {
    THVColourComboBox box;
    // The list opens with No Colour and shows at most 12 items at a time.
    EXPECT_EQ(box.itemText(0), "No Colour");
    EXPECT_EQ(box.maxVisibleItems(), 12);
    box.SetColourValue(0x0000FF);
    EXPECT_EQ(box.currentText(), "Red");
    // A colour outside the list is still kept and returned exactly.
    box.SetColourValue(0x123456);
    EXPECT_EQ(box.ColourValue(), QVariant(0x123456));
    box.SetColourValue(QVariant());
    EXPECT_TRUE(box.ColourValue().isNull());
}

TEST_F(DialogsTest, CommentLinksAreFoundAndOpenThroughTheLinkService) {
    struct Case { QString line; QStringList addresses; };
    // A bare www address gets an http prefix, surrounding brackets and trailing punctuation are
    // left out of the link, and a scheme or www with nothing after it is no link.
    const Case cases[] = {
        {"see www.example.com, then", {"http://www.example.com"}},
        {"(https://a.org/x?y=1) and mailto:me@a.org.", {"https://a.org/x?y=1", "mailto:me@a.org"}},
        {"no link: http:// or www.", {}},
    };
    for (const Case &c : cases) {
        QStringList found;
        for (const auto &l : THVLinkMemo::FindLinks(c.line))
            found << l.address;
        EXPECT_EQ(found, c.addresses) << c.line.toStdString();
    }
    QStringList opened;
    // The stub records addresses instead of opening them and is reset with an empty function at
    // the end, so it does not outlive the test.
    hv::setLinkOpener([&opened](const QUrl &AUrl) { opened << AUrl.toString(); return true; });
    THVLinkMemo memo;
    memo.SetText("Plan\nat www.example.com now");
    // OpenLinkAt takes a character position: position 2 lies in the first line, which has no link,
    // so it returns false; position 10 lies inside the address, which starts at position 8 after
    // the five characters of the first line and the three of the second.
    EXPECT_FALSE(memo.OpenLinkAt(2));
    EXPECT_TRUE(memo.OpenLinkAt(10));
    hv::setLinkOpener({});
    EXPECT_EQ(opened, QStringList{"http://www.example.com"});
}
