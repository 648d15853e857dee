// The selection road: whether a trigger is read at all, the read's options, and
// what becomes of each outcome under the repeat rules and the filters.
#include "RoadFixture.h"

#include <QtTest>

using Kind = SelectionWatcher::Trigger::Kind;

// Feeds triggers, send-key presses and clipboard copies to the model, and checks each stage of the
// way from there to a card. A trigger first has to pass the settings, the access right and the
// application rule; then a read is queued in the fixture's reader with its options; then the
// outcome a test supplies is sent, refused or only remembered. The link between triggers is the
// record of the last text seen per process, which the repeat rules consult and which presses and
// clicks update. The send key takes the same reader but skips several of the filters, so it has
// tests of its own.
class TestSelectionRoad : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void outcomes_data();
    void outcomes();
    void whetherToRead_data();
    void whetherToRead();
    void readOptions_data();
    void readOptions();
    void applicationRule_data();
    void applicationRule();
    void refusalReasons_data();
    void refusalReasons();
    void clickedElsewhereEvenWhileOff();
    void aPasswordFieldIsLoggedOncePerGesture_data();
    void aPasswordFieldIsLoggedOncePerGesture();
    void boundsBecomeTheAnchor();
    void sendKey_data();
    void sendKey();
    void aSecondSendKeyWhileTheFirstReads_data();
    void aSecondSendKeyWhileTheFirstReads();
    void sendKeyWithoutAccessAsks();
    void theSendKeyOpensTheBalloonAtTheSelection();
    void copies_data();
    void copies();
    void readerOwnsItsChanges();
};

namespace {

// Turns the word in a table row into a trigger kind, so that the rows stay readable in the test
// output.
Kind kindNamed(const QString &name)
{
    if (name == QLatin1String("press"))
        return Kind::Press;
    if (name == QLatin1String("click"))
        return Kind::Click;
    // Every name other than the two above ends here, "gesture" included.
    return Kind::Gesture;
}

// "ax:T" (accessibility), "ax-edit:T" (an editable element), "copy:T" (the copy
// route), "empty", "unknown", "secure".
SelectionReader::Outcome outcomeNamed(const QString &name)
{
    // The three outcomes without text are matched as whole words before the text after a colon is
    // looked for.
    if (name == QLatin1String("empty"))
        return SelectionReader::Outcome::empty();
    if (name == QLatin1String("unknown"))
        return SelectionReader::Outcome::unknown();
    if (name == QLatin1String("secure"))
        return SelectionReader::Outcome::secure();
    // Takes everything after the first colon, so a text with colons of its own arrives whole, and
    // so do leading spaces: "ax: \n " gives a space, a line break and a space.
    const QString text = name.section(u':', 1);
    if (name.startsWith(QLatin1String("copy:")))
        return RoadFixture::text(text, true);
    // What is not the copy route counts as accessibility; the last argument marks the element as
    // editable only for "ax-edit:".
    return RoadFixture::text(text, false, name.startsWith(QLatin1String("ax-edit:")));
}

} // namespace

