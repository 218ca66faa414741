/*
 * Checks how LinuxDesktopNotifications turns a notification into a Notify call and a server's
 * signals into responses. The first tests inspect the argument list without sending it. The
 * fixture then runs a fake server on a private bus: a post waits until the server's capabilities
 * are known, goes out as Notify, and the id in the reply links later ActionInvoked and
 * NotificationClosed signals to the post's identifier. Both ends share one event loop, so the
 * tests wait for busy() to clear before they look at what was sent or shown.
 */
#include "platform/desktop_notifications.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QSignalSpy>

#include "private_bus.h"
#include "wait_for.h"

#include <gtest/gtest.h>


namespace {

// Pairs of action key and button label. They are flattened into one string list for Notify, and
// the key is what comes back when the button is pressed.
const std::vector<NotificationAction> forgottenActions = {
    {QStringLiteral("complete"), QStringLiteral("Mark as completed")},
    {QStringLiteral("notyet"), QStringLiteral("Not yet")},
};

// The sample text holds & and <, so escaped and unescaped bodies differ. The info map is expected
// back unchanged with the user's answer.
DesktopNotification forgotten() {
    DesktopNotification n;
    n.identifier = QStringLiteral("forgotten-Tom & Jerry-1700000000");
    n.title = QStringLiteral("Still working on Tom & Jerry?");
    n.body = QStringLiteral("Tom & Jerry <cut 2> hasn't been touched in 40 days. Mark it as completed?");
    n.category = QStringLiteral("FORGOTTEN");
    n.info = {{QStringLiteral("kind"), QStringLiteral("forgotten")}, {QStringLiteral("project"), QStringLiteral("Tom & Jerry")}};
    return n;
}

TEST(DesktopNotifications, BuildsNotifyForWhatTheServerCanDo) {
    // No connection of this name was ever opened, so the object has no bus; notifyArguments only
    // builds the list and needs none.
    LinuxDesktopNotifications notes(QDBusConnection(QStringLiteral("none")), QStringLiteral("Tarnvelle"));
    notes.setCategoryActions(QStringLiteral("FORGOTTEN"), forgottenActions);
    const DesktopNotification n = forgotten();

    const QVariantList full = notes.notifyArguments(
        n, 5, {QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("body-markup"), QStringLiteral("sound")});
    ASSERT_EQ(full.size(), 8);
    EXPECT_EQ(full[0].toString(), QStringLiteral("Tarnvelle"));
    EXPECT_EQ(full[1].toUInt(), 5u);
    // The title stays as typed even for a server with body-markup; only the body is escaped.
    EXPECT_EQ(full[3].toString(), n.title);
    EXPECT_EQ(full[4].toString(),
              QStringLiteral("Tom &amp; Jerry &lt;cut 2&gt; hasn't been touched in 40 days. Mark it as completed?"));
    // The click on the notification itself comes first as its own pair, then the category's two
    // actions: three pairs, six strings.
    EXPECT_EQ(full[5].toStringList(),
              (QStringList{QStringLiteral("default"), QStringLiteral("Open"), QStringLiteral("complete"),
                           QStringLiteral("Mark as completed"), QStringLiteral("notyet"), QStringLiteral("Not yet")}));
    EXPECT_EQ(full[6].toMap().value(QStringLiteral("sound-name")).toString(), QStringLiteral("message-new-instant"));
    // In the notification protocol -1 leaves the display time to the server.
    EXPECT_EQ(full[7].toInt(), -1);

    // A plain server: the text as typed, no buttons, no click.
    const QVariantList plain = notes.notifyArguments(n, 0, {QStringLiteral("body")});
    EXPECT_EQ(plain[4].toString(), n.body);
    EXPECT_TRUE(plain[5].toStringList().isEmpty());
    EXPECT_FALSE(plain[6].toMap().contains(QStringLiteral("sound-name")));

    // Without a category only the click is offered; a silent one asks for no sound.
    DesktopNotification quiet = n;
    quiet.category.reset();
    quiet.sound = false;
    const QVariantList q = notes.notifyArguments(quiet, 0, {QStringLiteral("actions"), QStringLiteral("sound")});
    EXPECT_EQ(q[5].toStringList(), (QStringList{QStringLiteral("default"), QStringLiteral("Open")}));
    EXPECT_TRUE(q[6].toMap().value(QStringLiteral("suppress-sound")).toBool());
}

TEST(DesktopNotifications, CarriesItsUrgencyAndIcon) {
    LinuxDesktopNotifications notes(QDBusConnection(QStringLiteral("none")), QStringLiteral("Tarnvelle"));
    // One row per urgency, each with a different kind of icon: a file path, an icon name and none.
    struct Case {
        DesktopNotification::Urgency urgency;
        QString icon;
        uchar hint;
        QString imagePath;  // empty: no such hint
    };
    // Only the absolute path yields an image-path hint, as a file URL with the space encoded as
    // %20. The bare icon name and the empty icon go into the icon argument alone.
    const Case cases[] = {
        {DesktopNotification::Urgency::critical, QStringLiteral("/home/me/build dir/tarnvelle.png"), 2,
         QStringLiteral("file:///home/me/build%20dir/tarnvelle.png")},
        {DesktopNotification::Urgency::normal, QStringLiteral("tarnvelle"), 1, QString()},
        {DesktopNotification::Urgency::low, QString(), 0, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icon.toStdString());
        DesktopNotification n = forgotten();
        n.urgency = c.urgency;
        n.icon = c.icon;
        const QVariantList args = notes.notifyArguments(n, 0, {QStringLiteral("body")});
        EXPECT_EQ(args[2].toString(), c.icon);
        const QVariantMap hints = args[6].toMap();
        // The type is checked apart from the value, because an int of 2 would convert to the same
        // uchar and pass the next check while having another type on the wire.
        EXPECT_EQ(hints.value(QStringLiteral("urgency")).typeId(), QMetaType::UChar);
        EXPECT_EQ(hints.value(QStringLiteral("urgency")).value<uchar>(), c.hint);
        EXPECT_EQ(hints.value(QStringLiteral("image-path")).toString(), c.imagePath);
        // A missing hint also reads as an empty string above, so its absence needs a check of its
        // own.
        EXPECT_EQ(hints.contains(QStringLiteral("image-path")), !c.imagePath.isEmpty());
    }
}

TEST(DesktopNotifications, WithoutABusNothingHappens) {
    LinuxDesktopNotifications notes;  // the test environment has no session bus
    QSignalSpy spy(&notes, &DesktopNotifications::responded);
    notes.post(forgotten());
    // No notification has id 1, so the click has no identifier to report.
    notes.handleActionInvoked(1, QStringLiteral("default"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(notes.busy());
    EXPECT_EQ(notes.shownCount(), 0u);
    EXPECT_EQ(spy.count(), 0);
}

// A notification server: answers GetCapabilities (late, when asked to) and Notify.
class FakeServer : public QDBusVirtualObject {
  public:
    // Sent with each GetCapabilities reply, so a test that wants another server changes it before
    // the client asks.
    QStringList capabilities = {QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("body-markup")};
    bool holdCapabilities = false;
    // Calls kept back while holdCapabilities is set. The test answers them itself, which lets it
    // look at the time between post and reply.
    QList<QDBusMessage> heldCapabilities;
    QList<QVariantList> notifies;
    // Raised before use: the first new notification gets 42, the next one 43.
    uint nextId = 41;

    QString introspect(const QString&) const override { return {}; }
    // Returning true tells Qt that the call was dealt with, even when its reply is held back;
    // false lets Qt answer with an error.
    bool handleMessage(const QDBusMessage& m, const QDBusConnection& c) override {
        if (m.member() == QLatin1String("GetCapabilities")) {
            if (holdCapabilities) {
                heldCapabilities << m;
            } else {
                c.send(m.createReply(capabilities));
            }
            return true;
        }
        if (m.member() == QLatin1String("Notify")) {
            notifies << m.arguments();
            // A non-zero second argument asks to replace that notification, so its id is returned
            // and the counter doesn't move: replacing 42 answers 42.
            const uint replaces = m.arguments().value(1).toUInt();
            c.send(m.createReply(QVariant::fromValue(replaces != 0 ? replaces : ++nextId)));
            return true;
        }
        return false;
    }
};

// Puts the fake server on its own connection to the private bus, separate from the client's, so
// calls, replies and signals really cross the bus.
class DesktopNotificationsBus : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!bus.ok()) GTEST_SKIP() << "no dbus-daemon";
        service = bus.connect(QStringLiteral("server-side"));
        ASSERT_TRUE(service.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), &server));
        ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.Notifications")));
    }
    void TearDown() override {
        // The connection holds a bare pointer to server, so the object is taken off before the
        // members are destroyed. TearDown also runs after a skipped SetUp, when service was never
        // connected, hence the check.
        if (bus.ok()) service.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    }
    // Sends from the connection that owns the service name, so the client sees the signal coming
    // from the server it talks to.
    void serverSignal(const char* member, const QVariantList& args) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                         QStringLiteral("org.freedesktop.Notifications"),
                                                         QString::fromLatin1(member));
        signal.setArguments(args);
        service.send(signal);
    }
    PrivateBus bus;
    // QDBusConnection has no default constructor; this name is not connected, and SetUp assigns
    // the real connection.
    QDBusConnection service{QStringLiteral("unset")};
    FakeServer server;
};

