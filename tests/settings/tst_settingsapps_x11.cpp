// The Apps section on a real X server with a window manager: the add menu lists the
// applications with a window on the desktop under their installed names and icons,
// leaves out what a task bar leaves out and this program's own windows, and what is
// chosen through the window survives a restart. Also the section's screenshots.
#include "ScreenshotDir.h"
#include "SettingsRig.h"

#include "platform/AppIdentity.h"
#include "platform/Appearance.h"
#include "platform/X11Connection.h"
#include "platform/X11RunningApps.h"
#include "platform/X11WindowNames.h"
#include "settings/AppList.h"
#include "settings/AppsTab.h"
#include "settings/CaptureTab.h"
#include "settings/Row.h"
#include "settings/SegmentedPicker.h"
#include "settings/SettingsView.h"
#include "settings/SettingsWindowController.h"
#include "settings/Switch.h"

#include <QImage>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {

const QString termId = QStringLiteral("brindlark-test-term");
const QString termName = QStringLiteral("Brindlark Test Terminal");
const QColor termColour(200, 0, 200);

// The data folder of this run: set before anything reads the desktop's folders.
QTemporaryDir &dataHome()
{
    static QTemporaryDir dir;
    return dir;
}

void writeFile(const QString &path, const QByteArray &contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(contents);
}

// The top-level windows the window manager lists with this WM_CLASS class.
QList<xcb_window_t> windowsOfClass(X11Connection &x11, const QString &wmClass)
{
    xcb_connection_t *c = x11.connection();
    const QByteArray list = X11WindowNames::answer(
        c, X11WindowNames::ask(c, x11.root(), x11.atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW));
    QList<xcb_window_t> found;
    for (qsizetype at = 0; at + 4 <= list.size(); at += 4) {
        xcb_window_t window = XCB_NONE;
        std::memcpy(&window, list.constData() + at, 4);
        if (X11WindowNames(x11, window).collect().names.wmClass == wmClass)
            found << window;
    }
    return found;
}

bool hasState(X11Connection &x11, xcb_window_t window, const QByteArray &state)
{
    xcb_connection_t *c = x11.connection();
    const QByteArray value =
        X11WindowNames::answer(c, X11WindowNames::ask(c, window, x11.atom("_NET_WM_STATE"), XCB_ATOM_ATOM));
    const xcb_atom_t wanted = x11.atom(state);
    for (qsizetype at = 0; at + 4 <= value.size(); at += 4) {
        xcb_atom_t atom = XCB_NONE;
        std::memcpy(&atom, value.constData() + at, 4);
        if (atom == wanted)
            return true;
    }
    return false;
}

// Asks the window manager to keep the window off the task bar, the way pagers do.
void skipTaskbar(X11Connection &x11, xcb_window_t window)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = x11.atom("_NET_WM_STATE");
    event.data.data32[0] = 1; // add
    event.data.data32[1] = x11.atom("_NET_WM_STATE_SKIP_TASKBAR");
    event.data.data32[3] = 2; // from a pager
    xcb_send_event(x11.connection(), 0, x11.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char *>(&event));
    xcb_flush(x11.connection());
}

// Sets a window's type list, as its toolkit would.
void setWindowTypes(X11Connection &x11, xcb_window_t window, const QList<QByteArray> &types)
{
    QList<xcb_atom_t> atoms;
    for (const QByteArray &type : types)
        atoms << x11.atom(type);
    xcb_change_property(x11.connection(), XCB_PROP_MODE_REPLACE, window, x11.atom("_NET_WM_WINDOW_TYPE"),
                        XCB_ATOM_ATOM, 32, quint32(atoms.size()), atoms.constData());
    xcb_flush(x11.connection());
}

struct MenuVisit
{
    QStringList items;
    QImage chosenIcon;
    bool chosen = false;
};

// Clicks the add button and, while its menu is open, reads the items and clicks the one
// named `choose` (or closes the menu when there is none).
MenuVisit chooseFromMenu(AppList *list, const QString &choose)
{
    MenuVisit visit;
    QMenu *menu = list->addMenu();
    auto *poll = new QTimer;
    QElapsedTimer waited;
    waited.start();
    QObject::connect(poll, &QTimer::timeout, poll, [&, menu, poll] {
        if (!menu->isVisible()) {
            if (waited.elapsed() > 20000)
                poll->stop();
            return;
        }
        poll->stop();
        QAction *target = nullptr;
        for (QAction *action : menu->actions()) {
            visit.items << action->text();
            if (action->text() == choose)
                target = action;
        }
        if (!target) {
            menu->close();
            return;
        }
        visit.chosenIcon = target->icon().pixmap(16).toImage();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(target).center());
        visit.chosen = true;
    });
    poll->start(50);
    QPushButton *button = list->addButton();
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    if (!QTest::qWaitFor([menu] { return !menu->isVisible(); }, 20000))
        menu->close();
    delete poll;
    return visit;
}

bool near(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 && qAbs(a.blue() - b.blue()) < 40;
}

void click(QWidget *widget)
{
    QVERIFY(widget);
    QVERIFY(widget->isVisible());
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

} // namespace

