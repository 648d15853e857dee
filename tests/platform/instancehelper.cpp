// A program for the single-instance tests, run as several processes:
//   instance_helper <name> <history dir> [arguments…]
// The first one to claim <name> becomes the running instance: it builds a
// controller on fakes, prints "ready", and for every later launch prints what
// that launch led to ("sign-in <code>", "settings shown") and then "handled".
// A later launch hands its arguments over, prints "handed over" and exits.
// A quit signal ends the running one the normal way: the history is saved.
#include "AppFixture.h"

#include "app/AppDelegate.h"
#include "platform/QuitSignals.h"
#include "platform/SingleInstance.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    SingleInstance instance(args.at(1));
    switch (instance.claim(args.mid(3))) {
    case SingleInstance::Role::Secondary:
        say(QStringLiteral("handed over"));
        return 0;
    case SingleInstance::Role::Failed:
        return 3;
    case SingleInstance::Role::Primary:
        break;
    }
    if (!QuitSignals::install())
        return 4;

    AppFixture f;
    f.account.baseURL = QUrl(QStringLiteral("https://service.invalid/"));
    AppServices services = f.services();
    services.historyDirectory = args.at(2);
    f.model = std::make_unique<AppModel>(services);
    AppDelegate delegate(*f.model, f.clock);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, &AppDelegate::willTerminate);
    delegate.launch(false, true);
    // Something to save: a question asked before the quit.
    f.model->askTyped(QStringLiteral("a question asked before quitting"));

    QObject::connect(&instance, &SingleInstance::received, &delegate, [&](const QStringList &arguments) {
        const qsizetype signIns = f.account.signIns.size();
        const qsizetype shown = f.windows.settingsShown.size();
        delegate.handleLaunchArguments(arguments);
        for (qsizetype i = signIns; i < f.account.signIns.size(); ++i)
            say(QStringLiteral("sign-in ") + f.account.signIns.at(i).first);
        if (f.windows.settingsShown.size() > shown)
            say(QStringLiteral("settings shown"));
        say(QStringLiteral("handled"));
    });
    say(QStringLiteral("ready"));
    return app.exec();
}