TEST_F(DesktopNotificationsBus, PostsAndReportsTheUsersAnswer) {
    server.holdCapabilities = true;
    LinuxDesktopNotifications notes(bus.connect(QStringLiteral("app-side")), QStringLiteral("Tarnvelle"));
    notes.setCategoryActions(QStringLiteral("FORGOTTEN"), forgottenActions);
    QSignalSpy responses(&notes, &DesktopNotifications::responded);

    // Posted before the server said what it can do: it waits for that, then goes out with
    // its buttons.
    notes.post(forgotten());
    // The query has arrived but is unanswered, so the post must still be waiting and no Notify may
    // have been sent.
    ASSERT_TRUE(waitFor([&] { return !server.heldCapabilities.isEmpty(); }));
    EXPECT_TRUE(server.notifies.isEmpty());
    service.send(server.heldCapabilities.takeFirst().createReply(server.capabilities));
    ASSERT_TRUE(waitFor([&] { return !notes.busy(); }));
    ASSERT_EQ(server.notifies.size(), 1);
    // Six strings show that the actions were built after the reply, from the capabilities it
    // brought.
    EXPECT_EQ(server.notifies[0].value(5).toStringList().size(), 6);
    EXPECT_EQ(notes.shownCount(), 1u);

    serverSignal("ActionInvoked", {QVariant::fromValue(42u), QStringLiteral("complete")});
    ASSERT_TRUE(responses.wait(10000));
    EXPECT_EQ(responses.at(0).at(0).toString(), forgotten().identifier);
    EXPECT_EQ(responses.at(0).at(1).toString(), QStringLiteral("complete"));
    EXPECT_EQ(responses.at(0).at(2).toMap(), forgotten().info);

    // Another application's notification is none of our business.
    serverSignal("ActionInvoked", {QVariant::fromValue(7u), QStringLiteral("default")});
    // The same identifier again replaces the notification on screen.
    notes.post(forgotten());
    // Both conditions matter: the server has the second Notify, and the client has handled its
    // reply. The size alone could be true while the id is still on its way.
    ASSERT_TRUE(waitFor([&] { return server.notifies.size() == 2 && !notes.busy(); }));
    // The client remembered 42 for this identifier and passes it as the id to replace, so still
    // only one notification counts as shown.
    EXPECT_EQ(server.notifies[1].value(1).toUInt(), 42u);
    EXPECT_EQ(notes.shownCount(), 1u);

    serverSignal("NotificationClosed", {QVariant::fromValue(42u), QVariant::fromValue(2u)});
    ASSERT_TRUE(waitFor([&] { return notes.shownCount() == 0; }));
    // A click that arrives after the close is dropped with it.
    serverSignal("ActionInvoked", {QVariant::fromValue(42u), QStringLiteral("default")});
    DesktopNotification weekly;
    weekly.identifier = QStringLiteral("weekly-1700000000");
    weekly.title = QStringLiteral("Your week in Tarnvelle");
    notes.post(weekly);
    ASSERT_TRUE(waitFor([&] { return server.notifies.size() == 3 && !notes.busy(); }));
    // A new identifier has nothing to replace, so 0 is sent and the server hands out 43.
    EXPECT_EQ(server.notifies[2].value(1).toUInt(), 0u);
    serverSignal("ActionInvoked", {QVariant::fromValue(43u), QStringLiteral("default")});
    ASSERT_TRUE(responses.wait(10000));
    // Signals from one sender arrive in order, so the clicks for 7 and for the closed 42 were
    // delivered before this one. A count of exactly two proves that both were ignored.
    ASSERT_EQ(responses.count(), 2);
    EXPECT_EQ(responses.at(1).at(0).toString(), weekly.identifier);
    EXPECT_EQ(responses.at(1).at(1).toString(), DesktopNotifications::defaultAction());
}