// Each row sets up a history, fires one trigger with one outcome, and states three results: the
// captures, the single log line and the text on record afterwards. The rows about repeats come in
// pairs that differ in one thing, so keep both halves when changing a rule.
void TestSelectionRoad::outcomes_data()
{
    QTest::addColumn<QString>("settings");
    // Before the trigger: "click:T" marks T as seen; "copy:T@ms" takes T through the
    // copy route that long ago; "appcopy:T" / "concealed:T" / "ours:T" put T on the
    // clipboard during the gesture (by the application, concealed, by our own reader).
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QStringList>("captured");
    QTest::addColumn<QString>("line");
    // The text the application is known to show afterwards ("-": none).
    QTest::addColumn<QString>("seen");

    const QString para = QStringLiteral("The mitochondria is the powerhouse of the cell.");
    // The expected lines contain "<private>" literally and not the application's name, which is
    // Reader in this fixture.
    const QString standing = QStringLiteral("gesture in <private>: the earlier selection is still standing, not sent again");

    QTest::newRow("gesture, accessibility, new text")
        << QString() << QStringList() << "gesture" << "ax:" + para << QStringList{"selection/accessibility"} << QString() << para;
    // Trimming comes before both the sending and the recording, so the text on record is the bare
    // sentence. A later read with other spaces around it then still matches.
    QTest::newRow("gesture, accessibility, trimmed before anything")
        << QString() << QStringList() << "gesture" << "ax:\n  " + para + " \t" << QStringList{"selection/accessibility"}
        << QString() << para;
    // The click has recorded the sentence, so a gesture that finds it again is taken for the old
    // selection and only logged.
    QTest::newRow("gesture, accessibility, the text still standing")
        << QString() << QStringList{"click:" + para} << "gesture" << "ax:" + para << QStringList() << standing << para;
    QTest::newRow("gesture, accessibility, another text than the one seen")
        << QString() << QStringList{"click:Something else entirely"} << "gesture" << "ax:" + para
        << QStringList{"selection/accessibility"} << QString() << para;
    // Text from the copy route is sent but not recorded: the record still holds what the click
    // saw.
    QTest::newRow("gesture, copy route, new text: the record of seen text stays")
        << QString() << QStringList{"click:Something else entirely"} << "gesture" << "copy:" + para
        << QStringList{"selection/clipboard"} << QString() << "Something else entirely";
    // The copy route has a time limit in place of the record. At 1900 ms the same text is still a
    // repeat, so the one capture listed is that of the setup.
    QTest::newRow("gesture, copy route, the same text 1.9 s later: silent")
        << QString() << QStringList{"copy:" + para + "@1900"} << "gesture" << "copy:" + para
        << QStringList{"selection/clipboard"} << QString() << QString("-");
    // At exactly 2000 ms the repeat window is over, so the list holds two captures: one from the
    // setup and one from the trigger under test.
    QTest::newRow("gesture, copy route, the same text 2 s later: sent again")
        << QString() << QStringList{"copy:" + para + "@2000"} << "gesture" << "copy:" + para
        << QStringList{"selection/clipboard", "selection/clipboard"} << QString() << QString("-");
    // The two repeat rules do not mix: text that accessibility has on record is sent when it comes
    // through the copy route.
    QTest::newRow("gesture, copy route ignores what accessibility saw")
        << QString() << QStringList{"click:" + para} << "gesture" << "copy:" + para
        << QStringList{"selection/clipboard"} << QString() << para;
    // A press never sends. It keeps the record only if the text it finds is the one on record; in
    // the next two rows, other text or none clears it, so that a later gesture counts as new.
    QTest::newRow("press finding the same text keeps it")
        << QString() << QStringList{"click:" + para} << "press" << "ax:" + para << QStringList() << QString() << para;
    QTest::newRow("press finding another text forgets")
        << QString() << QStringList{"click:" + para} << "press" << "ax:Other words here" << QStringList() << QString()
        << QString("-");
    QTest::newRow("press finding nothing forgets")
        << QString() << QStringList{"click:" + para} << "press" << "empty" << QStringList() << QString() << QString("-");
    // The space after the colon is part of the text read, and the record holds the trimmed form.
    QTest::newRow("click records without sending")
        << QString() << QStringList() << "click" << "ax: " + para << QStringList() << QString() << para;
    QTest::newRow("click with nothing read forgets")
        << QString() << QStringList{"click:" + para} << "click" << "unknown" << QStringList() << QString() << QString("-");
    // Unlike an empty or unknown outcome, a password field leaves the earlier record in place.
    QTest::newRow("password field: one line, nothing recorded")
        << QString() << QStringList{"click:" + para} << "gesture" << "secure" << QStringList()
        << "selection gesture in a password field: not read" << para;
    // When the read finds nothing, text that the application put on the clipboard since the press
    // is sent instead, trimmed and under a route name of its own. It is not recorded as seen.
    QTest::newRow("nothing read, the application copied during the gesture")
        << QString() << QStringList{"appcopy:  " + para + "\n"} << "gesture" << "empty"
        << QStringList{"selection/copied by the app"} << QString() << QString("-");
    // The application's copy obeys the same two-second rule as the copy route: the setup took this
    // text 500 ms earlier, so nothing more is sent and nothing is logged.
    QTest::newRow("nothing read, the application's copy already taken within 2 s")
        << QString() << QStringList{"copy:" + para + "@500", "appcopy:" + para} << "gesture" << "unknown"
        << QStringList{"selection/clipboard"} << QString() << QString("-");
    // Concealed text must not be sent, and the outcome is reported as if there had been no copy at
    // all.
    QTest::newRow("nothing read, the copy is concealed")
        << QString() << QStringList{"concealed:" + para} << "gesture" << "empty" << QStringList()
        << "selection gesture in <private>: nothing readable (pointer text, clipboard route tried)" << QString("-");
    // A clipboard change made by our own reader is no sign that the application copied anything,
    // so it is ignored in the same way.
    QTest::newRow("nothing read, the change was our own reader's")
        << QString() << QStringList{"ours:" + para} << "gesture" << "unknown" << QStringList()
        << "selection gesture in <private>: nothing readable (pointer text, clipboard route tried)" << QString("-");
    // The application's copy passes through the same filters as text that was read, and the
    // refusal line replaces the one about nothing readable.
    QTest::newRow("nothing read, the application's copy is refused by the filters")
        << QString() << QStringList{"appcopy:!!"} << "gesture" << "empty" << QStringList()
        << "selection in <private> not sent: nothing but punctuation or spaces" << QString("-");
    // With the route off the line ends in "skipped" where the rows above have "tried", so the log
    // shows whether the copy route was open.
    QTest::newRow("nothing read, clipboard route off")
        << "clipboardFallback=false" << QStringList() << "gesture" << "empty" << QStringList()
        << "selection gesture in <private>: nothing readable (pointer text, clipboard route skipped)" << QString("-");
    // Text refused by a filter is still recorded as seen, here and in the rows for the text box
    // and the minimum.
    QTest::newRow("only punctuation")
        << QString() << QStringList() << "gesture" << "ax:… !? —" << QStringList()
        << "selection in <private> not sent: nothing but punctuation or spaces" << "… !? —";
    QTest::newRow("a text box the user chose to skip")
        << "skipEditable=true" << QStringList() << "gesture" << "ax-edit:" + para << QStringList()
        << "selection in <private> not sent: it is in a text box or editor, which you chose to skip" << para;
    QTest::newRow("a text box read anyway")
        << QString() << QStringList() << "gesture" << "ax-edit:" + para << QStringList{"selection/accessibility"}
        << QString() << para;
    QTest::newRow("shorter than the minimum")
        << "minimumSelection=fiveWords" << QStringList() << "gesture" << "ax:two words" << QStringList()
        << "selection in <private> not sent: shorter than your minimum (5 words or more)" << "two words";
}

