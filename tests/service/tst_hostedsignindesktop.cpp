// The real program against the fake hosted service on a scratch desktop: a browser
// sign-in comes back through the desktop's own handlers (xdg-open runs a fake
// browser for http, which follows the sign-in page to the brindlark:// link, which
// the installed desktop entry hands to the running program). The token ends in the
// keyring under its name, in no file and no log line, and the same link again asks
// the service for nothing.
//
// Until a window offers the sign-in, the test keeps the pending sign-in in the
// keyring itself, as the account's start does, and opens the page with xdg-open.
#include "FakeHostedService.h"
#include "platform/LibsecretStore.h"
#include "service/BrindlarkAccount.h"

#include <QDirIterator>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

#include <csignal>

namespace {

// The fake browser: fetches the page without following its redirect and opens the
// address it sends the browser to, as a browser hands an unknown scheme to the desktop.
int runFakeBrowser(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(QString::fromLocal8Bit(argv[2])));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = network.get(request);
    QObject::connect(reply, &QNetworkReply::finished, &app, [reply] {
        const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        const int code = target.isEmpty() ? 3 : QProcess::execute(QStringLiteral("xdg-open"), {target.toString()});
        QCoreApplication::exit(code);
    });
    return app.exec();
}

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // The fake service answers from this event loop: wait without blocking it.
    if (!QTest::qWaitFor([&process] { return process.state() == QProcess::NotRunning; }, 60000))
        return false;
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

class TestHostedSignInDesktop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signInThroughTheDesktop();
};

void TestHostedSignInDesktop::signInThroughTheDesktop()
{
    FakeHostedService service;
    QVERIFY(service.listen());
    const QString base = service.baseText();

    // The brindlark:// handler and a fake browser for http.
    QVERIFY(run(QStringLiteral(BRINDLARK_SOURCE_DIR "/scripts/install-desktop-entry.sh"), {BRINDLARK_PROGRAM}));
    const QString applications = QDir::home().filePath(QStringLiteral(".local/share/applications"));
    QFile browser(applications + QStringLiteral("/fake-browser.desktop"));
    QVERIFY(browser.open(QIODevice::WriteOnly));
    browser.write("[Desktop Entry]\nType=Application\nName=Fake browser\nExec="
                  + QCoreApplication::applicationFilePath().toUtf8()
                  + " --fake-browser %u\nMimeType=x-scheme-handler/http;\nNoDisplay=true\n");
    browser.close();
    QVERIFY(run(QStringLiteral("xdg-mime"), {"default", "fake-browser.desktop", "x-scheme-handler/http"}));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    environment.insert(QStringLiteral("BRINDLARK_API_URL"), base);
    environment.insert(QStringLiteral("BRINDLARK_HOSTED_ANSWERS_ENABLED"), QStringLiteral("1"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray output;
    connect(&program, &QProcess::readyRead, this, [&] { output += program.readAll(); });
    program.start(QStringLiteral(BRINDLARK_PROGRAM), {});
    QVERIFY(program.waitForStarted());
    QTRY_VERIFY2_WITH_TIMEOUT(output.contains("started: "), output.constData(), 60000);

    // The sign-in as the account starts it: the verifier in the keyring, the challenge
    // in the page's address.
    LibsecretStore keyring;
    QByteArray random(32, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(random.data()), 8);
    const QString verifier = BrindlarkAccount::encodeVerifier(random);
    const BrindlarkAccount::PendingSignIn pending{verifier,
                                                  StrictJson::toReferenceSeconds(QDateTime::currentDateTimeUtc())};
    QVERIFY(keyring.write(QStringLiteral("account-browser-proof-") + base, QString::fromUtf8(pending.write())));
    const QString page = base + QStringLiteral("signin?app_challenge=") + BrindlarkAccount::challengeFor(verifier);
    QVERIFY(run(QStringLiteral("xdg-open"), {page}));

    // Signed in: the token is in the keyring under its name and the account was read.
    const QString tokenName = QStringLiteral("account-token-") + base;
    QTRY_VERIFY2_WITH_TIMEOUT(keyring.read(tokenName).found(), output.constData(), 60000);
    const QString token = keyring.read(tokenName).value;
    QCOMPARE(token, service.lastIssuedToken());
    QTRY_VERIFY_WITH_TIMEOUT(!service.requests(QStringLiteral("/api/v1/account")).isEmpty(), 60000);
    QCOMPARE(service.requests(QStringLiteral("/api/v1/account")).last().header("Authorization"),
             "Bearer " + token.toUtf8());
    QVERIFY(!keyring.read(QStringLiteral("account-browser-proof-") + base).found());
    QVERIFY2(service.problems().isEmpty(), qPrintable(service.problems().join(QLatin1Char(0x0a))));

    // The same link again: handed over, and nothing is asked of the service.
    const qsizetype exchanges = service.requests(QStringLiteral("/api/v1/activate")).size();
    QCOMPARE(exchanges, 1);
    QVERIFY(run(QStringLiteral("xdg-open"), {service.lastActivateLink()}));
    QTRY_VERIFY_WITH_TIMEOUT(output.count("sign-in link received") >= 2, 60000);
    QTest::qWait(500);
    QCOMPARE(service.requests(QStringLiteral("/api/v1/activate")).size(), exchanges);

    ::kill(pid_t(program.processId()), SIGTERM);
    QTRY_VERIFY_WITH_TIMEOUT(program.state() == QProcess::NotRunning, 60000);
    output += program.readAll();

    // The token and the code are in no log line and no file outside the keyring.
    QVERIFY(!output.contains(token.toUtf8()));
    QVERIFY(!output.contains(service.lastCode().toUtf8()));
    QDirIterator files(QDir::homePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (path.contains(QLatin1String("/.local/share/keyrings/")) || QFileInfo(path).size() > 16 * 1024 * 1024)
            continue;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            QVERIFY2(!file.readAll().contains(token.toUtf8()), qPrintable(path));
    }
}

int main(int argc, char **argv)
{
    if (argc >= 3 && qstrcmp(argv[1], "--fake-browser") == 0)
        return runFakeBrowser(argc, argv);
    QCoreApplication app(argc, argv);
    TestHostedSignInDesktop test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hostedsignindesktop.moc"
