/*
 * Sets label, icon, tooltip and menu on a StatusNotifierItem and reads them back over a private
 * bus the way a tray would. StatusWatcherBus supplies the connections and the watcher that the
 * item registers with; Host sends the tray's calls and turns layout replies into Node trees. Calls
 * run an event loop until the answer is there, because the item answers on the same thread. In the
 * other direction, the tray's calls come out of the item as Qt signals, which the tests count with
 * spies. Tests that need the bus first check for dbus-daemon and are skipped without it.
 */
#include "platform/status_notifier_item.h"

#include <QAction>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QEventLoop>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include "fake_status_watcher.h"
#include "private_bus.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// One menu node as the tray reads it.
struct Node {
    int id = 0;
    QVariantMap props;
    std::vector<Node> children;
};

// Reads one dbusmenu node, depth first: id, properties, then the array of children. The order of
// the reads is the order on the wire, and every begin needs its matching end. A child is packed in
// a variant, so it is unwrapped to a QDBusArgument of its own before the recursion, which stops at
// nodes with an empty array.
Node readNode(const QDBusArgument& arg) {
    Node node;
    arg.beginStructure();
    arg >> node.id;
    arg >> node.props;
    arg.beginArray();
    while (!arg.atEnd()) {
        QDBusVariant v;
        arg >> v;
        node.children.push_back(readNode(qvariant_cast<QDBusArgument>(v.variant())));
    }
    arg.endArray();
    arg.endStructure();
    return node;
}

// The tray's side: calls the item without blocking the thread the item answers on.
struct Host {
    QDBusConnection bus;
    QString service;

