/*
 * Exercises the client side of Store against a fresh database for each test: adding, renaming,
 * retainers, shoot rules, deleting and list order. Changes go in through Store and are read back
 * through clients(), so each check covers both writing and reading. Where the stored value itself
 * matters, RawDb works on the same database file directly.
 */
#include <gtest/gtest.h>

#include "store/store.h"
#include "store_fixture.h"

#include "hostile_names.h"

using namespace StoreFixture;

namespace {

class Clients : public ::testing::Test {
protected:
    void SetUp() override {
        Settings::shared().resetForTesting();
        path = freshDb("clients");
        store = std::make_unique<Store>(path);
        ASSERT_TRUE(store->isUsable());
    }
    // Reads the whole list again on each call, so it shows the stored state and not an earlier
    // copy. Callers that use -> on the result rely on the client being there.
    std::optional<Client> find(qint64 id) {
        for (const Client& c : store->clients())
            if (c.id == id) return c;
        return std::nullopt;
    }
    QString path;
    std::unique_ptr<Store> store;
};

}  // namespace

TEST_F(Clients, AddTidiesTheNameAndReturnsTheExistingClient) {
    EXPECT_FALSE(store->addClient("   ", 10).has_value());
    EXPECT_FALSE(store->addClient(QStringLiteral("\x01\t\n \x7f"), 10).has_value());
    EXPECT_TRUE(store->clients().empty());

    const auto acme = store->addClient("  Acme  ", 70);
    ASSERT_TRUE(acme.has_value());
    // Adding a known name hands back the existing id and leaves its rate at 70; the 99 is dropped.
    EXPECT_EQ(store->addClient("Acme", 99), acme);
    const auto ACME = store->addClient("ACME", 10);  // names compare exactly
    EXPECT_NE(ACME, acme);
    const auto list = store->clients();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(find(*acme)->name, "Acme");
    EXPECT_EQ(find(*acme)->rate, 70);

    // The name has 202 characters. The cut at 200 leaves 199 x and the space, so trimming only
    // before the cut would store a trailing space.
    const QString longName = QString(199, QChar(u'x')) + QStringLiteral(" yz");
    const auto id = store->addClient(longName, 1);
    ASSERT_TRUE(id.has_value());
    EXPECT_EQ(find(*id)->name, QString(199, QChar(u'x')));  // cut to 200, trimmed again
}

TEST_F(Clients, HostileNamesAreStoredAsTyped) {
    const QString names[] = {
        QStringLiteral("Robert'); DROP TABLE clients;--"),
        QStringLiteral("\"quoted\" & ; semicolons"),
        QString::fromUtf8("Café 🎥 Ltd"),
    };
    for (const QString& name : names) {
        const auto id = store->addClient(name, 5);
        ASSERT_TRUE(id.has_value());
        EXPECT_EQ(find(*id)->name, name);
    }
    // Three rows at the end show that the table is still there and that the SQL inside the first
    // name was stored as text.
    EXPECT_EQ(store->clients().size(), 3u);
}

TEST_F(Clients, TypedNamesAreTidiedByTheNameHelperOnAddAndRename) {
    const qint64 renamed = *store->addClient(QStringLiteral("Renamed"), 1);
    for (const HostileNames::Case& k : HostileNames::cases()) {
        const auto id = store->addClient(k.typed, 5);
        EXPECT_EQ(id.has_value(), !k.tidied.isEmpty()) << k.label;
        if (id) {
            EXPECT_EQ(find(*id)->name, k.tidied) << k.label;
            // Must go before the rename below: the client holds the tidied name, and renaming to a
            // name in use fails. It also keeps the next case from getting this row back as an
            // existing client.
            store->deleteClient(*id);
        }
        store->updateClient(renamed, k.typed, 2, std::nullopt);
        EXPECT_EQ(find(renamed)->name, k.tidied.isEmpty() ? QStringLiteral("Renamed") : k.tidied) << k.label;
        // Puts the known name back, so that a case tidied to nothing can show that the old name
        // was kept.
        store->updateClient(renamed, QStringLiteral("Renamed"), 1, std::nullopt);
    }
}