void TestSelectionRoad::outcomes()
{
    QFETCH(QString, settings);
    QFETCH(QStringList, before);
    QFETCH(QString, kind);
    QFETCH(QString, outcome);
    QFETCH(QStringList, captured);
    QFETCH(QString, line);
    QFETCH(QString, seen);

    RoadFixture road(settings);
    // The clipboard's change count as it stood at the press. The model can tell a copy made during
    // the gesture only by comparing with this number.
    qint64 pressCount = road.f.pasteboard.changeCount();
    for (const QString &step : before) {
        const QString value = step.section(u':', 1);
        if (step.startsWith(QLatin1String("click:"))) {
            QVERIFY(road.run(RoadFixture::trigger(Kind::Click), RoadFixture::text(value)));
        } else if (step.startsWith(QLatin1String("copy:"))) {
            // The text is what stands before the "@", and the number after it is the time that
            // passes once the copy has been taken.
            QVERIFY(road.run(RoadFixture::gesture(), RoadFixture::text(value.section(u'@', 0, 0), true)));
            road.f.timers.advance(value.section(u'@', 1).toLongLong());
        } else if (step.startsWith(QLatin1String("appcopy:"))) {
            // The count is taken before the copy, so the copy raises it above the number the
            // trigger carries and looks like something that happened during the gesture. The other
            // order would hide it.
            pressCount = road.f.pasteboard.changeCount();
            road.f.pasteboard.copyText(value);
        } else if (step.startsWith(QLatin1String("concealed:"))) {
            pressCount = road.f.pasteboard.changeCount();
            // The text is present as usual; the second format beside it is what marks the content
            // as concealed.
            road.f.pasteboard.copy({{QStringLiteral("text/plain"), value.toUtf8()},
                                    {QStringLiteral("x-kde-passwordManagerHint"), "secret"}});
        } else if (step.startsWith(QLatin1String("ours:"))) {
            pressCount = road.f.pasteboard.changeCount();
            road.f.pasteboard.copyText(value);
            // The reader claims the change just made, which is the only difference from an
            // "appcopy:" step.
            road.f.reader.ownCount = road.f.pasteboard.changeCount();
        }
    }
    // Drops the lines of the setup, captures included. The record of seen text and the time of the
    // last copy live in the model and stay.
    road.log.clear();

    // The second argument says that the pointer is over text, so the cursor shape does not close
    // the copy route in any row.
    QVERIFY(road.run(RoadFixture::trigger(kindNamed(kind), true, pressCount), outcomeNamed(outcome)));

    QStringList all = road.captures();
    // The captures made while setting up count too (the copy-route rows).
    QCOMPARE(all.size() + qsizetype(std::count_if(before.cbegin(), before.cend(),
                                                  [](const QString &s) { return s.startsWith(QLatin1String("copy:")); })),
             captured.size());
    // Only the last capture is compared, as the earlier ones went with the cleared log.
    if (!captured.isEmpty() && !all.isEmpty())
        QCOMPARE(all.constLast(), captured.constLast());
    const QStringList notes = road.notes();
    if (line.isEmpty())
        QVERIFY2(notes.isEmpty(), qPrintable(notes.join(u'|')));
    else
        QCOMPARE(notes, QStringList{line});
    // The record is kept per process id, so the test looks under the fixture's reader.
    const QHash<qint64, QString> &lastSeen = road.model->selectionRoad().lastSeen();
    // Forgetting must remove the entry, not leave an empty text in it.
    if (seen == QLatin1String("-"))
        QVERIFY(!lastSeen.contains(RoadFixture::readerPid));
    else if (!seen.isEmpty())
        QCOMPARE(lastSeen.value(RoadFixture::readerPid), seen);
    // Nothing waits: sending is immediate by default.
    QVERIFY(!road.model->pending());
}

