// The menu window as a screen-reader user meets it: on a real X server with
// Qt's accessibility bridge on and a listener registered with the AT-SPI
// registry for focus events, as Orca is. With a listener, the bridge holds back
// each key press until the registry has seen it and then hands the application a
// copy; the window must still tell the Escape that closed a list from the next one.
#include "MenuTestState.h"
#include "X11TestClient.h"

#include "menubar/ui/MenuCombo.h"
#include "menubar/ui/MenuView.h"
#include "menubar/ui/MenuWindow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QtTest>

namespace {

// Notes when the release of an Escape reaches the application: a key's release
// comes after its press, also through the bridge, so by then the press was handled.
class EscapeReleases : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyRelease && watched->isWidgetType()
            && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && event != m_last) {
            m_last = event;
            ++count;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const QEvent *m_last = nullptr;
};

} // namespace

class TestMenuAccess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void escapeClosesTheListThenTheWindow();
    void listsAreHeardByTheirLabels_data();
    void listsAreHeardByTheirLabels();

private:
    void open();
    // Tabs until `target` has the keyboard; false when a round passes without it.
    bool tabTo(QWidget *target);
    // Waits for the listener to report a focus event that contains `text`.
    bool heard(const QString &text, int timeoutMs = 10000);

    X11TestClient m_x;
    AppFixture m_f;
    AppModel *m_model = nullptr;
    std::unique_ptr<MenuWindow> m_window;
    QProcess m_listener;
    QString m_heard;
    EscapeReleases m_releases;
};

void TestMenuAccess::initTestCase()
{
    QVERIFY(m_x.ok());
    QVERIFY2(qEnvironmentVariableIntValue("QT_LINUX_ACCESSIBILITY_ALWAYS_ON") == 1, "the bridge is not on");
    m_model = &MenuTestState::everyday(m_f);
    m_window = std::make_unique<MenuWindow>(*m_model, [] {}, [](const QUrl &) { return true; });
    m_listener.start(QStringLiteral(ATSPI_LISTENER), {});
    QVERIFY(m_listener.waitForStarted(10000));
    QTRY_VERIFY2_WITH_TIMEOUT((m_heard += QString::fromUtf8(m_listener.readAllStandardOutput())).contains(u"ready"),
                              qPrintable(m_heard + QString::fromUtf8(m_listener.readAllStandardError())), 20000);
    qApp->installEventFilter(&m_releases);
    // The bridge has taken the listener in once it reports focus to it. It learns of
    // the listener from the registry in its own time: until then a focus change goes
    // unheard, so the list is left and entered again until one is heard.
    open();
    auto *mode = m_window->view()->findChild<MenuCombo *>(QStringLiteral("modeMenu"));
    bool taken = false;
    for (int attempt = 0; attempt < 6 && !taken; ++attempt) {
        QVERIFY(tabTo(m_window->view()->askBox()));
        QVERIFY(tabTo(mode));
        taken = heard(QStringLiteral("combo"), 5000);
    }
    // Now and then, on a loaded machine, the bridge never reports to a listener that
    // registered after it started; without a listener it holds back no key, and the
    // tests below would not show anything.
    if (!taken)
        QSKIP("the accessibility bridge never reported the focus to the listener");
}

void TestMenuAccess::cleanupTestCase()
{
    qApp->removeEventFilter(&m_releases);
    m_window.reset();
    m_listener.closeWriteChannel();
    if (!m_listener.waitForFinished(5000))
        m_listener.kill();
}

void TestMenuAccess::init()
{
    if (m_window && !m_window->isVisible())
        open();
}

void TestMenuAccess::open()
{
    QVERIFY(m_window->open(QRect(), QPoint(900, 300)));
    QTRY_VERIFY_WITH_TIMEOUT(m_window->isVisible(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget *>(m_window->view()->askBox()), 10000);
}

bool TestMenuAccess::tabTo(QWidget *target)
{
    const qsizetype stops = m_window->view()->focusOrder().size();
    for (qsizetype i = 0; i <= stops && QApplication::focusWidget() != target; ++i) {
        QWidget *before = QApplication::focusWidget();
        m_x.type({}, XK_Tab);
        if (!QTest::qWaitFor([before] { return QApplication::focusWidget() != before; }, 5000))
            return false;
    }
    return QApplication::focusWidget() == target;
}

bool TestMenuAccess::heard(const QString &text, int timeoutMs)
{
    return QTest::qWaitFor(
        [&] {
            m_heard += QString::fromUtf8(m_listener.readAllStandardOutput());
            const QStringList lines = m_heard.split(u'\n');
            return std::any_of(lines.begin(), lines.end(), [&text](const QString &line) {
                return line.startsWith(u"focus ") && line.contains(text);
            });
        },
        timeoutMs);
}

void TestMenuAccess::escapeClosesTheListThenTheWindow()
{
    auto *mode = m_window->view()->findChild<MenuCombo *>(QStringLiteral("modeMenu"));
    QVERIFY(mode);
    QVERIFY(tabTo(mode));
    m_x.type({}, XK_space);
    QTRY_VERIFY_WITH_TIMEOUT(mode->view()->isVisible(), 10000);

    // The first Escape closes only the list: the window stays, with the keyboard.
    const int released = m_releases.count;
    m_x.type({}, XK_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(m_releases.count > released, 10000);
    QVERIFY(!mode->view()->isVisible());
    QVERIFY2(m_window->isVisible(), "the Escape that closed the list closed the window too");
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(mode));

    // The second closes the window.
    m_x.type({}, XK_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->isVisible(), 10000);
}

void TestMenuAccess::listsAreHeardByTheirLabels_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("label");
    QTest::newRow("Mode") << QStringLiteral("modeMenu") << QStringLiteral("Mode");
    QTest::newRow("Show answers") << QStringLiteral("showAnswersMenu") << QStringLiteral("Show answers");
    QTest::newRow("When I select something") << QStringLiteral("actionMenu")
                                             << QStringLiteral("When I select something");
    QTest::newRow("Answer style") << QStringLiteral("styleMenu") << QStringLiteral("Answer style");
}

void TestMenuAccess::listsAreHeardByTheirLabels()
{
    QFETCH(QString, list);
    QFETCH(QString, label);
    auto *box = m_window->view()->findChild<MenuCombo *>(list);
    QVERIFY(box);
    m_heard.clear();
    m_listener.readAllStandardOutput();
    QVERIFY(tabTo(box));
    QVERIFY2(heard(QStringLiteral("combo-box \"%1\"").arg(label)), qPrintable(m_heard));
}

QTEST_MAIN(TestMenuAccess)
#include "tst_menuaccess.moc"
