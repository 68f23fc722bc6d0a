// A transaction of the settings store: its writes are seen by others all at once at the
// commit, and not at all when it is dropped.
#include "platform/registry/Registry.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <thread>

using hv::Registry;
using hv::RegistryTransaction;

namespace {

const QString kKey = QStringLiteral("Software\\Halvoran\\RV3\\Options");

// The value as another connection (another thread) sees it; "" when missing.
QString SeenElsewhere(const QString &AName) {
    QString out;
    std::thread([&] {
        Registry r;
        if (r.OpenKeyReadOnly(kKey))
            out = r.ReadString(AName);
    }).join();
    return out;
}

void Write(const QString &AName, const QString &AValue) {
    Registry r;
    ASSERT_TRUE(r.OpenKey(kKey, true));
    r.WriteString(AName, AValue);
}

} // namespace

TEST(RegistryTransaction, OthersSeeEveryWriteAtTheCommitOrNone) {
    Write("A", "old");
    Write("B", "old");
    {
        RegistryTransaction t;
        ASSERT_TRUE(t.Active());
        Write("A", "new");
        Write("B", "new");
        Write("C", "new");   // a new value, under a key that exists
        EXPECT_EQ(Registry().OpenKeyReadOnly(kKey), true);
        {
            Registry mine;
            ASSERT_TRUE(mine.OpenKeyReadOnly(kKey));
            EXPECT_EQ(mine.ReadString("A"), "new") << "this thread reads its own writes";
        }
        EXPECT_EQ(SeenElsewhere("A"), "old");
        EXPECT_EQ(SeenElsewhere("C"), "");
        EXPECT_TRUE(t.Commit());
        EXPECT_FALSE(t.Active());
    }
    EXPECT_EQ(SeenElsewhere("A"), "new");
    EXPECT_EQ(SeenElsewhere("B"), "new");
    EXPECT_EQ(SeenElsewhere("C"), "new");

    // Dropped without a commit (as when an import fails half-way): nothing of it stays.
    {
        RegistryTransaction t;
        Write("A", "dropped");
        Registry r;
        ASSERT_TRUE(r.OpenKey(kKey + "\\New", true));
        r.WriteInteger("N", 1);
    }
    EXPECT_EQ(SeenElsewhere("A"), "new");
    EXPECT_FALSE(Registry().KeyExists(kKey + "\\New"));
    // Writes after it are their own transactions again.
    Write("B", "later");
    EXPECT_EQ(SeenElsewhere("B"), "later");
}

TEST(RegistryTransaction, NotActiveWhileWritesAreHeld) {
    Registry::HoldWrites(true);
    {
        RegistryTransaction t;
        EXPECT_FALSE(t.Active());
        EXPECT_FALSE(t.Commit());
    }
    Registry::HoldWrites(false);
}
