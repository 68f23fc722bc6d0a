// THVDataSet: file in the data folder, load or create, filter kept in the registry,
// save at close only when changed or missing, unreadable files kept aside.
#include "foundation/HVDataSet.h"
#include "foundation/HVUtilities.h"
#include "platform/registry/Registry.h"
#include "support/ScriptedDialogs.h"
#include "support/FileTimes.h"
#include "support/TestEnv.h"
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

namespace {

const QString kKey = "\\Software\\Halvoran\\RV3\\UserDataSet";

std::unique_ptr<THVDataSet> athletes(const QString &file = "athletes40.hvd") {
    auto t = std::make_unique<THVDataSet>();
    t->SetName("cdsUser");
    t->SetFileName(file);
    t->AddField("Name", hv::FieldType::String, 64);
    t->AddField("Weight", hv::FieldType::Float);
    return t;
}

QByteArray bytesOf(const QString &p) {
    QFile f(p);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

} // namespace

TEST(HVDataSet, FirstRunWritesEveryTableFileAtCloseEvenWhenEmpty) {
    const QString folder = GetDataFolder();
    {
        auto a = athletes();
        auto goals = std::make_unique<THVDataSet>();
        goals->SetFileName(" goals30.hvd ");
        goals->AddField("Goal", hv::FieldType::String, 255);
        a->Loaded();
        goals->Loaded();
        EXPECT_EQ(a->FileName(), folder + "athletes40.hvd");
        EXPECT_EQ(goals->FileName(), folder + "goals30.hvd");
        EXPECT_TRUE(a->Active());
        EXPECT_TRUE(a->IsEmpty());
        EXPECT_FALSE(QFileInfo::exists(a->FileName()));
    }
    EXPECT_TRUE(QFileInfo::exists(folder + "athletes40.hvd"));
    EXPECT_TRUE(QFileInfo::exists(folder + "goals30.hvd"));
    EXPECT_TRUE(hvtest::dialogs().shown.isEmpty());
}

TEST(HVDataSet, OpenAndCloseWithoutChangeLeavesTheFileUntouched) {
    {
        auto a = athletes();
        a->Loaded();
        a->AppendRecord({"Ann", 61.5});
    }
    const QString file = GetDataFolder() + "athletes40.hvd";
    const QByteArray before = bytesOf(file);
    ASSERT_TRUE(hvtest::backdate(file));
    const QDateTime stamp = QFileInfo(file).lastModified();
    {
        auto a = athletes();
        a->Loaded();
        ASSERT_EQ(a->RecordCount(), 1);
        a->Locate("Name", "Ann");
        EXPECT_DOUBLE_EQ(a->FieldByName("Weight")->AsFloat(), 61.5);
    }
    EXPECT_EQ(bytesOf(file), before);
    EXPECT_EQ(QFileInfo(file).lastModified(), stamp);
    {
        auto a = athletes();
        a->Loaded();
        a->First();
        a->Edit();
        a->FieldByName("Weight")->SetAsFloat(60);
        a->Post();
    }
    EXPECT_NE(bytesOf(file), before) << "a change is written at close";
}

TEST(HVDataSet, TableWithoutDeclaredFieldsStaysClosed) {
    THVDataSet clone;
    clone.SetFileName("exercises41.hvd");
    clone.Loaded();
    EXPECT_FALSE(clone.Active());
    EXPECT_EQ(clone.FileName(), GetDataFolder() + "exercises41.hvd");
}

TEST(HVDataSet, StoredFilterTextAppliesAndFilterActiveOnlyWhenStored) {
    struct Case { bool storeActive; bool active; bool designed; bool expectFiltered; };
    const Case cases[] = {
        {false, false, false, false},   // no FilterActive: the designed switch stays
        {false, false, true, true},
        {true, true, false, true},
        {true, false, true, false},
    };
    {
        auto a = athletes();
        a->Loaded();
        a->AppendRecord({"Ann", 60});
        a->AppendRecord({"Bob", 80});
    }
    for (const Case &c : cases) {
        {
            hv::Registry reg;
            reg.DeleteKey(kKey);
            ASSERT_TRUE(reg.OpenKey(kKey, true));
            reg.WriteString("FilterText", "Weight > 70");
            if (c.storeActive) reg.WriteBool("FilterActive", c.active);
        }
        auto a = athletes();
        a->SetRegistryPath(kKey);
        a->SetStoreInRegistry(true);
        a->SetFiltered(c.designed);
        a->Loaded();
        EXPECT_EQ(a->Filter(), "Weight > 70");
        EXPECT_EQ(a->Filtered(), c.expectFiltered);
        EXPECT_EQ(a->RecordCount(), c.expectFiltered ? 1 : 2);
        a->SetFilter("Name = 'Ann'");
        a->SetFiltered(true);
        a.reset();
        hv::Registry reg;
        ASSERT_TRUE(reg.OpenKey(kKey, false));
        EXPECT_EQ(reg.ReadString("FilterText"), "Name = 'Ann'");
        EXPECT_TRUE(reg.ReadBool("FilterActive"));
    }
}

TEST(HVDataSet, StoreInRegistryOffNeitherReadsNorWritesTheKey) {
    {
        hv::Registry reg;
        ASSERT_TRUE(reg.OpenKey(kKey, true));
        reg.WriteString("FilterText", "Weight > 70");
    }
    {
        auto a = athletes();
        a->SetRegistryPath(kKey);
        a->Loaded();
        EXPECT_EQ(a->Filter(), "");
        a->SetFilter("Name = 'Bob'");
    }
    hv::Registry reg;
    ASSERT_TRUE(reg.OpenKey(kKey, false));
    EXPECT_EQ(reg.ReadString("FilterText"), "Weight > 70");
    EXPECT_FALSE(reg.ValueExists("FilterActive"));
}

TEST(HVDataSet, BadStoredFilterIsSwallowed) {
    {
        hv::Registry reg;
        ASSERT_TRUE(reg.OpenKey(kKey, true));
        reg.WriteString("FilterText", "Weight >");
        reg.WriteBool("FilterActive", true);
    }
    auto a = athletes();
    a->SetRegistryPath(kKey);
    a->SetStoreInRegistry(true);
    EXPECT_NO_THROW(a->Loaded());
    EXPECT_TRUE(a->Active());
    EXPECT_FALSE(a->Filtered());
}

TEST(HVDataSet, UnreadableFileOpensEmptyAndIsKeptAsideWithOneMessage) {
    const QString folder = GetDataFolder();
    {
        QFile f(folder + "athletes40.hvd");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(5000, '\x5a'));
    }
    {
        hv::DataSet other; // a table file of another layout under the name of this table
        other.AddField("Sport", hv::FieldType::String, 32);
        other.CreateDataSet();
        other.AppendRecord({"Run"});
        other.SaveToFile(folder + "measurements40.hvd");
    }
    for (const QString name : {"athletes40.hvd", "measurements40.hvd"}) {
        hvtest::dialogs().shown.clear();
        const QString file = folder + name;
        const QByteArray original = bytesOf(file);
        {
            auto a = athletes(name);
            a->Loaded();
            EXPECT_TRUE(a->Active());
            EXPECT_TRUE(a->IsEmpty());
            // Told at load, before anything is entered, naming where the file was kept.
            ASSERT_EQ(hvtest::dialogs().shown.size(), 1);
            a->AppendRecord({"Ann", 60});
        }
        ASSERT_EQ(hvtest::dialogs().shown.size(), 1) << "told once";
        const QStringList kept = QDir(folder).entryList({name + ".damaged-*"});
        ASSERT_EQ(kept.size(), 1);
        EXPECT_EQ(bytesOf(folder + kept[0]), original);
        EXPECT_TRUE(hvtest::dialogs().lastText().contains(folder + kept[0]));
        EXPECT_TRUE(hvtest::dialogs().lastText().contains(file));
        auto again = athletes(name);
        again->Loaded();
        EXPECT_EQ(again->RecordCount(), 1);
    }
}