// Each row that is not read changes a single condition from the first, apart from the row for the
// phone, which needs two settings together. That pair turns the Send button into the send key, and
// then gestures are not read.
void TestSelectionRoad::whetherToRead_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<bool>("granted");
    // "other" (an application of its own), "self" (this process), "none".
    QTest::addColumn<QString>("front");
    QTest::addColumn<bool>("read");

    QTest::newRow("capturing, access, another application") << QString() << true << "other" << true;
    QTest::newRow("capturing off") << "capturing=false" << true << "other" << false;
    QTest::newRow("no access") << QString() << false << "other" << false;
    QTest::newRow("on the send key") << "sendTrigger=key" << true << "other" << false;
    QTest::newRow("Send button while answers only go to the phone: the key in force")
        << "sendTrigger=confirm\nshowOnMac=false" << true << "other" << false;
    QTest::newRow("Send button with answers here") << "sendTrigger=confirm" << true << "other" << true;
    QTest::newRow("this program in front") << QString() << true << "self" << false;
    QTest::newRow("no window in front") << QString() << true << "none" << false;
    QTest::newRow("an excluded application") << "excludedApps=org.example.Reader" << true << "other" << false;
}

void TestSelectionRoad::whetherToRead()
{
    QFETCH(QString, settings);
    QFETCH(bool, granted);
    QFETCH(QString, front);
    QFETCH(bool, read);

    RoadFixture road(settings, granted);
    // Giving the front window this process's own id is enough to make it one of ours.
    if (front == QLatin1String("self"))
        road.f.frontmost.info->pid = QCoreApplication::applicationPid();
    else if (front == QLatin1String("none"))
        road.f.frontmost.info.reset();
    // All three kinds must obey the same conditions, not just the gesture that would send.
    for (Kind kind : {Kind::Press, Kind::Click, Kind::Gesture}) {
        road.model->handleTrigger(RoadFixture::trigger(kind));
        QCOMPARE(road.f.reader.reads.size(), read ? 1 : 0);
        if (read)
            QCOMPARE(road.f.reader.reads.constFirst().pid, RoadFixture::readerPid);
        // Emptied so that every kind is counted from zero. The reads are never answered, and the
        // next trigger is still expected to start its own.
        road.f.reader.reads.clear();
    }
}

// The copy route is allowed only for a gesture, with the setting on, answers shown here, and a
// cursor not known to be off text.
void TestSelectionRoad::readOptions_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("cursor"); // "text", "not text", "unknown"
    QTest::addColumn<bool>("allowClipboard");

    QTest::newRow("gesture over text") << QString() << "gesture" << "text" << true;
    // An unknown shape does not close the route; only a cursor known not to be over text does.
    QTest::newRow("gesture, cursor shape unknown") << QString() << "gesture" << "unknown" << true;
    QTest::newRow("gesture off text") << QString() << "gesture" << "not text" << false;
    QTest::newRow("gesture, clipboard route off") << "clipboardFallback=false" << "gesture" << "text" << false;
    QTest::newRow("gesture, answers only on the phone") << "showOnMac=false" << "gesture" << "text" << false;
    QTest::newRow("click") << QString() << "click" << "text" << false;
    QTest::newRow("press") << QString() << "press" << "unknown" << false;
}

void TestSelectionRoad::readOptions()
{
    QFETCH(QString, settings);
    QFETCH(QString, kind);
    QFETCH(QString, cursor);
    QFETCH(bool, allowClipboard);

    RoadFixture road(settings);
    road.pointer = QPointF(321, 123);
    // Built step by step: GCC 12 takes the conditional form for a read of an unset value.
    std::optional<bool> textCursor;
    // Left unset for "unknown", which the model has to tell apart from false.
    if (cursor != QLatin1String("unknown"))
        textCursor = cursor == QLatin1String("text");
    road.model->handleTrigger(RoadFixture::trigger(kindNamed(kind), textCursor));
    // QCOMPARE leaves the function when it fails, so the first element is not taken from an empty
    // list below.
    QCOMPARE(road.f.reader.reads.size(), 1);
    const SelectionReader::Options options = road.f.reader.reads.constFirst().options;
    QCOMPARE(options.allowClipboard, allowClipboard);
    // The pointer's position at the trigger goes along with the read; the send key, by contrast,
    // passes no point.
    QCOMPARE(options.point, std::optional<QPointF>(QPointF(321, 123)));
    QCOMPARE(options.bundleID, QStringLiteral("org.example.Reader"));
    QVERIFY(!options.skipAccessibility);
}

void TestSelectionRoad::applicationRule_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QString>("app"); // the desktop-file id; empty: none known
    QTest::addColumn<bool>("allowed");

    const QStringList cases = {"allExcept", "only"};
    QTest::newRow("all except: an ordinary application") << "allExcept" << "org.example.Plain" << true;
    QTest::newRow("all except: an excluded one") << "allExcept" << "org.keepassxc.KeePassXC" << false;
    QTest::newRow("all except: no id") << "allExcept" << "" << true;
    QTest::newRow("only: an included one") << "only" << "org.example.Included" << true;
    QTest::newRow("only: one not included") << "only" << "org.example.Plain" << false;
    // The application is on both lists, and the exclusion wins.
    QTest::newRow("only: included and excluded") << "only" << "org.keepassxc.KeePassXC" << false;
    // Without an id an application cannot be on the included list, so this rule refuses it, while
    // "allExcept" lets it through.
    QTest::newRow("only: no id") << "only" << "" << false;
}

