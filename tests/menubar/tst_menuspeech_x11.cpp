// The menu window's lists as the Orca screen reader speaks them, on a desktop where
// Orca runs (speech to a null sound device, its debug log the record of what it
// said) and keys come from the X server. A list is heard by its label, its kind and
// its entry as the keyboard reaches it, and a closed list says its new entry when
// Down changes it, as Orca speaks GTK's lists ("Mode combo box." "Balloon.").
#include "MenuTestState.h"
#include "OrcaLog.h"
#include "X11TestClient.h"

#include "menubar/ui/MenuCombo.h"
#include "menubar/ui/MenuView.h"
#include "menubar/ui/MenuWindow.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <QtTest>

class TestMenuSpeech : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void listsAreHeardWithTheirEntry_data();
    void listsAreHeardWithTheirEntry();
    void downOnAClosedListSaysTheNewEntry();

private:
    // Gives the keyboard to the stop before `target` and Tabs once, with a key from
    // the X server, to reach it (one focus change: Orca falls behind a burst of
    // them on a loaded machine). Returns the mark of Orca's log before the Tab, or
    // -1 when the Tab did not reach `target`.
    qint64 enter(QWidget *target);
    // Waits until Orca has said, after `mark`, utterances matching `patterns` in this
    // order (others may come between).
    bool saidInOrder(qint64 mark, const QStringList &patterns, int timeoutMs = 30000) const;
    MenuCombo *list(const QString &name) const;

    X11TestClient m_x;
    AppFixture m_f;
    AppModel *m_model = nullptr;
    std::unique_ptr<MenuWindow> m_window;
    OrcaLog m_orca;
};

void TestMenuSpeech::initTestCase()
{
    QVERIFY(m_x.ok());
    QVERIFY2(m_orca.isRunning(), qPrintable(m_orca.whyNotRunning()));
    // The bridge comes up once the accessibility bus answers; a window shown before
    // that is never announced to Orca, which then knows no active window to speak for.
    QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);
    m_model = &MenuTestState::everyday(m_f);
    m_window = std::make_unique<MenuWindow>(*m_model, [] {}, [](const QUrl &) { return true; });
    MenuCombo *mode = list(QStringLiteral("modeMenu"));
    QVERIFY(mode);
    QVERIFY(m_window->open(QRect(), QPoint(900, 300)));
    QTRY_VERIFY_WITH_TIMEOUT(m_window->isVisible(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget *>(m_window->view()->askBox()),
                              10000);
    // Orca speaks for the window once the bridge reports to it, which the bridge does
    // in its own time, and on a loaded machine Orca lags far behind: the list is
    // entered again until Orca names it.
    bool speaking = false;
    for (int attempt = 0; attempt < 3 && !speaking; ++attempt) {
        const qint64 mark = enter(mode);
        QVERIFY(mark >= 0);
        speaking = !m_orca.waitForSpoken(mark, QRegularExpression(QStringLiteral("combo box")), 40000).isNull();
    }
    QVERIFY2(speaking, qPrintable(QStringLiteral("Orca never spoke the menu window's lists: %1")
                                      .arg(m_orca.spokenSinceText(0))));
}

void TestMenuSpeech::cleanupTestCase()
{
    m_window.reset();
}

MenuCombo *TestMenuSpeech::list(const QString &name) const
{
    return m_window->view()->findChild<MenuCombo *>(name);
}

qint64 TestMenuSpeech::enter(QWidget *target)
{
    const QList<QWidget *> stops = m_window->view()->focusOrder();
    const qsizetype at = stops.indexOf(target);
    if (at < 0)
        return -1;
    QWidget *before = stops.at((at + stops.size() - 1) % stops.size());
    const qint64 settle = m_orca.mark();
    before->setFocus(Qt::TabFocusReason);
    if (!QTest::qWaitFor([before] { return QApplication::focusWidget() == before; }, 5000))
        return -1;
    // Orca has spoken the stop before (it lags far behind on a loaded machine, and
    // says nothing when the focus comes back to where it last was).
    m_orca.waitForSpoken(settle, QRegularExpression(QStringLiteral(".")), 10000);
    const qint64 mark = m_orca.mark();
    m_x.type({}, XK_Tab);
    if (!QTest::qWaitFor([target] { return QApplication::focusWidget() == target; }, 5000))
        return -1;
    return mark;
}

bool TestMenuSpeech::saidInOrder(qint64 mark, const QStringList &patterns, int timeoutMs) const
{
    return QTest::qWaitFor(
        [&] {
            qsizetype next = 0;
            for (const QString &said : m_orca.spokenSince(mark))
                if (next < patterns.size() && QRegularExpression(patterns.at(next)).match(said).hasMatch())
                    ++next;
            return next == patterns.size();
        },
        timeoutMs);
}

// Orca's own utterance for a text, as it ends a phrase with a full stop.
static QString utterance(const QString &text)
{
    return QStringLiteral("^%1\\.?$").arg(QRegularExpression::escape(text));
}

void TestMenuSpeech::listsAreHeardWithTheirEntry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("label");
    QTest::newRow("Mode") << QStringLiteral("modeMenu") << QStringLiteral("Mode");
    QTest::newRow("Show answers") << QStringLiteral("showAnswersMenu") << QStringLiteral("Show answers");
    QTest::newRow("When I select something") << QStringLiteral("actionMenu")
                                             << QStringLiteral("When I select something");
    QTest::newRow("Answer style") << QStringLiteral("styleMenu") << QStringLiteral("Answer style");
}

// As GTK's: "Mode combo box." and then the entry, "Balloon.".
void TestMenuSpeech::listsAreHeardWithTheirEntry()
{
    QFETCH(QString, name);
    QFETCH(QString, label);
    MenuCombo *box = list(name);
    QVERIFY(box);
    QVERIFY(!box->currentText().isEmpty());
    const qint64 mark = enter(box);
    QVERIFY(mark >= 0);
    QVERIFY2(saidInOrder(mark, {QStringLiteral("^%1 combo box").arg(QRegularExpression::escape(label)),
                                utterance(box->currentText())}),
             qPrintable(QStringLiteral("expected \"%1 combo box.\" \"%2.\"; %3")
                            .arg(label, box->currentText(), m_orca.spokenSinceText(mark))));
}

// Down on a closed list chooses the next entry at once; Orca says it.
void TestMenuSpeech::downOnAClosedListSaysTheNewEntry()
{
    MenuCombo *box = list(QStringLiteral("styleMenu"));
    QVERIFY(box);
    QVERIFY(box->count() > 1);
    qint64 mark = enter(box);
    QVERIFY(mark >= 0);
    // The focus has been spoken before the key comes.
    QVERIFY2(saidInOrder(mark, {QStringLiteral("^Answer style combo box")}), qPrintable(m_orca.spokenSinceText(mark)));

    const int before = box->currentIndex();
    const bool down = before + 1 < box->count();
    mark = m_orca.mark();
    m_x.type({}, down ? XK_Down : XK_Up);
    QTRY_VERIFY_WITH_TIMEOUT(box->currentIndex() != before, 10000);
    QVERIFY2(!box->view()->isVisible(), "the key opened the list");
    const QString entry = box->currentText();
    QVERIFY2(saidInOrder(mark, {utterance(entry)}),
             qPrintable(QStringLiteral("expected \"%1.\"; %2").arg(entry, m_orca.spokenSinceText(mark))));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(box));
}

QTEST_MAIN(TestMenuSpeech)
#include "tst_menuspeech_x11.moc"
