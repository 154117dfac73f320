// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Kamailio from Debian as the registrar, proxy and TLS server of a test, on
// 127.0.0.1 with a config of tests/fixtures/kamailio. By default the test's
// own authority signs the server's certificate (for 127.0.0.1 and
// localhost), so the program verifies the server as it would a real one,
// trusting only that authority; the server can instead show a certificate
// it signed itself, or one of the authority's for another name.
#include "support/Ports.h"

#include "app/AccountRecord.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <string>

namespace tallux::testing {

// Runs a throwaway SIP server for as long as its object lives, with its files in a temporary
// folder. The constructor makes keys and certificates with openssl, copies the config files with
// their fields filled in, adds the database tables, starts the process and waits until both ports
// answer. Each step needs the ones before it, and a failure just ends the constructor, so a test
// has to check started() and can print report() to see why. The certificate kind changes only what
// the server presents; both authority files are made for each kind.
enum class ServerCertificateKind { ByTestAuthority, SelfSigned, OtherName };

class Kamailio {
public:
    // Used twice, in the server's config and in aliceAccount, so the two sides cannot drift apart.
    static constexpr const char* kAlicePassword = "alice-s3cret";
    static constexpr const char* kBobPassword = "bob-s3cret";

    // Starts the config `name` with UDP on `udpPort` and TLS on `tlsPort`;
    // `values` fill further {{name}} fields of the config.
    Kamailio(const QString& name, int udpPort, int tlsPort, QMap<QString, QString> values = {},
             ServerCertificateKind kind = ServerCertificateKind::ByTestAuthority) {
        if (!makeCertificates(kind))
            return;
        // These inserts come after the caller's values and replace equal keys, so a test cannot
        // override the folder, the ports or the passwords through `values`.
        values.insert(QStringLiteral("dir"), m_dir.path());
        values.insert(QStringLiteral("udp_port"), QString::number(udpPort));
        values.insert(QStringLiteral("tls_port"), QString::number(tlsPort));
        values.insert(QStringLiteral("alice_password"), QString::fromLatin1(kAlicePassword));
        values.insert(QStringLiteral("bob_password"), QString::fromLatin1(kBobPassword));
        // Both files get the same values. They must be in the folder before the start below, since
        // the server reads its config from there.
        if (!copyFixture(name, values) || !copyFixture(QStringLiteral("tls.cfg"), values) ||
            !makeTextDatabase())
            return;
        m_process.setProgram(QStringLiteral("kamailio"));
        // -DD keeps the main process from turning into a daemon, so QProcess holds the real server
        // and can stop it; -E sends the log to standard error. -m and -M limit shared and private
        // memory to 64 and 8 megabytes.
        m_process.setArguments({QStringLiteral("-f"), m_dir.filePath(name), QStringLiteral("-DD"),
                                QStringLiteral("-E"), QStringLiteral("-m"), QStringLiteral("64"),
                                QStringLiteral("-M"), QStringLiteral("8"), QStringLiteral("-w"),
                                m_dir.path(), QStringLiteral("-P"),
                                m_dir.filePath(QStringLiteral("kamailio.pid"))});
        m_process.setWorkingDirectory(m_dir.path());
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        // Standard error is merged in, so the server's log lands in this file. Unlike a pipe, a
        // file cannot fill up and block the server when no one reads it.
        m_process.setStandardOutputFile(m_dir.filePath(QStringLiteral("kamailio.log")));
        m_process.start();
        if (!m_process.waitForStarted(5000))
            return;
        QElapsedTimer clock;
        clock.start();
        // A started process does not listen yet, so both ports are polled every 20 ms for up to 15
        // seconds. The loop also ends as soon as the process exits, for instance over a config
        // error, so a broken setup fails quickly.
        while (clock.elapsed() < 15000 && m_process.state() == QProcess::Running) {
            if (udpPortBound(udpPort) && tcpPortListening(tlsPort)) {
                m_started = true;
                return;
            }
            QThread::msleep(20);
        }
    }
    // Asks the server to end and gives it 5 seconds before killing it, so that its ports are free
    // for the next test. With no process running, the waits return at once.
    ~Kamailio() {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    Kamailio(const Kamailio&) = delete;
    Kamailio& operator=(const Kamailio&) = delete;

    bool started() const { return m_started; }
    // The authority that signed the server's certificate.
    QString authorityFile() const { return m_dir.filePath(QStringLiteral("ca.pem")); }
    // An authority that signed nothing here.
    QString otherAuthorityFile() const { return m_dir.filePath(QStringLiteral("other-ca.pem")); }
    // The certificate the server shows (PEM).
    QByteArray certificate() const {
        // Empty when the file was never made, as after a failed openssl run.
        QFile file(m_dir.filePath(QStringLiteral("server.pem")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QString address(int port) { return QStringLiteral("127.0.0.1:%1").arg(port); }
    // Alice's account at the server listening on UDP `udpPort`: it
    // registers there with her password.
    static AccountRecord aliceAccount(int udpPort) {
        // Needs no Kamailio object, only the port. Server and domain are the same address, as one
        // process is both registrar and proxy.
        AccountRecord account;
        account.server = account.domain = address(udpPort);
        account.username = QStringLiteral("alice");
        account.password = QString::fromLatin1(kAlicePassword);
        account.hasCredentials = true;
        account.transport = QStringLiteral("udp");
        return account;
    }
    QString log() const { return read(m_dir.filePath(QStringLiteral("kamailio.log"))); }
    std::string report() const {
        // Both texts go in with a single arg call; with chained calls, a "%2" inside the openssl
        // output would be taken for a place marker.
        return QStringLiteral("--- kamailio ---\n%1\n%2").arg(m_setupErrors, log()).toStdString();
    }

private:
    static QString read(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Runs one command to its end inside the folder, which is why the callers can use bare file
    // names such as server.key. A failure, a timeout or a missing openssl adds the command and its
    // output to m_setupErrors for report().
    bool openssl(const QStringList& arguments) {
        QProcess process;
        process.setWorkingDirectory(m_dir.path());
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("openssl"), arguments);
        const bool ok = process.waitForFinished(30000) &&
                        process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        if (!ok)
            m_setupErrors +=
                QStringLiteral("openssl %1:\n%2\n")
                    .arg(arguments.join(u' '), QString::fromUtf8(process.readAllStandardOutput()));
        return ok;
    }

    // Makes a self-signed certificate and its key: base "ca" gives ca.pem and ca.key. -nodes
    // leaves the key without a passphrase, as no one is there to type one, and two days of
    // validity are plenty for a test run.
    bool makeAuthority(const QString& base, const QString& name) {
        return openssl({QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                        QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                        QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                        QStringLiteral("-keyout"), base + QStringLiteral(".key"),
                        QStringLiteral("-out"), base + QStringLiteral(".pem"),
                        QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                        QStringLiteral("/CN=") + name});
    }

    bool makeCertificates(ServerCertificateKind kind) {
        const bool otherName = kind == ServerCertificateKind::OtherName;
        QFile extensions(m_dir.filePath(QStringLiteral("server.ext")));
        if (!extensions.open(QIODevice::WriteOnly))
            return false;
        extensions.write(otherName ? "subjectAltName=DNS:pbx.example.org\n"
                                   : "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
        extensions.write("extendedKeyUsage=serverAuth\n");
        // Closing writes out the buffered text before openssl, a separate process, reads the file.
        extensions.close();
        const QString subject =
            otherName ? QStringLiteral("/CN=pbx.example.org") : QStringLiteral("/CN=127.0.0.1");
        if (!makeAuthority(QStringLiteral("ca"), QStringLiteral("TALLUX test authority")) ||
            !makeAuthority(QStringLiteral("other-ca"), QStringLiteral("Unrelated authority")))
            return false;
        // Keeps the right names, so the missing trusted signer is the only thing wrong with it. It
        // is written to server.key and server.pem like the others, and the config needs no change.
        // The extensions come from -addext, as server.ext is not used here.
        if (kind == ServerCertificateKind::SelfSigned)
            return openssl(
                {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                 QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                 QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                 QStringLiteral("-keyout"), QStringLiteral("server.key"), QStringLiteral("-out"),
                 QStringLiteral("server.pem"), QStringLiteral("-days"), QStringLiteral("2"),
                 QStringLiteral("-subj"), subject, QStringLiteral("-addext"),
                 QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost")});
        // Two steps: a key with a signing request, then the authority's signature over it. The
        // alternative names come from server.ext in the second step. -CAcreateserial is needed
        // because a new authority has no serial number file yet.
        return openssl({QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                        QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                        QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                        QStringLiteral("server.key"), QStringLiteral("-out"),
                        QStringLiteral("server.csr"), QStringLiteral("-subj"), subject}) &&
               openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                        QStringLiteral("server.csr"), QStringLiteral("-CA"),
                        QStringLiteral("ca.pem"), QStringLiteral("-CAkey"),
                        QStringLiteral("ca.key"), QStringLiteral("-CAcreateserial"),
                        QStringLiteral("-out"), QStringLiteral("server.pem"),
                        QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"),
                        QStringLiteral("server.ext")});
    }

    // The tables of Debian's text database schema the presence modules use,
    // empty, in dbtext/ of the folder.
    bool makeTextDatabase() {
        const QString schema = QStringLiteral("/usr/share/kamailio/dbtext/kamailio/");
        // QFile::copy does not create folders, so dbtext has to exist before the first table is
        // copied.
        if (!QDir(m_dir.path()).mkpath(QStringLiteral("dbtext")))
            return false;
        for (const char* table :
             {"version", "presentity", "active_watchers", "watchers", "xcap", "pua"}) {
            const QString from = schema + QLatin1String(table);
            if (!QFile::exists(from))
                continue; // a config without presence does not need it
            if (!QFile::copy(from,
                             m_dir.filePath(QStringLiteral("dbtext/") + QLatin1String(table))))
                return false;
        }
        return true;
    }

    // Replaces each {{key}} with its value: with udpPort 15060, {{udp_port}} becomes 15060. Fields
    // without a value stay in the text as they are. A missing fixture and an empty one both count
    // as failure, since read() returns an empty string for either.
    bool copyFixture(const QString& name, const QMap<QString, QString>& values) {
        QString text = read(QStringLiteral(TALLUX_FIXTURES "/kamailio/") + name);
        if (text.isEmpty())
            return false;
        for (auto it = values.begin(); it != values.end(); ++it)
            text.replace(QStringLiteral("{{") + it.key() + QStringLiteral("}}"), it.value());
        QFile copy(m_dir.filePath(name));
        // Compares sizes in UTF-8 bytes, as write() counts bytes and not characters. The file is
        // closed on return, so its text is on disk before the server starts.
        return copy.open(QIODevice::WriteOnly) && copy.write(text.toUtf8()) == text.toUtf8().size();
    }

    // Declared before the process on purpose of order: members are destroyed in reverse, so the
    // folder is removed only after the process object is gone.
    QTemporaryDir m_dir;
    QProcess m_process;
    bool m_started = false;
    // Filled by openssl() alone; a failed fixture or table copy shows only as started() being
    // false.
    QString m_setupErrors;
};

} // namespace tallux::testing