void TestSelectionRoad::applicationRule()
{
    QFETCH(QString, rule);
    QFETCH(QString, app);
    QFETCH(bool, allowed);

    // Both lists are filled whatever the rule, so each row also shows that the list of the other
    // rule does no harm where it should not count.
    RoadFixture road(QStringLiteral("appRule=%1\nincludedApps=org.example.Included, org.keepassxc.KeePassXC\n"
                                    "excludedApps=org.keepassxc.KeePassXC")
                         .arg(rule));
    // The rule takes "no id" as an unset optional. The front window carries an empty string
    // instead, and the read check below expects the same answer for both.
    const std::optional<QString> id = app.isEmpty() ? std::nullopt : std::optional<QString>(app);
    QCOMPARE(road.model->appRuleAllows(id), allowed);

    // The gesture handler asks the rule with the front window's id.
    road.f.frontmost.info->appId = app;
    road.model->handleTrigger(RoadFixture::gesture());
    QCOMPARE(road.f.reader.reads.size(), allowed ? 1 : 0);
}

// An empty reason means that the text is accepted. The reasons are checked word for word, because
// they end up in the log line.
void TestSelectionRoad::refusalReasons_data()
{
    QTest::addColumn<QString>("minimum");
    QTest::addColumn<bool>("skipEditable");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<QString>("reason");

    QTest::newRow("anything: two letters") << "anything" << false << "ok" << false << QString();
    QTest::newRow("anything: punctuation") << "anything" << false << "!?…" << false << "nothing but punctuation or spaces";
    // Even "anything" refuses a single letter, with the same wording as for punctuation; two
    // letters pass in the first row.
    QTest::newRow("anything: one letter") << "anything" << false << "a" << false << "nothing but punctuation or spaces";
    QTest::newRow("word: one letter") << "word" << false << "a" << false << "shorter than your minimum (a whole word)";
    QTest::newRow("two words: one") << "twoWords" << false << "alone" << false
                                    << "shorter than your minimum (2 words or more)";
    QTest::newRow("five words: enough") << "fiveWords" << false << "one two three four five" << false << QString();
    QTest::newRow("editable, skipping") << "anything" << true << "some text" << true
                                        << "it is in a text box or editor, which you chose to skip";
    QTest::newRow("editable, not skipping") << "anything" << false << "some text" << true << QString();
    // Both filters apply here, and only the reason for the length is given, so the order of the
    // two checks matters.
    QTest::newRow("too short beats editable") << "fiveWords" << true << "some text" << true
                                              << "shorter than your minimum (5 words or more)";
}

void TestSelectionRoad::refusalReasons()
{
    QFETCH(QString, minimum);
    QFETCH(bool, skipEditable);
    QFETCH(QString, text);
    QFETCH(bool, editable);
    QFETCH(QString, reason);

    // The settings are text, so the flag is written out as "true" or "false".
    RoadFixture road(QStringLiteral("minimumSelection=%1\nskipEditable=%2").arg(minimum, skipEditable ? "true" : "false"));
    const std::optional<QString> got = road.model->refusalReason(text, editable);
    // No refusal turns into an empty string, which is how the rows write it.
    QCOMPARE(got.value_or(QString()), reason);
}

void TestSelectionRoad::clickedElsewhereEvenWhileOff()
{
    RoadFixture road(QStringLiteral("capturing=false\nsendTrigger=confirm"));
    // Put in place directly, since with capturing off no gesture would be read and nothing could
    // start to wait.
    road.model->setPending(AppModel::Pending{QUuid::createUuid(), QStringLiteral("waiting text"), std::nullopt,
                                             QStringLiteral("accessibility"), std::nullopt});
    // Leaves only the calls that the press itself causes for the comparison below.
    road.f.balloons.calls.clear();
    road.model->handleTrigger(RoadFixture::trigger(Kind::Press));
    QVERIFY(!road.model->pending());
    // The balloon has to hear of the press and the selection has to be cancelled although
    // capturing is off. Only the read at the end depends on capturing.
    QCOMPARE(road.f.balloons.calls, QStringList{"clickedElsewhere"});
    QVERIFY(road.log.contains(QStringLiteral("selection not sent: you clicked somewhere else")));
    QVERIFY(road.f.reader.reads.isEmpty());
}

