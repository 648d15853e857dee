// The fake hosted service as a program, to try Brindlark by hand:
//   fake-hosted-service [port]
//   BRINDLARK_API_URL=http://127.0.0.1:<port>/ BRINDLARK_HOSTED_ANSWERS_ENABLED=1 make run
// Sign-in pages sign in at once; answers replay a recorded stream; the remote
// configuration announces itself. Type "revoke" and Enter to refuse every token.
#include "FakeHostedService.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTextStream>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const quint16 port = argc > 1 ? quint16(QByteArray(argv[1]).toUShort()) : 0;
    FakeHostedService service;
    QFile stream(QStringLiteral(BRINDLARK_TEST_DATA_DIR "/fixtures/streams/basic_text.sse"));
    if (stream.open(QIODevice::ReadOnly))
        service.answerStream = stream.readAll();
    service.configBody = R"({"schema":1,"linux":{"defaultModel":"claude-sonnet-5-5",)"
                         R"("announcement":{"id":"fake-1","text":{"en":"Answers come from the fake hosted service."}}}})";
    if (!service.listen(port)) {
        std::fprintf(stderr, "cannot listen on port %u\n", unsigned(port));
        return 1;
    }
    std::printf("BRINDLARK_API_URL=%s\n", qPrintable(service.baseText()));
    std::fflush(stdout);

    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char line[256];
        if (!std::fgets(line, sizeof line, stdin)) {
            input.setEnabled(false);
            return;
        }
        if (QByteArray(line).trimmed() == "revoke") {
            service.revokeAll();
            std::printf("every token revoked\n");
            std::fflush(stdout);
        }
    });
    return app.exec();
}
