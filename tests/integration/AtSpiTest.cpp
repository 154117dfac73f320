// SPDX-License-Identifier: GPL-2.0-or-later
// The real program as a screen reader sees it on the Linux accessibility bus
// (AT-SPI, Debian's at-spi2-core started through a private session bus, on
// an X server of the test's own): the main window is a frame, and its three
// tabs and the call log's and contacts' lists are named.
#include "support/ProgramCopy.h"
#include "support/SessionBus.h"

#include "../unit/QtPrinters.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>

using namespace tallux::testing;

namespace {

// An accessible object's address on the bus. The path alone is not enough, because it is only
// unique within the service that owns it.
struct Node {
    QString service;
    QString path;
};

// The test's X server: Xvfb on the first free display.
class XServer {
public:
    // With "-displayfd 1" Xvfb picks a free display itself and writes its number to standard
    // output once it is ready. On a failed start or a timeout m_display stays empty, which is what
    // the test checks for.
    XServer() {
        m_process.start(QStringLiteral("Xvfb"),
                        {QStringLiteral("-displayfd"), QStringLiteral("1"),
                         QStringLiteral("-screen"), QStringLiteral("0"),
                         QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                         QStringLiteral("tcp")});
        // Waiting for output therefore also waits for the server to be ready. A line "99\n"
        // becomes ":99", the form that DISPLAY needs.
        if (m_process.waitForStarted(5000) && m_process.waitForReadyRead(10000))
            m_display = u':' + QString::fromLatin1(m_process.readLine()).trimmed();
    }
    // Asks the server to end and gives it up to five seconds; a QProcess destroyed while its
    // program still runs would kill it.
    ~XServer() {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }
    const QString& display() const { return m_display; }

private:
    QProcess m_process;
    QString m_display;
};

// Reads the accessibility tree through blocking D-Bus calls, each waiting at most five seconds.
// Nothing is cached, so every question shows the program's state at that moment.
class AtSpi {
public:
    explicit AtSpi(const QDBusConnection& bus) : m_bus(bus) {}