// The last column counts log lines, not reads: a double click makes four reads and still gives one
// line.
void TestSelectionRoad::aPasswordFieldIsLoggedOncePerGesture_data()
{
    QTest::addColumn<QStringList>("triggers");
    QTest::addColumn<int>("lines");
    QTest::newRow("a drag: the press, then the gesture") << QStringList{"press", "gesture"} << 1;
    QTest::newRow("a double click: press, click, press, gesture")
        << QStringList{"press", "click", "press", "gesture"} << 1;
    // The press and the click both find the password field, but without a gesture nothing was
    // selected and nothing is reported.
    QTest::newRow("a plain click selects nothing") << QStringList{"press", "click"} << 0;
    QTest::newRow("two drags") << QStringList{"press", "gesture", "press", "gesture"} << 2;
}

// Every trigger of one gesture is read, and each read finds the password field.
void TestSelectionRoad::aPasswordFieldIsLoggedOncePerGesture()
{
    QFETCH(QStringList, triggers);
    QFETCH(int, lines);
    RoadFixture road;
    for (const QString &kind : std::as_const(triggers))
        QVERIFY(road.run(RoadFixture::trigger(kindNamed(kind)), SelectionReader::Outcome::secure()));
    const QString line = QStringLiteral("selection gesture in a password field: not read");
    // Builds a list that repeats the line as often as the row says, so 0 gives an empty list.
    QCOMPARE(road.notes(), QStringList(lines, line));
    QVERIFY(road.captures().isEmpty());
}

void TestSelectionRoad::boundsBecomeTheAnchor()
{
    // With the Send button the selection stays pending, and its anchor can be looked at before
    // anything is sent.
    RoadFixture road(QStringLiteral("sendTrigger=confirm"));
    road.pointer = QPointF(40, 50);
    QVERIFY(road.run(RoadFixture::gesture(), RoadFixture::text(QStringLiteral("with bounds here"), false, false,
                                                              QRectF(10, 20, 300, 18))));
    QCOMPARE(road.model->pending()->anchor, std::optional<QRectF>(QRectF(10, 20, 300, 18)));
    // Without bounds: a thin box centred on the pointer.
    QVERIFY(road.run(RoadFixture::gesture(), RoadFixture::text(QStringLiteral("without any bounds"))));
    // The pointer is at (40, 50) and the box is 12 high, so its top is 50 - 6 = 44; its left edge
    // is the pointer's x.
    QCOMPARE(road.model->pending()->anchor, std::optional<QRectF>(QRectF(40, 44, 1, 12)));
}

// A row has either a route in "captured" or a line in "note", never both. An empty outcome stands
// for a press that must not lead to a read.
void TestSelectionRoad::sendKey_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("front"); // "other", "self", "excluded", "none"
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("captured");
    QTest::addColumn<QString>("note"); // the one line of a key that sends nothing

    const QString para = QStringLiteral("Read this sentence when the key is pressed.");
    QTest::newRow("capturing off, on the key: still read") << "capturing=false\nsendTrigger=key" << "other"
                                                           << "ax:" + para << "hotkey/accessibility" << QString();
    QTest::newRow("through the copy route") << QString() << "other" << "copy:" + para << "hotkey/clipboard" << QString();
    // The same minimum would refuse a single word from a gesture; the key counts as an explicit
    // request and passes it.
    QTest::newRow("a one-word selection: no minimum for the key")
        << "minimumSelection=fiveWords" << "other" << "ax:word" << "hotkey/accessibility" << QString();
    QTest::newRow("an application left out under the only rule: still read")
        << "appRule=only" << "other" << "ax:" + para << "hotkey/accessibility" << QString();
    // No setting names this application, so the row relies on the default list of exclusions. An
    // exclusion holds for the key too, unlike the "only" rule in the row above.
    QTest::newRow("an excluded application: not read")
        << QString() << "excluded" << QString() << QString() << "send key in <private>: nothing sent (an excluded application)";
    QTest::newRow("this program: not read")
        << QString() << "self" << QString() << QString() << "send key: nothing sent (no other application in front)";
    QTest::newRow("no window: not read")
        << QString() << "none" << QString() << QString() << "send key: nothing sent (no other application in front)";
    QTest::newRow("nothing selected") << QString() << "other" << "empty" << QString()
                                      << "send key in <private>: nothing sent (nothing selected)";
    QTest::newRow("a password field") << QString() << "other" << "secure" << QString()
                                      << "send key in <private>: nothing sent (a password field)";
    QTest::newRow("nothing readable") << QString() << "other" << "unknown" << QString()
                                      << "send key in <private>: nothing sent (nothing readable)";
    // The text is trimmed before it is judged, so it counts as nothing selected and not as too
    // short.
    QTest::newRow("only spaces selected") << QString() << "other" << "ax: \n " << QString()
                                          << "send key in <private>: nothing sent (nothing selected)";
    // One character is the limit that remains for the key, whatever the minimum in the settings.
    QTest::newRow("one character selected") << QString() << "other" << "copy:x" << QString()
                                            << "send key in <private>: nothing sent (shorter than two characters)";
}