class TestSettingsAppsX11 : public QObject
{
    Q_OBJECT

    std::unique_ptr<X11Connection> m_x11;
    std::unique_ptr<AppIdentity> m_identity;
    std::unique_ptr<X11RunningApps> m_running;
    QProcess m_term;
    QProcess m_skipped;
    QProcess m_dialog;

    SettingsEnvironment environment(SettingsRig &rig)
    {
        SettingsEnvironment environment = rig.environment();
        environment.appIdentity = m_identity.get();
        environment.runningApps = m_running.get();
        return environment;
    }

    AppsTab *appsOf(SettingsWindowController &controller)
    {
        auto *page = qobject_cast<CaptureTab *>(controller.view()->page());
        return page ? page->findChild<AppsTab *>() : nullptr;
    }

    static bool listed(RunningApps &running, const QString &appId)
    {
        for (const RunningApps::App &app : running.list())
            if (app.appId == appId)
                return true;
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(dataHome().isValid());
        m_x11 = X11Connection::open();
        QVERIFY(m_x11);
        m_identity = std::make_unique<AppIdentity>();
        m_running = std::make_unique<X11RunningApps>(m_x11.get(), *m_identity, QCoreApplication::applicationPid());

        // Our terminal, named and drawn by an entry of its own.
        m_term.start(QStringLiteral("xterm"), {"-class", "BrindlarkTestTerm", "-title", "named", "-e", "sleep", "600"});
        QVERIFY(m_term.waitForStarted());
        // One that keeps off the task bar.
        m_skipped.start(QStringLiteral("xterm"), {"-class", "BrindlarkSkipTerm", "-title", "skipped", "-e", "sleep", "600"});
        QVERIFY(m_skipped.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(windowsOfClass(*m_x11, QStringLiteral("BrindlarkSkipTerm")).size(), 1, 30000);
        const xcb_window_t skipped = windowsOfClass(*m_x11, QStringLiteral("BrindlarkSkipTerm")).first();
        skipTaskbar(*m_x11, skipped);
        QTRY_VERIFY_WITH_TIMEOUT(hasState(*m_x11, skipped, "_NET_WM_STATE_SKIP_TASKBAR"), 20000);
        // One that says it is a dialog.
        m_dialog.start(QStringLiteral("xterm"), {"-class", "BrindlarkDialogTerm", "-title", "dialog", "-e", "sleep", "600"});
        QVERIFY(m_dialog.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(windowsOfClass(*m_x11, QStringLiteral("BrindlarkDialogTerm")).size(), 1, 30000);
        setWindowTypes(*m_x11, windowsOfClass(*m_x11, QStringLiteral("BrindlarkDialogTerm")).first(),
                       {"_NET_WM_WINDOW_TYPE_DIALOG"});
        QTRY_VERIFY_WITH_TIMEOUT(listed(*m_running, termId), 30000);
        // A toolkit's own type ahead of the standard one: the first standard type decides.
        QTRY_COMPARE_WITH_TIMEOUT(windowsOfClass(*m_x11, QStringLiteral("BrindlarkTestTerm")).size(), 1, 30000);
        setWindowTypes(*m_x11, windowsOfClass(*m_x11, QStringLiteral("BrindlarkTestTerm")).first(),
                       {"_KDE_NET_WM_WINDOW_TYPE_OVERRIDE", "_NET_WM_WINDOW_TYPE_NORMAL"});
    }

    void cleanupTestCase()
    {
        for (QProcess *process : {&m_term, &m_skipped, &m_dialog}) {
            process->kill();
            process->waitForFinished();
        }
    }

    void runningAppsAreTheDesktopsTaskBarApps()
    {
        SettingsRig rig;
        AppModel &model = rig.f.build();
        SettingsWindowController controller(model, environment(rig));
        controller.show(SettingsTab::Apps);
        QVERIFY(QTest::qWaitForWindowExposed(controller.window()));

        const QList<RunningApps::App> apps = m_running->list();
        QStringList ids;
        for (const RunningApps::App &app : apps) {
            ids << app.appId;
            QVERIFY2(app.pid != QCoreApplication::applicationPid(), qPrintable(app.appId));
        }
        QVERIFY2(ids.contains(termId), qPrintable(ids.join(u',')));
        QVERIFY2(!ids.contains(QStringLiteral("BrindlarkSkipTerm")), qPrintable(ids.join(u',')));
        QVERIFY2(!ids.contains(QStringLiteral("BrindlarkDialogTerm")), qPrintable(ids.join(u',')));
        for (const RunningApps::App &app : apps) {
            if (app.appId == termId) {
                QCOMPARE(app.name, termName);
                QCOMPARE(app.iconName, termId);
                QCOMPARE(app.pid, m_term.processId());
            }
        }

        AppsTab *section = appsOf(controller);
        QVERIFY(section);
        const QStringList before = model.excludedApps();
        const MenuVisit visit = chooseFromMenu(section->excludedList(), termName);
        QVERIFY2(visit.chosen, qPrintable(visit.items.join(u',')));
        QVERIFY(!visit.items.contains(QStringLiteral("BrindlarkSkipTerm")));
        QVERIFY(!visit.items.contains(QStringLiteral("BrindlarkDialogTerm")));
        QVERIFY(!visit.items.contains(QCoreApplication::applicationName()));
        QCOMPARE(visit.items.count(termName), 1);
        // Its own icon, not the stand-in symbol.
        QVERIFY(near(visit.chosenIcon.pixelColor(8, 8), termColour));
        QCOMPARE(model.excludedApps(), before + QStringList{termId});
        QTRY_VERIFY(section->excludedList()->rows().size() == before.size() + 1);
        QCOMPARE(section->excludedList()->rows().last()->label(), termName);
    }

    void everyAppsSettingSurvivesARestart()
    {
        SettingsRig rig;
        AppModel &model = rig.f.build();
        auto controller = std::make_unique<SettingsWindowController>(model, environment(rig));
        controller->show(SettingsTab::Apps);
        QVERIFY(QTest::qWaitForWindowExposed(controller->window()));
        AppsTab *section = appsOf(*controller);
        QVERIFY(section);

        click(section->rulePicker()->buttons().at(1));
        QCOMPARE(model.appRule(), AppSettings::AppRule(AppSettings::AppRule::Only));
        QTRY_VERIFY(section->includedList()->addButton()->isVisible());
        QVERIFY(chooseFromMenu(section->includedList(), termName).chosen);
        QCOMPARE(model.includedApps(), QStringList{termId});

        const QStringList managers = model.excludedApps();
        Row *keepass = nullptr;
        for (Row *row : section->excludedList()->rows())
            if (row->label() == QLatin1String("KeePass2"))
                keepass = row;
        QVERIFY(keepass);
        click(keepass->control());
        QStringList kept = managers;
        kept.removeAll(QStringLiteral("keepass2"));
        QCOMPARE(model.excludedApps(), kept);

        click(section->copySwitch());
        QVERIFY(!model.clipboardFallback());

        controller.reset();
        rig.f.model.reset();
        UserDefaults again(rig.f.settingsPath(), rig.f.arguments);
        AppModel reread(rig.f.services({.defaults = &again}));
        QCOMPARE(reread.appRule(), AppSettings::AppRule(AppSettings::AppRule::Only));
        QCOMPARE(reread.includedApps(), QStringList{termId});
        QCOMPARE(reread.excludedApps(), kept);
        QVERIFY(!reread.clipboardFallback());
    }

    void screenshots_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("rightToLeft");
        QTest::newRow("light") << false << false;
        QTest::newRow("dark") << true << false;
        QTest::newRow("rtl") << false << true;
    }

    void screenshots()
    {
        QFETCH(bool, dark);
        QFETCH(bool, rightToLeft);
        Appearance::shared().force(dark);
        SettingsRig rig;
        if (rightToLeft)
            rig.f.uiLanguages = {QStringLiteral("ar")};
        AppModel &model = rig.f.build();
        model.setAppRule(AppSettings::AppRule::Only);
        model.setIncludedApps({termId, QStringLiteral("org.example.NotInstalled")});
        SettingsWindowController controller(model, environment(rig));
        controller.show(SettingsTab::Apps);
        QVERIFY(QTest::qWaitForWindowExposed(controller.window()));
        AppsTab *section = appsOf(controller);
        QVERIFY(section);
        QScrollBar *bar = controller.view()->scrollArea()->verticalScrollBar();
        QWidget *content = controller.view()->scrollArea()->widget();
        QTRY_VERIFY(bar->value() > 0
                    && bar->value() == std::min(section->mapTo(content, QPoint(0, 0)).y() - 24, bar->maximum()));
        QTest::qWait(100);
        const QString name = QStringLiteral("settings-apps-%1").arg(QString::fromLatin1(QTest::currentDataTag()));
        // The remove buttons sit at the trailing side.
        QWidget *remove = section->includedList()->rows().first()->control();
        QCOMPARE(remove->mapTo(section, QPoint(0, 0)).x() < section->width() / 2, rightToLeft);
        QVERIFY(!saveScreenshot(controller.window(), name).isEmpty());
        QVERIFY(!saveScreenshot(section, name + QStringLiteral("-section")).isEmpty());
        Appearance::shared().force(std::nullopt);
    }
};

int main(int argc, char **argv)
{
    // The scratch entry and icon, where the desktop's folders are looked for.
    const QString data = dataHome().path();
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    writeFile(data + QStringLiteral("/applications/") + termId + QStringLiteral(".desktop"),
              QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nIcon=%2\nExec=xterm\n"
                             "StartupWMClass=BrindlarkTestTerm\n")
                  .arg(termName, termId)
                  .toUtf8());
    writeFile(data + QStringLiteral("/icons/hicolor/index.theme"),
              "[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Fixed\n");
    QImage icon(48, 48, QImage::Format_ARGB32);
    icon.fill(termColour);
    QDir().mkpath(data + QStringLiteral("/icons/hicolor/48x48/apps"));
    icon.save(data + QStringLiteral("/icons/hicolor/48x48/apps/") + termId + QStringLiteral(".png"));

    QApplication app(argc, argv);
    TestSettingsAppsX11 test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settingsapps_x11.moc"
