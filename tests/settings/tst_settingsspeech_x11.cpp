// The Settings window's choice groups and lists as the Orca screen reader speaks
// them, on a desktop where Orca runs (speech to a null sound device, its debug log
// the record of what it said) and keys come from the X server. A choice group is
// heard by its name as the keyboard enters it, as Qt's group box is ("Theme panel."),
// then its chosen option as a radio button; a list by its label, its kind and its
// entry, as Orca speaks GTK's lists; a text field by its name and its kind.
#include "AppsRig.h"
#include "OrcaLog.h"
#include "X11TestClient.h"

#include "settings/SettingsState.h"
#include "settings/SettingsView.h"
#include "settings/TabButton.h"

#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Orca's own utterance for a text, as it ends a phrase with a full stop.
QString utterance(const QString &text)
{
    return QStringLiteral("^%1\\.?$").arg(QRegularExpression::escape(text));
}

// The chosen one of the options that `option` belongs to (checkable buttons of one parent).
QAbstractButton *chosenBeside(QAbstractButton *option)
{
    const QList<QAbstractButton *> siblings =
        option->parentWidget()->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly);
    for (QAbstractButton *each : siblings)
        if (each->isCheckable() && each->isChecked())
            return each;
    return nullptr;
}

} // namespace

class TestSettingsSpeech : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void heardAsTheKeyboardEnters_data();
    void heardAsTheKeyboardEnters();

private:
    bool show(SettingsTab tab);
    // Gives the keyboard to the Tab stop before `target` and Tabs, with keys from the
    // X server, until `target` has it (few focus changes: Orca falls behind a burst
    // of them on a loaded machine). Returns the mark of Orca's log before the first
    // Tab, or -1 when `target` was not reached.
    qint64 enter(QWidget *target);
    // Waits until Orca has said, after `mark`, utterances matching `patterns` in this
    // order (others may come between).

    X11TestClient m_x;
    OrcaLog m_orca;
    std::unique_ptr<AppsRig> m_rig;
    SettingsState m_state;
    std::unique_ptr<SettingsView> m_view;
};

void TestSettingsSpeech::initTestCase()
{
    QVERIFY(m_x.ok());
    QVERIFY2(m_orca.isRunning(), qPrintable(m_orca.whyNotRunning()));
    // The bridge comes up once the accessibility bus answers; a window shown before
    // that is never announced to Orca, which then knows no active window to speak for.
    QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 10000);
    m_rig = std::make_unique<AppsRig>();
    // Answers from an Anthropic key, one saved: the page shows the field for a new key.
    m_rig->f.secrets.items.insert(QString::fromLatin1(AppModel::apiKeyAccount), QStringLiteral("sk-ant-stored"));
    m_rig->f.build().setEngineKind(AppSettings::EngineKind::ApiKey);
}

bool TestSettingsSpeech::show(SettingsTab tab)
{
    m_view.reset();
    m_state.setTab(tab);
    m_view = std::make_unique<SettingsView>(*m_rig->f.model, m_state, m_rig->environment());
    const qint64 mark = m_orca.mark();
    m_view->show();
    m_view->activateWindow();
    if (!QTest::qWaitForWindowActive(m_view.get()))
        return false;
    for (int pass = 0; pass < 8; ++pass) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
    // Orca has presented the new window: what it says for it later would stand for
    // the focus the test moves meanwhile, without the group around it.
    m_orca.waitForSpoken(mark, QRegularExpression(QStringLiteral(".")), 20000);
    return true;
}

qint64 TestSettingsSpeech::enter(QWidget *target)
{
    QWidget *before = target->previousInFocusChain();
    while (before != target
           && (!(before->focusPolicy() & Qt::TabFocus) || !before->isVisible() || !before->isEnabled()
               || before->window() != m_view.get()))
        before = before->previousInFocusChain();
    if (!QApplication::activeWindow()) {
        m_view->activateWindow();
        if (!QTest::qWaitForWindowActive(m_view.get()))
            return -1;
    }
    const qint64 settle = m_orca.mark();
    before->setFocus(Qt::TabFocusReason);
    if (!QTest::qWaitFor([before] { return QApplication::focusWidget() == before; }, 5000)) {
        qWarning() << "the stop before" << target << "is" << before << "; the keyboard is at"
                   << QApplication::focusWidget();
        return -1;
    }
    // Orca has spoken the stop before (it lags far behind on a loaded machine, and
    // says nothing when the focus comes back to where it last was).
    m_orca.waitForSpoken(settle, QRegularExpression(QStringLiteral(".")), 10000);
    const qint64 mark = m_orca.mark();
    for (int i = 0; i < 10 && QApplication::focusWidget() != target; ++i) {
        QWidget *from = QApplication::focusWidget();
        m_x.type({}, XK_Tab);
        if (!QTest::qWaitFor([from] { return QApplication::focusWidget() != from; }, 5000))
            return -1;
    }
    if (QApplication::focusWidget() != target) {
        qWarning() << "Tab from" << before << "reached" << QApplication::focusWidget() << ", not" << target;
        return -1;
    }
    return mark;
}