void TestSelectionRoad::sendKey()
{
    QFETCH(QString, settings);
    QFETCH(QString, front);
    QFETCH(QString, outcome);
    QFETCH(QString, captured);
    QFETCH(QString, note);

    RoadFixture road(settings);
    if (front == QLatin1String("self"))
        road.f.frontmost.info->pid = QCoreApplication::applicationPid();
    else if (front == QLatin1String("none"))
        road.f.frontmost.info.reset();
    else if (front == QLatin1String("excluded"))
        road.f.frontmost.info->appId = QStringLiteral("org.keepassxc.KeePassXC");
    // A selection waiting for its delay goes, silently.
    road.model->setPending(AppModel::Pending{QUuid::createUuid(), QStringLiteral("waiting text"), std::nullopt,
                                             QStringLiteral("accessibility"), std::nullopt});
    // Cleared after the selection is put in place, so the checks see only what the key writes.
    road.log.clear();

    road.model->readSelectionNow();
    QVERIFY(!road.model->pending());
    // The key replaces the waiting selection, so the user must not be told that it was cancelled.
    QVERIFY(!road.log.contains(QStringLiteral("selection not sent")));
    // For a press that is refused up front, the note has to be there at once, without any read to
    // answer.
    if (outcome.isEmpty()) {
        QVERIFY(road.f.reader.reads.isEmpty());
        QCOMPARE(road.sendKeyNotes(), QStringList{note});
        return;
    }
    QCOMPARE(road.f.reader.reads.size(), 1);
    const SelectionReader::Options options = road.f.reader.reads.constFirst().options;
    // The copy route is open to the key without a cursor to judge by, and no pointer position is
    // passed, as the selection may be far from the pointer.
    QVERIFY(options.allowClipboard);
    QVERIFY(!options.point);
    road.f.reader.complete(outcomeNamed(outcome));
    QCOMPARE(road.captures(), captured.isEmpty() ? QStringList() : QStringList{captured});
    QCOMPARE(road.model->store().cards().size(), captured.isEmpty() ? 0 : 1);
    QCOMPARE(road.sendKeyNotes(), note.isEmpty() ? QStringList() : QStringList{note});
    if (!captured.isEmpty()) {
        const Card &card = road.model->store().cards().constFirst();
        QCOMPARE(card.source.kind, CardSource::Kind(CardSource::Kind::Hotkey));
        QCOMPARE(card.source.appName, QStringLiteral("Reader"));
        QCOMPARE(card.source.bundleID, std::optional<QString>(QStringLiteral("org.example.Reader")));
        // Read by the key counts as seen: the same gesture afterwards is not sent again.
        const QString text = outcome.section(u':', 1);
        // Text the key reads is recorded for the copy route as well, which a gesture through that
        // route does not do.
        QCOMPARE(road.model->selectionRoad().lastSeen().value(RoadFixture::readerPid), text);
    }
}

void TestSelectionRoad::aSecondSendKeyWhileTheFirstReads_data()
{
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QStringList>("captured");
    QTest::addColumn<QStringList>("notes");

    // The second press is refused at once, so in the row below its line comes before the one of
    // the first read, which is still unanswered then.
    const QString running = QStringLiteral("send key in <private>: nothing sent (a read still running)");
    QTest::newRow("the first read finds text")
        << "ax:Read this sentence when the key is pressed." << QStringList{"hotkey/accessibility"} << QStringList{running};
    QTest::newRow("the first read finds nothing selected")
        << "empty" << QStringList()
        << QStringList{running, QStringLiteral("send key in <private>: nothing sent (nothing selected)")};
}

// The second press is not read again after the first: one question, and one line for
// each press that sends nothing. A press after the read has answered reads again.
void TestSelectionRoad::aSecondSendKeyWhileTheFirstReads()
{
    QFETCH(QString, outcome);
    QFETCH(QStringList, captured);
    QFETCH(QStringList, notes);
    RoadFixture road;
    road.model->readSelectionNow();
    road.model->readSelectionNow();
    // Two presses, one read: the second was neither started nor queued.
    QCOMPARE(road.f.reader.reads.size(), 1);
    road.f.reader.complete(outcomeNamed(outcome));
    QCOMPARE(road.captures(), captured);
    QCOMPARE(road.sendKeyNotes(), notes);

    road.model->readSelectionNow();
    // Counts the reads still waiting for an answer, so the one from the new press is alone here.
    // It also shows that the answer, whether text or nothing, has ended the state that refused the
    // second press.
    QCOMPARE(road.f.reader.reads.size(), 1);
}

// Read through accessibility with bounds: the balloon goes beside the selection,
// wherever the pointer is.
void TestSelectionRoad::theSendKeyOpensTheBalloonAtTheSelection()
{
    RoadFixture road;
    // Far away from the selection below, so an anchor taken from the pointer could not pass for
    // the right one.
    road.pointer = QPointF(1500, 900);
    road.model->readSelectionNow();
    QCOMPARE(road.f.reader.reads.size(), 1);
    const QRectF selection(120, 140, 220, 18);
    road.f.reader.complete(
        RoadFixture::text(QStringLiteral("Read this sentence when the key is pressed."), false, false, selection));
    // Opening the balloon is a call posted to the model. No event loop runs in this test, so the
    // posted call has to be delivered by hand.
    QCoreApplication::sendPostedEvents(road.model, QEvent::MetaCall);
    QCOMPARE(road.f.balloons.shown.size(), 1);
    QCOMPARE(road.f.balloons.shown.constFirst().anchor, std::optional<QRectF>(selection));
}

