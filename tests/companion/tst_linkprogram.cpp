// The real program's link in a network namespace of its own, with a keyring, a
// system bus and Avahi (desktop-session.sh --needs dbus,keyring,avahi): a TLS
// client with the stored code links, the link is announced, and without Avahi
// it still links with one line said.
#include "PskClient.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>
#include <QtTest>

namespace {

// Unusual enough not to turn up in the program's output by chance, since the test searches that
// output for it. It is pasted into JSON unescaped, so it must hold no quotes or backslashes.
const QByteArray companionName = "Hidden Phone Name 4711";

QProcessEnvironment environment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The animation view's web engine refuses to run as root in a sandbox; tests only.
    env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    return env;
}

// `seen` keeps everything read so far and is handed from call to call, so a text that came earlier
// is found at once. Gives up after 30 s or as soon as the program is no longer running.
bool waitForLine(QProcess &program, QByteArray &seen, const QByteArray &text)
{
    QElapsedTimer waited;
    waited.start();
    while (!seen.contains(text)) {
        if (waited.elapsed() > 30000 || program.state() != QProcess::Running)
            return false;
        program.waitForReadyRead(200);
        seen += program.readAll();
    }
    return true;
}

// Empty when the lookup prints nothing, which callers take as no code stored.
QString storedCode()
{
    QProcess lookup;
    lookup.start(QStringLiteral("secret-tool"), {QStringLiteral("lookup"), QStringLiteral("service"),
                                                 QStringLiteral("app.brindlark"), QStringLiteral("account"),
                                                 QStringLiteral("pairing-code")});
    lookup.waitForFinished(10000);
    return QString::fromUtf8(lookup.readAllStandardOutput()).trimmed();
}

// The payloads of whole frames in `bytes`.
QStringList caseNames(const QByteArray &bytes)
{
    // A frame is a four-byte big-endian length and then the JSON. For {"pong":{}} the length is
    // 11, so `at` moves from 0 to 15. An unfinished frame at the end is left out.
    QStringList names;
    qsizetype at = 0;
    while (bytes.size() - at >= 4) {
        const quint32 length = qFromBigEndian<quint32>(bytes.constData() + at);
        if (bytes.size() - at - 4 < qsizetype(length))
            break;
        const QJsonObject object = QJsonDocument::fromJson(bytes.mid(at + 4, length)).object();
        // Anything but an object with one key gives an empty name: the frame still counts and
        // shows up in a comparison.
        names << (object.size() == 1 ? object.keys().constFirst() : QString());
        at += 4 + length;
    }
    return names;
}

// An openssl client with the code: says hello and gives back the first three messages.
QStringList linkWithOpenssl(const QString &code, quint16 port)
{
    QProcess client;
    client.start(QStringLiteral("openssl"),
                 {QStringLiteral("s_client"), QStringLiteral("-connect"), QStringLiteral("127.0.0.1:%1").arg(port),
                  QStringLiteral("-tls1_2"), QStringLiteral("-psk"), QString::fromLatin1(PskClient::keyFor(code).toHex()),
                  QStringLiteral("-psk_identity"), QStringLiteral("brindlark"), QStringLiteral("-quiet")});
    if (!client.waitForStarted())
        return {};
    // Goes into the process's input pipe, where it waits until the client has linked.
    client.write(PskClient::frame(R"({"hello":{"_0":{"name":")" + companionName + R"(","version":1}}})"));
    QByteArray received;
    (void)QTest::qWaitFor([&] {
        // The bytes are parsed from the start each time, since a frame may arrive split. A client
        // that exits ends the wait early.
        received += client.readAllStandardOutput();
        return caseNames(received).size() >= 3 || client.state() != QProcess::Running;
    }, 30000);
    // With -quiet the client would stay connected. Killing it is also what makes the program
    // report an unlinked companion.
    client.kill();
    client.waitForFinished();
    return caseNames(received);
}

bool browsedOn(quint16 port)
{
    return QTest::qWaitFor([&] {
        QProcess avahi;
        avahi.start(QStringLiteral("avahi-browse"), {QStringLiteral("-rtp"), QStringLiteral("_brindlark._tcp")});
        if (!avahi.waitForFinished(15000))
            return false;
        for (const QByteArray &line : avahi.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> fields = line.split(';');
            // A line starting with "=" is a resolved service, and its ninth field is the port.
            // Other lines have no port yet.
            if (fields.size() >= 9 && fields[0] == "=" && fields[8].toUInt() == port)
                return true;
        }
        return false;
    }, 30000);
}

// Starts the program on the test's environment, its output and errors on one channel.
bool start(QProcess &program)
{
    program.setProcessEnvironment(environment());
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(BRINDLARK_PROGRAM), {});
    return program.waitForStarted();
}

// Asks the program to end and kills it only after 20 s. The last read adds what was said while
// shutting down, so checks made afterwards cover the whole run.
void quit(QProcess &program, QByteArray &output)
{
    program.terminate();
    if (!program.waitForFinished(20000)) {
        program.kill();
        program.waitForFinished();
    }
    output += program.readAll();
}

} // namespace

// The order of the slots matters: the second test stops the Avahi daemon and does not start it
// again, while the first needs it.
class TestLinkProgram : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void linksAndIsAnnounced();
    void linksWithoutAvahi();
};

void TestLinkProgram::linksAndIsAnnounced()
{
    QProcess program;
    QVERIFY(start(program));
    QByteArray output;
    QVERIFY2(waitForLine(program, output, "link is listening on port 47611"), output.constData());
    QString code;
    // Asked repeatedly, because the code may reach the keyring after the listening line is
    // printed.
    QVERIFY(QTest::qWaitFor([&] { return !(code = storedCode()).isEmpty(); }, 20000));

    QCOMPARE(linkWithOpenssl(code, 47611),
             (QStringList{QStringLiteral("hello"), QStringLiteral("state"), QStringLiteral("cards")}));
    QVERIFY(browsedOn(47611));
    // Waits for the end of the connection to be reported before quitting, so that line too is
    // searched for the name and the code.
    QVERIFY2(waitForLine(program, output, "companion unlinked"), output.constData());
    quit(program, output);
    QVERIFY2(!output.contains(companionName), output.constData());
    QVERIFY2(!output.contains(code.toUtf8()), "the pairing code was logged");
    QVERIFY(!output.contains("not advertised"));
}

void TestLinkProgram::linksWithoutAvahi()
{
    QCOMPARE(QProcess::execute(QStringLiteral("avahi-daemon"), {QStringLiteral("--kill")}), 0);
    // The kill request may return before the daemon is gone; --check fails once none is running.
    QVERIFY(QTest::qWaitFor([] { return QProcess::execute(QStringLiteral("avahi-daemon"), {QStringLiteral("--check")}) != 0; },
                            20000));
    QProcess program;
    QVERIFY(start(program));
    QByteArray output;
    QVERIFY2(waitForLine(program, output, "link is not advertised on the local network"), output.constData());
    const QString code = storedCode();
    QVERIFY(!code.isEmpty());
    QCOMPARE(linkWithOpenssl(code, 47611).size(), 3);
    quit(program, output);
    // Counted after quitting: linking and shutting down must not repeat the line.
    QCOMPARE(output.count("link is not advertised on the local network"), 1);
}

QTEST_GUILESS_MAIN(TestLinkProgram)
#include "tst_linkprogram.moc"