    QList<Node> children(const Node& node) const {
        const QDBusMessage reply =
            call(node, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetChildren"));
        QList<Node> nodes;
        // A node that is gone or does not answer in time counts as one without children, so a walk
        // passes over it and goes on with the rest.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return nodes;
        // The reply holds one array of (service, path) structures, which Qt hands over still
        // encoded. It has to be read in exactly that order, with each begin matched by its end.
        const QDBusArgument list = reply.arguments().first().value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            Node child;
            QDBusObjectPath path;
            list.beginStructure();
            // Each child brings its own service name, since it may live in another process than
            // its parent: below the registry's root, every application has its own.
            list >> child.service >> path;
            list.endStructure();
            child.path = path.path();
            nodes << child;
        }
        list.endArray();
        return nodes;
    }
    QString roleName(const Node& node) const {
        const QDBusMessage reply =
            call(node, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetRoleName"));
        return reply.arguments().isEmpty() ? QString() : reply.arguments().first().toString();
    }
    QString name(const Node& node) const {
        // The name is a property and not a method, so it is fetched through the standard
        // Properties interface. Its value arrives wrapped in a variant, which is why the return
        // below unwraps twice.
        QDBusMessage get = QDBusMessage::createMethodCall(
            node.service, node.path, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Get"));
        get << QStringLiteral("org.a11y.atspi.Accessible") << QStringLiteral("Name");
        const QDBusMessage reply = m_bus.call(get, QDBus::Block, 5000);
        if (reply.arguments().isEmpty())
            return {};
        return reply.arguments().first().value<QDBusVariant>().variant().toString();
    }

private:
    QDBusMessage call(const Node& node, const QString& interface, const QString& method) const {
        return m_bus.call(
            QDBusMessage::createMethodCall(node.service, node.path, interface, method),
            QDBus::Block, 5000);
    }
    QDBusConnection m_bus;
};

// What the test keeps of a node. Its place in the tree is dropped, so the checks can search and
// count but not tell what lies inside what.
struct Seen {
    QString role;
    QString name;
};

// Adds the node and then its descendants, parents before children. Nodes at depths 0 to 12 are
// taken, and the size is tested before adding, so the list can reach 2001 entries. The limits keep
// a huge or circular tree from holding up the test, as each node costs three blocking calls.
void walk(const AtSpi& atspi, const Node& node, QList<Seen>& seen, int depth) {
    if (depth > 12 || seen.size() > 2000)
        return;
    seen << Seen{atspi.roleName(node), atspi.name(node)};
    for (const Node& child : atspi.children(node))
        walk(atspi, child, seen, depth + 1);
}

} // namespace

// The X server and the session bus come first, because the program is told about both through its
// environment. The test then asks the session bus for the separate accessibility bus, walks the
// program's tree there until the tabs appear, and checks the roles and names it collected.
TEST(AtSpi, TheMainWindowIsAFrameWithNamedTabsAndLists) {
    XServer x;
    ASSERT_FALSE(x.display().isEmpty()) << "Xvfb did not start";
    SessionBus bus;
    const QString address = bus.address();
    ASSERT_FALSE(address.isEmpty());

    QTemporaryDir root;
    Copy copy(root, QStringLiteral("a"), QStringLiteral("enableLocalAccount=1\r\n"));
    // These variables must be set before startOwner(), as a process receives its environment when
    // it starts. "xcb" makes Qt open a real window on the test's X server.
    copy.variables.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    copy.variables.insert(QStringLiteral("DISPLAY"), x.display());
    copy.variables.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    // Qt otherwise leaves its accessibility bridge off until an assistive program announces
    // itself, and none runs here.
    copy.variables.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    copy.variables.insert(QStringLiteral("QT_ACCESSIBILITY"), QStringLiteral("1"));
    copy.startOwner();

    // The accessibility bus, as a screen reader finds it.
    QDBusConnection session = QDBusConnection::connectToBus(address, QStringLiteral("session"));
    ASSERT_TRUE(session.isConnected());
    QString a11yAddress;
    // The service may not be ready at the first question, so an error or an empty address only
    // leads to another try.
    ASSERT_TRUE(waitFor([&] {
        const QDBusMessage reply =
            session.call(QDBusMessage::createMethodCall(
                             QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                             QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
                         QDBus::Block, 5000);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
            a11yAddress = reply.arguments().first().toString();
        return !a11yAddress.isEmpty();
    })) << "no accessibility bus";
    // Qt keeps its connections by name, so this second bus needs a name other than "session".
    QDBusConnection a11y = QDBusConnection::connectToBus(a11yAddress, QStringLiteral("a11y"));
    ASSERT_TRUE(a11y.isConnected());
    const AtSpi atspi(a11y);
    // The registry's root object has the running applications as its children.
    const Node registry{QStringLiteral("org.a11y.atspi.Registry"),
                        QStringLiteral("/org/a11y/atspi/accessible/root")};

    QList<Seen> seen;
    ASSERT_TRUE(waitFor(
        [&] {
            // A walk made while the window is still being built is incomplete, so each try starts
            // again from an empty list.
            seen.clear();
            for (const Node& application : atspi.children(registry))
                if (atspi.name(application) == u"TALLUX")
                    walk(atspi, application, seen, 0);
            // The lists come with the pages, once the window is on screen.
            return std::count_if(seen.begin(), seen.end(),
                                 [](const Seen& s) { return s.role == u"page tab"; }) >= 3;
        },
        20000))
        << "the program never showed its tabs on the bus";
    // The collected tree, one line per node such as "page tab: Contatos", is printed with a failed
    // check to show what was on the bus.
    QStringList lines;
    for (const Seen& s : seen)
        lines << s.role + QStringLiteral(": ") + s.name;
    const std::string tree = lines.join(u'\n').toStdString();

    const auto has = [&](const QString& role, const QString& name) {
        return std::any_of(seen.begin(), seen.end(),
                           [&](const Seen& s) { return s.role == role && s.name == name; });
    };
    EXPECT_TRUE(has(QStringLiteral("frame"), QStringLiteral("TALLUX"))) << tree;
    // Names are compared exactly, so a changed translation of a tab's title fails here.
    for (const char* tab : {"Telefone", "Registros", "Contatos"})
        EXPECT_TRUE(has(QStringLiteral("page tab"), QString::fromUtf8(tab))) << tab << '\n' << tree;
    for (const Seen& s : seen) {
        // A list view may be reported under any of these three table and tree roles, so all of
        // them are accepted.
        if (s.role == u"page tab" || s.role == u"tree table" || s.role == u"tree" ||
            s.role == u"table") {
            EXPECT_FALSE(s.name.isEmpty()) << s.role.toStdString() << " without a name\n" << tree;
        }
    }
    // Exactly two are expected, the call log and the contacts. With the loop above, this proves
    // that both are there and both have a name; another table or tree in the window would change
    // the count.
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(),
                            [](const Seen& s) {
                                return s.role == u"tree table" || s.role == u"tree" ||
                                       s.role == u"table";
                            }),
              2)
        << tree;
    // Ends the program by its own command while the X server is still up; that server, declared
    // first, is the last local to be destroyed.
    EXPECT_EQ(copy.run({QStringLiteral("/exit")}).exitCode, 0);
}