void TestSelectionRoad::sendKeyWithoutAccessAsks()
{
    RoadFixture road(QString(), false);
    int asked = 0;
    // The model receives its services when it is constructed, so the counter is put into a copy of
    // them and a new model is built from it. The key press then has to go to road.f.model, the one
    // just replaced.
    AppServices services = road.f.services();
    services.requestAccessibility = [&asked] { ++asked; };
    road.f.model = std::make_unique<AppModel>(services);
    road.f.model->readSelectionNow();
    // Without access the key asks for it once and reads nothing, so the press is not lost in
    // silence.
    QCOMPARE(asked, 1);
    QVERIFY(road.f.reader.reads.isEmpty());
}

void TestSelectionRoad::copies_data()
{
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("front");
    QTest::addColumn<QString>("copied");
    QTest::addColumn<bool>("sent");

    // Ends in a line break so that a row can append further settings to it.
    const QString on = QStringLiteral("sendCopies=true\n");
    QTest::newRow("a copy, answering copies") << on << "other" << "  copied words \n" << true;
    QTest::newRow("not answering copies") << QString() << "other" << "copied words" << false;
    QTest::newRow("capturing off") << on + "capturing=false" << "other" << "copied words" << false;
    QTest::newRow("copies not watched: answers on the phone, on the key")
        << on + "showOnMac=false\nsendTrigger=key" << "other" << "copied words" << false;
    QTest::newRow("from an excluded application") << on << "excluded" << "copied words" << false;
    // A copy needs no window in front, unlike a gesture or the send key; the card then names
    // "Computer" as its source.
    QTest::newRow("with no window in front") << on << "none" << "copied words" << true;
    QTest::newRow("in one of our own windows") << on << "own" << "copied words" << false;
    // Trimming leaves "x", which is too short to send.
    QTest::newRow("one character after trimming") << on << "other" << "  x\n" << false;
}

void TestSelectionRoad::copies()
{
    QFETCH(QString, settings);
    QFETCH(QString, front);
    QFETCH(QString, copied);
    QFETCH(bool, sent);

    RoadFixture road(settings);
    if (front == QLatin1String("none"))
        road.f.frontmost.info.reset();
    else if (front == QLatin1String("excluded"))
        road.f.frontmost.info->appId = QStringLiteral("org.keepassxc.KeePassXC");
    else if (front == QLatin1String("own"))
        road.f.frontmost.info->pid = QCoreApplication::applicationPid();
    road.log.clear();
    // Hands the text to the model directly, as the clipboard watcher is not part of this test;
    // whether copies are wanted at all is decided inside the call.
    road.model->handleClipboardCopy(copied);
    QCOMPARE(road.captures(), sent ? QStringList{"clipboard/copy"} : QStringList());
    QCOMPARE(road.model->store().cards().size(), sent ? 1 : 0);
    if (sent) {
        const Card &card = road.model->store().cards().constFirst();
        QCOMPARE(card.source.kind, CardSource::Kind(CardSource::Kind::Clipboard));
        QCOMPARE(card.source.appName, front == QLatin1String("none") ? QStringLiteral("Computer") : QStringLiteral("Reader"));
        // The balloon opens without an anchor; its own rule places it.
        // The balloon opens from the event loop, after the answer has started.
        QCoreApplication::sendPostedEvents(road.model, QEvent::MetaCall);
        // One balloon for one copy, without an anchor because a copy says nothing about where its
        // text stood.
        QCOMPARE(road.f.balloons.shown.size(), 1);
        QVERIFY(!road.f.balloons.shown.constFirst().anchor);
    }
}

// The reader changes the clipboard when it takes the copy route, and the clipboard watcher must
// not mistake that for a copy by the user. Starting the model connects the two.
void TestSelectionRoad::readerOwnsItsChanges()
{
    RoadFixture road;
    road.model->start();
    // Checked first, because calling an empty function object would throw instead of failing the
    // test.
    QVERIFY(road.f.clipboard.isOwnChange);
    // Set after start(), so the connection must ask the reader each time and not keep the number
    // from the start.
    road.f.reader.ownCount = 7;
    QVERIFY(road.f.clipboard.isOwnChange(7));
    // Every count up to the reader's own is ours: with 7 on record, 6 and 7 are ignored and 8 is a
    // new copy.
    QVERIFY(road.f.clipboard.isOwnChange(6));
    QVERIFY(!road.f.clipboard.isOwnChange(8));
}

// The application object this creates is needed by the tests that compare process ids and by those
// that deliver posted calls.
QTEST_GUILESS_MAIN(TestSelectionRoad)
#include "tst_selectionroad.moc"