void TestSettingsSpeech::heardAsTheKeyboardEnters_data()
{
    // A choice group names one of its options; a list or a field gives its name. "%1"
    // stands for the chosen option or the list's entry.
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("named");
    QTest::addColumn<QStringList>("heard");
    const QString radio = QStringLiteral("radio button");
    QTest::newRow("Depth") << int(SettingsTab::Answers) << QStringLiteral("Deep") << QString()
                           << QStringList{QStringLiteral("^Depth panel"), QStringLiteral("%1"), radio};
    QTest::newRow("Text size") << int(SettingsTab::Display) << QStringLiteral("Larger") << QString()
                               << QStringList{QStringLiteral("^Text size panel"), QStringLiteral("%1"), radio};
    QTest::newRow("Read selections in")
        << int(SettingsTab::Capture) << QStringLiteral("Only apps I choose") << QString()
        << QStringList{QStringLiteral("^Read selections in panel"), QStringLiteral("%1"), radio};
    QTest::newRow("Where answers appear")
        << int(SettingsTab::Display) << QStringLiteral("On my iPhone or iPad") << QString()
        << QStringList{QStringLiteral("^Where answers appear panel"), QStringLiteral("%1"), radio};
    QTest::newRow("When I click elsewhere")
        << int(SettingsTab::Display) << QString() << QStringLiteral("When I click elsewhere")
        << QStringList{QStringLiteral("^When I click elsewhere combo box"), QStringLiteral("%1")};
    // Text fields, empty: their name and their kind.
    QTest::newRow("Anthropic API key") << int(SettingsTab::Answers) << QString() << QStringLiteral("Anthropic API key")
                                       << QStringList{QStringLiteral("^Anthropic API key password text")};
    QTest::newRow("Mode name") << int(SettingsTab::Modes) << QString() << QStringLiteral("Mode name")
                               << QStringList{QStringLiteral("^Mode name text")};
}

void TestSettingsSpeech::heardAsTheKeyboardEnters()
{
    QFETCH(int, tab);
    QFETCH(QString, option);
    QFETCH(QString, named);
    QFETCH(QStringList, heard);
    QVERIFY(show(SettingsTab(SettingsTab::Value(tab))));
    QWidget *target = nullptr;
    QString shown;
    if (auto *field = named.isEmpty() ? nullptr : findNamed<QLineEdit>(m_view->page(), named)) {
        QVERIFY(field->isVisible());
        target = field;
    } else if (!named.isEmpty()) {
        auto *box = findNamed<QComboBox>(m_view->page(), named);
        QVERIFY(box);
        target = box;
        shown = box->currentText();
        QVERIFY(!shown.isEmpty());
    } else {
        QAbstractButton *member = findButton(m_view->page(), option);
        QVERIFY(member);
        QAbstractButton *chosen = chosenBeside(member);
        QVERIFY(chosen);
        target = chosen;
        shown = chosen->text();
        QVERIFY(!shown.isEmpty());
    }
    for (QString &pattern : heard)
        if (pattern == u"%1")
            pattern = utterance(shown);

    // Orca speaks for the window once the bridge reports to it, which the bridge does
    // in its own time, and on a loaded machine Orca lags far behind: the target is
    // entered again until Orca says what it shows. A field is entered once: Qt takes
    // a line edit's first focus for a move of its caret, which a second entry hides.
    const QRegularExpression speaks(shown.isEmpty() ? heard.constFirst() : utterance(shown));
    const int attempts = shown.isEmpty() ? 1 : 3;
    qint64 mark = 0;
    bool speaking = false;
    for (int attempt = 0; attempt < attempts && !speaking; ++attempt) {
        mark = enter(target);
        QVERIFY(mark >= 0);
        speaking = !m_orca.waitForSpoken(mark, speaks, 20000).isNull();
    }
    QVERIFY2(m_orca.spokeInOrder(mark, heard), qPrintable(QStringLiteral("expected «%1»; %2")
                                                      .arg(heard.join(QStringLiteral("» «")),
                                                           m_orca.spokenSinceText(mark))));
}

QTEST_MAIN(TestSettingsSpeech)
#include "tst_settingsspeech_x11.moc"