TEST_F(DesktopNotificationsBus, TheServerReadsTheUrgencyAsAByte) {
    LinuxDesktopNotifications notes(bus.connect(QStringLiteral("app-side")), QStringLiteral("Tarnvelle"));
    DesktopNotification n = forgotten();
    n.urgency = DesktopNotification::Urgency::critical;
    n.icon = QStringLiteral("/usr/share/icons/hicolor/128x128/apps/tarnvelle.png");
    notes.post(n);
    ASSERT_TRUE(waitFor([&] { return server.notifies.size() == 1 && !notes.busy(); }));
    EXPECT_EQ(server.notifies[0].value(2).toString(), n.icon);
    QVariantMap hints;
    // After a trip over the bus the hint map arrives still marshalled as a QDBusArgument and has
    // to be unpacked before its entries can be read.
    qvariant_cast<QDBusArgument>(server.notifies[0].value(6)) >> hints;
    EXPECT_EQ(hints.value(QStringLiteral("urgency")).typeId(), QMetaType::UChar);
    EXPECT_EQ(hints.value(QStringLiteral("urgency")).value<uchar>(), 2);
    EXPECT_EQ(hints.value(QStringLiteral("image-path")).toString(),
              QStringLiteral("file:///usr/share/icons/hicolor/128x128/apps/tarnvelle.png"));
}