TEST_F(Clients, RetainerIsReadOnlyWhileSwitchedOn) {
    const qint64 id = *store->addClient("R", 50);
    EXPECT_FALSE(find(id)->retainer.has_value());
    // The false in second place is not the switch: this retainer still reads back whole. Passing
    // std::nullopt is what turns it off.
    const Retainer r{1500, false, 20, 1000, 2000, 3.5, 1500};
    store->setRetainer(id, r);
    EXPECT_EQ(find(id)->retainer, r);
    store->setRetainer(id, std::nullopt);
    EXPECT_FALSE(find(id)->retainer.has_value());
    {
        RawDb raw(path);
        EXPECT_EQ(raw.one("SELECT ret_fee FROM clients"), "1500.0");  // kept, just not read
    }
    const Retainer other{900, true, 12, 5, 6, 0, 0};
    store->setRetainer(id, other);
    EXPECT_EQ(find(id)->retainer, other);
    store->setRetainer(424242, r);  // no such client: nothing happens
    EXPECT_EQ(store->clients().size(), 1u);
}

TEST_F(Clients, UpdateWritesNameRateAndLimitedShootRules) {
    const qint64 id = *store->addClient("Old", 10);
    store->updateClient(id, "  New  ", 20, ShootRules{30, true});
    auto c = *find(id);
    EXPECT_EQ(c.name, "New");
    EXPECT_EQ(c.rate, 20);
    EXPECT_EQ(c.shoot, (ShootRules{24, true}));

    // Day hours are held between 1 and 24, so the 30 above became 24 and 0.5 becomes 1. Passing no
    // rules leaves the stored ones alone while the rate is still written.
    store->updateClient(id, "New", 25, ShootRules{0.5, false});
    EXPECT_EQ(find(id)->shoot, (ShootRules{1, false}));
    store->updateClient(id, "New", 30, std::nullopt);
    EXPECT_EQ(find(id)->shoot, (ShootRules{1, false}));
    EXPECT_EQ(find(id)->rate, 30);

    store->updateClient(id, "  \x02 ", 99, ShootRules{10, true});  // empty name: nothing written
    c = *find(id);
    EXPECT_EQ(c.name, "New");
    EXPECT_EQ(c.rate, 30);
    EXPECT_EQ(c.shoot, (ShootRules{1, false}));

    // Renaming to another client's name fails as a whole: nothing of it is written.
    const qint64 other = *store->addClient("Other", 1);
    const double hoursBefore = find(other)->shoot.dayHours;
    EXPECT_EQ(store->updateClient(other, "New", 77, ShootRules{6, false}), Store::WriteProblem::failed);
    EXPECT_EQ(find(other)->name, "Other");
    EXPECT_EQ(find(other)->rate, 1);
    EXPECT_EQ(find(other)->shoot.dayHours, hoursBefore);
}

TEST_F(Clients, StoredDayHoursUnderOneReadAsOne) {
    const qint64 id = *store->addClient("Z", 0);
    {
        // updateClient would raise the 0 to 1 before storing it, so only a direct write can show
        // that reading applies the lower limit too.
        RawDb raw(path);
        ASSERT_TRUE(raw.exec("UPDATE clients SET day_hours=0"));
    }
    EXPECT_EQ(find(id)->shoot.dayHours, 1);
}

TEST_F(Clients, DeleteUnlinksItsProjectsAndKeepsThem) {
    const qint64 a = *store->addClient("A", 0);
    const qint64 b = *store->addClient("B", 0);
    store->setProjectClient("P1", a);
    store->setProjectClient("P2", a);
    store->setProjectClient("P3", b);
    // Gives P1 something besides its link, to show that deleting the client clears the link alone.
    store->setBudget("P1", 5, 40, 0);
    store->deleteClient(a);
    EXPECT_FALSE(find(a).has_value());
    const auto all = store->allProjectInfo();
    EXPECT_FALSE(all.at("P1").clientID.has_value());
    EXPECT_FALSE(all.at("P2").clientID.has_value());
    EXPECT_EQ(all.at("P3").clientID, b);
    EXPECT_EQ(all.at("P1").budgetHours, 5);
}

TEST_F(Clients, ListIsOrderedByNameWithCaseFolded) {
    // Added out of order on purpose; a plain byte comparison would put Bert before anna.
    for (const char* n : {"carl", "Bert", "anna"}) store->addClient(n, 0);
    QStringList names;
    for (const Client& c : store->clients()) names << c.name;
    EXPECT_EQ(names, (QStringList{"anna", "Bert", "carl"}));
}