    // Sends one call and waits up to 20 seconds for it. A refusal or a timeout is returned as an
    // ErrorMessage, so callers that care have to look at type() or at the arguments.
    QDBusMessage call(const QString& path, const QString& iface, const QString& member,
                      const QVariantList& args = {}) {
        QDBusMessage msg = QDBusMessage::createMethodCall(service, path, iface, member);
        msg.setArguments(args);
        QDBusPendingCallWatcher watcher(bus.asyncCall(msg, 20000));
        QEventLoop loop;
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        // The call may have finished before this point; only an unfinished one needs the loop.
        if (!watcher.isFinished()) loop.exec();
        return watcher.reply();
    }
    QVariant property(const QString& path, const QString& iface, const QString& name) {
        const QDBusMessage reply = call(path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                        QStringLiteral("Get"), {iface, name});
        // An error gives an invalid QVariant, which is how a test tells an unknown property. A
        // good reply to Get holds the value inside a variant, hence the extra unwrapping below.
        if (reply.type() != QDBusMessage::ReplyMessage) return {};
        return qvariant_cast<QDBusVariant>(reply.arguments().value(0)).variant();
    }
    QVariant itemProperty(const QString& name) {
        return property(QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.kde.StatusNotifierItem"), name);
    }
    QDBusMessage menu(const QString& member, const QVariantList& args) {
        return call(QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"), member, args);
    }
    Node layout() {
        // Parent 0 is the root, depth -1 asks for the whole tree, and an empty name list asks for
        // all properties. The reply carries the menu revision first and the root node second.
        const QDBusMessage reply = menu(QStringLiteral("GetLayout"), {0, -1, QStringList()});
        // A failed call gives an empty Node. Its id is 0, just like the root's, so the id alone
        // does not prove that a layout was read; the number of children does.
        if (reply.arguments().size() < 2) return {};
        return readNode(qvariant_cast<QDBusArgument>(reply.arguments().at(1)));
    }
};

// Rows are filled by position: id, label, separator, enabled, visible, image, check state,
// children. Each row stands for one case the tests look up by id or index. Row 6 sits inside row
// 7, so seven ids make six rows at the top level, and the submenu is children[5].
std::vector<StatusMenuItem> sampleMenu() {
    QImage dot(8, 8, QImage::Format_ARGB32);
    dot.fill(Qt::red);
    StatusMenuItem header{1, QStringLiteral("my_project"), false, true, true, {}, std::nullopt, {}};
    StatusMenuItem state{2, QStringLiteral("Editing – tracking"), false, true, true, dot, std::nullopt, {}};
    StatusMenuItem separator{3, {}, true, true, true, {}, std::nullopt, {}};
    StatusMenuItem hidden{4, QStringLiteral("All time"), false, true, false, {}, std::nullopt, {}};
    StatusMenuItem disabled{5, QStringLiteral("New Revision…"), false, false, true, {}, std::nullopt, {}};
    // A value in the check state makes the row a check mark, and true is read back as toggle-state
    // 1. The other rows pass nullopt.
    StatusMenuItem check{6, QStringLiteral("Dark"), false, true, true, {}, true, {}};
    StatusMenuItem sub{7, QStringLiteral("More"), false, true, true, {}, std::nullopt, {check}};
    return {header, state, separator, hidden, disabled, sub};
}

using BusFixture = StatusWatcherBus;

// Asked before the fixture is set up, so that a missing program skips the test while a bus that
// fails to start still fails it.
bool haveDaemon() { return !QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty(); }

}  // namespace

TEST(StatusNotifierItem, WithoutABusItStaysInert) {
    StatusNotifierItem item(QStringLiteral("Tarnvelle"));  // the test bus address leads nowhere
    EXPECT_FALSE(StatusNotifierItem::watcherRunning());
    EXPECT_FALSE(item.isShown());
    EXPECT_TRUE(item.serviceName().isEmpty());
    // The starting revision is not assumed; the checks below count from it.
    const uint revision = item.menuRevision();
    item.setLabel(QStringLiteral("0:01:02"));
    item.setIcon(QImage(16, 16, QImage::Format_ARGB32));
    item.setToolTip(QStringLiteral("Tarnvelle"), QStringLiteral("Idle"));
    item.setMenu(sampleMenu());
    EXPECT_EQ(item.label(), QStringLiteral("0:01:02"));
    EXPECT_EQ(item.menuRevision(), revision + 1);
    // sampleMenu() builds new strings and a new image, so the rows have to be compared by content
    // for the revision to stay.
    item.setMenu(sampleMenu());  // unchanged rows keep the revision
    EXPECT_EQ(item.menuRevision(), revision + 1);
}

TEST(StatusNotifierItem, EscapesUnderscoresSoNoneBecomesAMnemonic) {
    // In dbusmenu labels a single underscore marks the access key and a doubled one is drawn as a
    // plain underscore. So one becomes two and two become four.
    EXPECT_EQ(StatusNotifierItem::escapedLabel(QStringLiteral("a_b__c")), QStringLiteral("a__b____c"));
    EXPECT_EQ(StatusNotifierItem::escapedLabel(QStringLiteral("Plain")), QStringLiteral("Plain"));
}

TEST(StatusNotifierItem, RegistersAndOffersItsLabelIconAndMenu) {
    if (!haveDaemon()) GTEST_SKIP() << "dbus-daemon is not installed";
    BusFixture f;
    ASSERT_TRUE(f.setUp());
    ASSERT_TRUE(f.startWatcher());
    EXPECT_TRUE(StatusNotifierItem::watcherRunning(f.itemBus));

    StatusNotifierItem item(QStringLiteral("Tarnvelle"), f.itemBus);
    ASSERT_FALSE(item.serviceName().isEmpty());
    // The service name is there right after construction, but the item counts as shown only once
    // the watcher has answered, which needs events to run.
    QTRY_VERIFY_WITH_TIMEOUT(item.isShown(), 20000);
    EXPECT_EQ(f.watcher.registered, QStringList{item.serviceName()});

    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(qRgba(0x11, 0x22, 0x33, 0xff));
    item.setIcon(icon);
    item.setLabel(QStringLiteral("1:02:03"));
    item.setToolTip(QStringLiteral("Tarnvelle"), QStringLiteral("Editing – tracking"));
    item.setMenu(sampleMenu());

    Host host{f.hostBus, item.serviceName()};
    EXPECT_EQ(host.itemProperty(QStringLiteral("XAyatanaLabel")).toString(), QStringLiteral("1:02:03"));
    EXPECT_EQ(host.itemProperty(QStringLiteral("Id")).toString(), QStringLiteral("Tarnvelle"));
    EXPECT_EQ(host.itemProperty(QStringLiteral("Status")).toString(), QStringLiteral("Active"));
    EXPECT_FALSE(host.itemProperty(QStringLiteral("ItemIsMenu")).toBool());
    EXPECT_EQ(qvariant_cast<QDBusObjectPath>(host.itemProperty(QStringLiteral("Menu"))).path(),
              QStringLiteral("/MenuBar"));
    EXPECT_FALSE(host.itemProperty(QStringLiteral("NoSuchProperty")).isValid());
    // Trays that introspect find both interfaces.
    const QString introspectable = QStringLiteral("org.freedesktop.DBus.Introspectable");
    EXPECT_TRUE(host.call(QStringLiteral("/StatusNotifierItem"), introspectable, QStringLiteral("Introspect"))
                    .arguments().value(0).toString().contains(QStringLiteral("XAyatanaLabel")));
    EXPECT_TRUE(host.call(QStringLiteral("/MenuBar"), introspectable, QStringLiteral("Introspect"))
                    .arguments().value(0).toString().contains(QStringLiteral("com.canonical.dbusmenu")));

    // The icon in several sizes, each ARGB in network byte order; a new icon is offered at once.
    const auto checkPixmaps = [&](const QByteArray& firstPixel) {
        // The property is an array of structures of width, height and pixel bytes. The icon is
        // filled with one colour, so scaling leaves that colour alone and the first and last pixel
        // of a size can be compared with the same four bytes.
        const QDBusArgument pixmaps = qvariant_cast<QDBusArgument>(host.itemProperty(QStringLiteral("IconPixmap")));
        int count = 0;
        pixmaps.beginArray();
        while (!pixmaps.atEnd()) {
            int w = 0, h = 0;
            QByteArray bytes;
            pixmaps.beginStructure();
            pixmaps >> w >> h >> bytes;
            pixmaps.endStructure();
            // Four bytes a pixel without row padding: 16 by 16 gives 1024 bytes.
            EXPECT_EQ(bytes.size(), w * h * 4);
            EXPECT_EQ(bytes.right(4), firstPixel);
            // The smallest size checked by name comes first and is smaller than the 32 by 32
            // source, so it has to be a scaled copy.
            if (count == 0) {
                EXPECT_EQ(w, 16);
                EXPECT_EQ(h, 16);
                EXPECT_EQ(bytes.left(4), firstPixel);
            }
            ++count;
        }
        pixmaps.endArray();
        // This also catches an empty array, for which the loop would have checked nothing.
        EXPECT_GE(count, 3);
    };
    // Alpha, red, green, blue, whatever the byte order of the machine; a little-endian one keeps
    // this pixel in memory as 33 22 11 ff. The length is passed so that the array has exactly four
    // bytes.
    checkPixmaps(QByteArray("\xff\x11\x22\x33", 4));
    icon.fill(qRgba(0x44, 0x55, 0x66, 0xff));
    item.setIcon(icon);
    checkPixmaps(QByteArray("\xff\x44\x55\x66", 4));

    EXPECT_EQ(host.property(QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"),
                            QStringLiteral("Version"))
                  .toUInt(),
              3u);

    const Node root = host.layout();
    EXPECT_EQ(root.id, 0);
    ASSERT_EQ(root.children.size(), 6u);
    // The label goes out escaped: my_project in the row is my__project on the bus.
    EXPECT_EQ(root.children[0].props.value(QStringLiteral("label")).toString(), QStringLiteral("my__project"));
    EXPECT_TRUE(root.children[1].props.contains(QStringLiteral("icon-data")));
    EXPECT_EQ(root.children[2].props.value(QStringLiteral("type")).toString(), QStringLiteral("separator"));
    EXPECT_FALSE(root.children[3].props.value(QStringLiteral("visible")).toBool());
    EXPECT_FALSE(root.children[4].props.value(QStringLiteral("enabled")).toBool());
    EXPECT_EQ(root.children[5].props.value(QStringLiteral("children-display")).toString(), QStringLiteral("submenu"));
    ASSERT_EQ(root.children[5].children.size(), 1u);
    const Node& check = root.children[5].children[0];
    EXPECT_EQ(check.props.value(QStringLiteral("toggle-type")).toString(), QStringLiteral("checkmark"));
    EXPECT_EQ(check.props.value(QStringLiteral("toggle-state")).toInt(), 1);

    // A depth of 0 gives the node alone; an unknown parent is an error.
    const QDBusMessage shallow = host.menu(QStringLiteral("GetLayout"), {7, 0, QStringList()});
    ASSERT_EQ(shallow.arguments().size(), 2);
    // Row 7 has one child in the sample menu, so an empty list shows that the depth was respected.
    EXPECT_TRUE(readNode(qvariant_cast<QDBusArgument>(shallow.arguments().at(1))).children.empty());
    EXPECT_EQ(host.menu(QStringLiteral("GetLayout"), {99, -1, QStringList()}).type(), QDBusMessage::ErrorMessage);
}

TEST(StatusNotifierItem, TrayEventsComeBackAsSignals) {
    if (!haveDaemon()) GTEST_SKIP() << "dbus-daemon is not installed";
    BusFixture f;
    ASSERT_TRUE(f.setUp());
    ASSERT_TRUE(f.startWatcher());
    StatusNotifierItem item(QStringLiteral("Tarnvelle"), f.itemBus);
    item.setMenu(sampleMenu());
    Host host{f.hostBus, item.serviceName()};

    QSignalSpy activated(&item, &StatusTray::activated);
    QSignalSpy requested(&item, &StatusTray::menuRequested);
    QSignalSpy opened(&item, &StatusTray::menuAboutToShow);
    QSignalSpy closed(&item, &StatusTray::menuClosed);
    QSignalSpy triggered(&item, &StatusTray::menuTriggered);

    const QString sni = QStringLiteral("org.kde.StatusNotifierItem");
    EXPECT_EQ(host.call(QStringLiteral("/StatusNotifierItem"), sni, QStringLiteral("Activate"), {10, 20}).type(),
              QDBusMessage::ReplyMessage);
    // The test does not rely on the signal being out before the reply arrives, so the count is
    // polled.
    QTRY_COMPARE_WITH_TIMEOUT(activated.count(), 1, 20000);
    EXPECT_EQ(activated.at(0).at(0).toPoint(), QPoint(10, 20));
    host.call(QStringLiteral("/StatusNotifierItem"), sni, QStringLiteral("ContextMenu"), {5, 6});
    QTRY_COMPARE_WITH_TIMEOUT(requested.count(), 1, 20000);

    // The rows are rewritten while the tray asks; it learns that it must read them again.
    bool rewrite = true;
    // This runs while the item is still handling AboutToShow, so the new rows count for that very
    // reply. The first call changes row 0 and is answered with true. With rewrite off, the second
    // call leaves the rows as they are and is answered with false.
    QObject::connect(&item, &StatusTray::menuAboutToShow, &item, [&] {
        if (!rewrite) return;
        auto rows = sampleMenu();
        rows[0].label = QStringLiteral("Other project");
        item.setMenu(rows);
    });
    QDBusMessage about = host.menu(QStringLiteral("AboutToShow"), {0});
    ASSERT_EQ(about.arguments().size(), 1);
    EXPECT_TRUE(about.arguments().at(0).toBool());
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(host.layout().children[0].props.value(QStringLiteral("label")).toString(),
              QStringLiteral("Other project"));
    rewrite = false;
    about = host.menu(QStringLiteral("AboutToShow"), {0});
    EXPECT_FALSE(about.arguments().value(0).toBool());

    // Event takes an id, a type, a variant and an unsigned timestamp. QDBusVariant makes the data
    // travel as a variant, and 0u keeps the timestamp unsigned; other types would not match the
    // signature.
    const QVariant none = QVariant::fromValue(QDBusVariant(QString()));
    host.menu(QStringLiteral("Event"), {1, QStringLiteral("clicked"), none, 0u});
    host.menu(QStringLiteral("Event"), {5, QStringLiteral("clicked"), none, 0u});  // disabled
    host.menu(QStringLiteral("Event"), {6, QStringLiteral("clicked"), none, 0u});  // in the submenu
    // An id that no row has is answered with an error. Of the four clicks only rows 1 and 6
    // trigger, so the count below is 2.
    EXPECT_EQ(host.menu(QStringLiteral("Event"), {42, QStringLiteral("clicked"), none, 0u}).type(),
              QDBusMessage::ErrorMessage);
    QTRY_COMPARE_WITH_TIMEOUT(triggered.count(), 2, 20000);
    // The polling above stops as soon as the count is 2. The extra wait gives a wrong third
    // signal, such as one from the disabled row, time to show up.
    QTest::qWait(20);
    ASSERT_EQ(triggered.count(), 2);
    EXPECT_EQ(triggered.at(0).at(0).toInt(), 1);
    EXPECT_EQ(triggered.at(1).at(0).toInt(), 6);

    host.menu(QStringLiteral("Event"), {0, QStringLiteral("closed"), none, 0u});
    EXPECT_EQ(closed.count(), 1);
    host.menu(QStringLiteral("Event"), {0, QStringLiteral("closed"), none, 0u});  // already closed
    EXPECT_EQ(closed.count(), 1);
    host.menu(QStringLiteral("Event"), {0, QStringLiteral("opened"), none, 0u});
    // Two AboutToShow calls and this event make three. Reading the layout in between added none.
    EXPECT_EQ(opened.count(), 3);
}

TEST(StatusNotifierItem, TheTooltipCarriesTheLabelForHostsThatDrawNone) {
    if (!haveDaemon()) GTEST_SKIP() << "dbus-daemon is not installed";
    BusFixture f;
    ASSERT_TRUE(f.setUp());
    ASSERT_TRUE(f.startWatcher());
    StatusNotifierItem item(QStringLiteral("Tarnvelle"), f.itemBus);
    TrayIcon icon;
    // The largest image is neither first nor last, so the tooltip's 64 by 64 icon below must have
    // been picked by size and not by position.
    for (int side : {16, 64, 32}) {
        QImage image(side, side, QImage::Format_ARGB32);
        image.fill(Qt::green);
        icon.images.push_back(image);
    }
    icon.name = QStringLiteral("tarnvelle-symbolic");
    item.setIcons(icon);
    item.setLabel(QStringLiteral("1:02:03"));
    item.setToolTip(QStringLiteral("Tarnvelle"), QStringLiteral("Promo – Editing"));

    // Every change of the label is announced as a new tooltip.
    QAction announced;
    QSignalSpy announcements(&announced, &QAction::triggered);
    // QDBusConnection::connect wants a slot by name, and QAction already has one: each NewToolTip
    // calls trigger(), which the spy counts. It is connected after the first values are set, so
    // the one announcement expected below belongs to the label change.
    ASSERT_TRUE(f.hostBus.connect(item.serviceName(), QStringLiteral("/StatusNotifierItem"),
                                  QStringLiteral("org.kde.StatusNotifierItem"), QStringLiteral("NewToolTip"),
                                  &announced, SLOT(trigger())));

    SeenToolTip tip = readToolTip(readItemProperty(f.hostBus, item.serviceName(), QStringLiteral("ToolTip")));
    EXPECT_EQ(tip.iconName, QStringLiteral("tarnvelle-symbolic"));
    EXPECT_EQ(tip.icons, QList<QSize>{QSize(64, 64)});
    EXPECT_EQ(tip.title, QStringLiteral("Tarnvelle"));
    // The label is put in front of the text given to setToolTip, with a line break between them;
    // the title stays as it was set.
    EXPECT_EQ(tip.body, QStringLiteral("1:02:03<br/>Promo – Editing"));

    item.setLabel(QStringLiteral("1:02:04"));
    QTRY_COMPARE_WITH_TIMEOUT(announcements.count(), 1, 20000);
    tip = readToolTip(readItemProperty(f.hostBus, item.serviceName(), QStringLiteral("ToolTip")));
    EXPECT_EQ(tip.body, QStringLiteral("1:02:04<br/>Promo – Editing"));
    // The label itself stays for hosts that draw it.
    EXPECT_EQ(readItemProperty(f.hostBus, item.serviceName(), QStringLiteral("XAyatanaLabel")).toString(),
              QStringLiteral("1:02:04"));
}

TEST(StatusNotifierItem, RegistersAgainWheneverAWatcherAppears) {
    if (!haveDaemon()) GTEST_SKIP() << "dbus-daemon is not installed";
    BusFixture f;
    ASSERT_TRUE(f.setUp());

    StatusNotifierItem item(QStringLiteral("Tarnvelle"), f.itemBus);
    QSignalSpy shown(&item, &StatusTray::shownChanged);
    // No watcher yet: the registration fails soft.
    QTest::qWait(100);
    EXPECT_FALSE(item.isShown());
    // Nothing can have reached the watcher, as it is not on the bus yet.
    EXPECT_TRUE(f.watcher.registered.isEmpty());

    ASSERT_TRUE(f.startWatcher());
    QTRY_VERIFY_WITH_TIMEOUT(item.isShown(), 20000);
    EXPECT_EQ(f.watcher.registered.size(), 1);

    // The panel restarts: the item goes, and comes back with the new watcher.
    f.stopWatcher();
    QTRY_VERIFY_WITH_TIMEOUT(!item.isShown(), 20000);
    ASSERT_TRUE(f.startWatcher());
    QTRY_VERIFY_WITH_TIMEOUT(item.isShown(), 20000);
    // The list keeps the registration from before the restart, so the new one makes two.
    EXPECT_EQ(f.watcher.registered.size(), 2);
    // Shown, gone, shown again. The failed first registration changed nothing and so sent no
    // signal.
    EXPECT_EQ(shown.count(), 3);
}

TEST(StatusNotifierItem, ShowsOnlyWhileTheWatcherHasAHost) {
    if (!haveDaemon()) GTEST_SKIP() << "dbus-daemon is not installed";
    BusFixture f;
    ASSERT_TRUE(f.setUp());
    // Set before the watcher starts, so the item never sees it with a host.
    f.watcher.host = false;  // a watcher runs, but no panel shows its items yet
    ASSERT_TRUE(f.startWatcher());

    StatusNotifierItem item(QStringLiteral("Tarnvelle"), f.itemBus);
    // Both parts are needed: the name in the list shows that the watcher got the call, and
    // registering() turning false shows that the item is through with it. Only then does a hidden
    // item point to the missing host and not to an unfinished registration.
    QTRY_VERIFY_WITH_TIMEOUT(!item.registering() && !f.watcher.registered.isEmpty(), 20000);
    EXPECT_FALSE(item.isShown());

    f.watcher.announceHost(f.watcherBus, true);
    QTRY_VERIFY_WITH_TIMEOUT(item.isShown(), 20000);
    f.watcher.announceHost(f.watcherBus, false);
    QTRY_VERIFY_WITH_TIMEOUT(!item.isShown(), 20000);
}

TEST(StatusNotifierItem, LayoutReadsGetCurrentRowsAndAnUnclosedMenuTimesOut) {
    if (!haveDaemon()) GTEST_SKIP() << "dbus-daemon is not installed";
    BusFixture f;
    ASSERT_TRUE(f.setUp());
    ASSERT_TRUE(f.startWatcher());
    StatusNotifierItem item(QStringLiteral("Tarnvelle"), f.itemBus);
    QTRY_VERIFY_WITH_TIMEOUT(item.isShown(), 20000);
    Host host{f.hostBus, item.serviceName()};

    // The rows are written when the tray reads them, also without an opening first.
    int reads = 0;
    // The signal is handled before the layout reply is built, so the rows set here are the ones
    // the tray gets. The counter is padded to two digits: the first read gives 0:00:01, the second
    // 0:00:02, which also shows that one read asks for rows once.
    QObject::connect(&item, &StatusTray::menuRowsNeeded, &item, [&] {
        ++reads;
        item.setMenu({StatusMenuItem{1, QStringLiteral("Today   0:00:%1").arg(reads, 2, 10, QLatin1Char('0'))}});
    });
    EXPECT_EQ(host.layout().children.at(0).props.value(QStringLiteral("label")).toString(),
              QStringLiteral("Today   0:00:01"));
    EXPECT_EQ(host.layout().children.at(0).props.value(QStringLiteral("label")).toString(),
              QStringLiteral("Today   0:00:02"));

    // A tray that opens the menu and never says it closed: the live updates end on their own.
    QSignalSpy closed(&item, &StatusTray::menuClosed);
    // Long enough that the round trip of the opening itself never outlasts it on a loaded machine.
    item.setMenuIdleTimeout(1000);
    host.menu(QStringLiteral("AboutToShow"), {0});
    // The menu must still count as open right after the call; the close comes later, from the
    // timeout alone, since no closed event is sent.
    EXPECT_EQ(closed.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(closed.count(), 1, 20000);
    // The next opening is announced again.
    QSignalSpy opened(&item, &StatusTray::menuAboutToShow);
    host.menu(QStringLiteral("Event"), {0, QStringLiteral("opened"), QVariant::fromValue(QDBusVariant(0)), 0u});
    EXPECT_EQ(opened.count(), 1);
}

TEST(StatusNotifierItem, TheTooltipIsShownAsWrittenAndControlCharactersDoNotCutIt) {
    // Pairs of plain text and expected markup. The first has the characters that markup would
    // interpret, the second a newline that becomes a line break. In the third a null, a tab and a
    // delete character each become U+FFFD, and the text after the null survives.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("<b>Evil</b> & \"Co\""), QStringLiteral("&lt;b&gt;Evil&lt;/b&gt; &amp; &quot;Co&quot;")},
        {QStringLiteral("Film\nEditing"), QStringLiteral("Film<br/>Editing")},
        {QString(QStringLiteral("A")) + QChar(0) + QStringLiteral("B\tC\x7f"), QStringLiteral("A\uFFFDB\uFFFDC\uFFFD")},
    };
    for (const auto& [body, markup] : cases) EXPECT_EQ(StatusNotifierItem::toolTipMarkup(body), markup);
    // Plain display text has no line breaks, so here the newline is replaced as well, unlike in
    // the tooltip.
    EXPECT_EQ(StatusNotifierItem::displayText(QStringLiteral("a\nb")), QStringLiteral("a\uFFFDb"));
}