TEST_F(DesktopNotificationsBus, AServerWithoutActionsGetsNoButtons) {
    // Set before the client exists, so its first query already gets the short list. Without
    // body-markup the body must also arrive unescaped.
    server.capabilities = {QStringLiteral("body")};
    LinuxDesktopNotifications notes(bus.connect(QStringLiteral("app-side")), QStringLiteral("Tarnvelle"));
    notes.setCategoryActions(QStringLiteral("FORGOTTEN"), forgottenActions);
    notes.post(forgotten());
    ASSERT_TRUE(waitFor([&] { return server.notifies.size() == 1 && !notes.busy(); }));
    EXPECT_TRUE(server.notifies[0].value(5).toStringList().isEmpty());
    EXPECT_EQ(server.notifies[0].value(4).toString(), forgotten().body);
    EXPECT_EQ(notes.capabilities(), QStringList{QStringLiteral("body")});
}

TEST(DesktopNotificationsNoServer, ABusWithoutAServerDropsThePosts) {
    // Uses a bus of its own instead of the fixture, which would register a server.
    PrivateBus bus;
    if (!bus.ok()) GTEST_SKIP() << "no dbus-daemon";
    LinuxDesktopNotifications notes(bus.connect(QStringLiteral("app-side")), QStringLiteral("Tarnvelle"));
    notes.post(forgotten());
    // A failed capabilities query must end the wait too; otherwise the post would stay queued and
    // busy() would never clear.
    ASSERT_TRUE(waitFor([&] { return !notes.busy(); }));
    EXPECT_EQ(notes.capabilities(), QStringList());
    EXPECT_EQ(notes.shownCount(), 0u);
}

}  // namespace
