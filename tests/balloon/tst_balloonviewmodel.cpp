// What the balloon's view shows, as rules of the card and the balloon's state.
#include "balloon/BalloonViewModel.h"
#include "balloon/ConnectedAnswers.h"
#include "history/MemoryIndex.h"

#include "TestTurns.h"

#include <QTimeZone>
#include <QtTest>

using namespace BalloonViewModel;

// QTest data tables carry cells by meta type, so the enums and optionals used as columns below are
// declared here. The macro has to stand outside any namespace, which is why these lines come
// before the helpers.
Q_DECLARE_METATYPE(BalloonMode)
Q_DECLARE_METATYPE(LeadIn)
Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(AnswerPart)
Q_DECLARE_METATYPE(ActionRow)
Q_DECLARE_METATYPE(std::optional<int>)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// A null question stands for a turn without one, which is not the same as an empty question. In
// calls such as turn(state, {}, {}, mode) the first pair of braces is an empty answer and the
// second a null question. The mode is Explain unless a test names another.
Turn turn(TurnState state, const QString &answer = {}, std::optional<QString> question = std::nullopt,
          BrindMode mode = BrindMode::Explain)
{
    return makeTurn(state, answer, std::move(question), mode);
}

// Builds a card with a fresh random id, so two cards with the same snippet still count as
// different ones. Topics and creation date are not filled in here; tests that depend on them set
// them afterwards.
Card card(const QString &snippet, QList<Turn> turns = {}, CardSource::Kind kind = CardSource::Kind::Selection)
{
    Card c;
    c.id = QUuid::createUuid();
    c.snippet = snippet;
    c.source.appName = QStringLiteral("Firefox");
    c.source.kind = kind;
    c.turns = std::move(turns);
    return c;
}

// Cards store their creation time as reference seconds, so tests that think in QDateTime convert
// through the same function as the JSON code.
ReferenceSeconds reference(const QDateTime &time)
{
    return StrictJson::toReferenceSeconds(time);
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once for each row.
class TestBalloonViewModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstShownTurn()
    {
        const Card c = card(QStringLiteral("x"), {turn(TurnState::Done), turn(TurnState::Done), turn(TurnState::Done)});
        QCOMPARE(firstShownTurnIndex(c, c.turns.at(1).id), 1);
        QCOMPARE(firstShownTurnIndex(c, c.turns.at(2).id), 2);
        // An unknown turn id, no id and no card all fall back to index 0, so the result can be
        // used as a starting point without a separate not-found case.
        QCOMPARE(firstShownTurnIndex(c, QUuid::createUuid()), 0);
        QCOMPARE(firstShownTurnIndex(c, std::nullopt), 0);
        QCOMPARE(firstShownTurnIndex(std::nullopt, c.turns.at(1).id), 0);
    }

    void textScaleAndHeader()
    {
        // The mode sets a base factor, 0.8 for Balloon and Pinned and 0.9 for Window, and the
        // caller's scale multiplies it: Pinned at 1.5 gives 1.2. QCOMPARE compares doubles with a
        // small tolerance, so rounding in the product does no harm.
        QCOMPARE(textScale(BalloonMode::Balloon, 1.0), 0.8);
        QCOMPARE(textScale(BalloonMode::Pinned, 1.5), 0.8 * 1.5);
        QCOMPARE(textScale(BalloonMode::Window, 1.0), 0.9);

        QCOMPARE(actionSymbol(std::nullopt), QStringLiteral("sparkle"));
        QCOMPARE(actionSymbol(card(QStringLiteral("x"))), QStringLiteral("sparkle"));
        // The opening turn is Explain and the later one Translate, so the expected symbol shows
        // that the later turn's mode counts, not the mode the card began with.
        const Card translated =
            card(QStringLiteral("x"), {turn(TurnState::Done), turn(TurnState::Done, {}, {}, BrindMode::Translate)});
        QCOMPARE(actionSymbol(translated), QStringLiteral("character.bubble"));
        QCOMPARE(sourceLabel(translated), QStringLiteral("FIREFOX"));
        QCOMPARE(sourceLabel(std::nullopt), QStringLiteral("BRINDLARK"));
        // Line breaks become single spaces, since the bar has room for one line of text.
        QCOMPARE(barSnippet(card(QStringLiteral("one\ntwo\nthree"))), QStringLiteral("one two three"));
        QCOMPARE(barSnippet(std::nullopt), QString());
    }

    void headerButtons_data()
    {
        QTest::addColumn<BalloonMode>("mode");
        QTest::addColumn<QString>("pinSymbol");
        QTest::addColumn<QString>("pinHelp");
        QTest::addColumn<bool>("pinActive");
        QTest::addColumn<QString>("expandSymbol");
        QTest::addColumn<QString>("expandHelp");
        // The string literals can go into QString columns because QTest converts them. Window
        // shares the unpinned symbol and help with Balloon; only Pinned shows the pin as active.
        QTest::newRow("balloon") << BalloonMode::Balloon << "pin" << "Pin: keep this on screen" << false
                                 << "arrow.up.left.and.arrow.down.right" << "Expand into a window";
        QTest::newRow("pinned") << BalloonMode::Pinned << "pin.fill" << "Unpin" << true
                                << "arrow.up.left.and.arrow.down.right" << "Expand into a window";
        QTest::newRow("window") << BalloonMode::Window << "pin" << "Pin: keep this on screen" << false
                                << "arrow.down.right.and.arrow.up.left" << "Shrink to a pinned balloon";
    }
    void headerButtons()
    {
        QFETCH(BalloonMode, mode);
        QFETCH(QString, pinSymbol);
        QFETCH(QString, pinHelp);
        QFETCH(bool, pinActive);
        QFETCH(QString, expandSymbol);
        QFETCH(QString, expandHelp);
        QCOMPARE(pinButton(mode), (HeaderButtonSpec{pinSymbol, pinHelp, pinActive}));
        // The last field is the active mark. Only the pin button can have it set; expand and close
        // leave it false in each mode.
        QCOMPARE(expandButton(mode), (HeaderButtonSpec{expandSymbol, expandHelp, false}));
        QCOMPARE(closeButton(), (HeaderButtonSpec{QStringLiteral("xmark"), QStringLiteral("Close (Esc)"), false}));
    }

    void snippet()
    {
        // The three turns cover an opening turn, a later turn with its own question and a later
        // turn without one, so indexes 0, 1 and 2 each take a different path through
        // quotedSnippet.
        Card c = card(QStringLiteral("the selection"),
                      {turn(TurnState::Done), turn(TurnState::Done, {}, QStringLiteral("second selection")),
                       turn(TurnState::Done)});
        QVERIFY(hasSnippetBlock(c));
        QCOMPARE(quotedSnippet(c, 0), QStringLiteral("the selection"));
        // A balloon for a later turn of a shared chat quotes that turn's selection.
        QCOMPARE(quotedSnippet(c, 1), QStringLiteral("second selection"));
        // A later turn without a question quotes the card's snippet.
        QCOMPARE(quotedSnippet(c, 2), QStringLiteral("the selection"));
        // The source kind decides whether the block is shown, not the text: the same snippet "x"
        // has no block when it came from the phone or was typed, but has one when it came from the
        // clipboard.
        QVERIFY(!hasSnippetBlock(card(QStringLiteral("x"), {}, CardSource::Kind::Phone)));
        QVERIFY(!hasSnippetBlock(card(QStringLiteral("x"), {}, CardSource::Kind::Typed)));
        QVERIFY(hasSnippetBlock(card(QStringLiteral("x"), {}, CardSource::Kind::Clipboard)));

        // A null limit means that the text is not cut. Collapsed text gets two lines in Balloon
        // and Pinned, expanding lifts the limit, and Window has none even while collapsed.
        QCOMPARE(snippetLineLimit(BalloonMode::Balloon, false), std::optional<int>(2));
        QCOMPARE(snippetLineLimit(BalloonMode::Pinned, false), std::optional<int>(2));
        QCOMPARE(snippetLineLimit(BalloonMode::Balloon, true), std::nullopt);
        QCOMPARE(snippetLineLimit(BalloonMode::Window, false), std::nullopt);
        // The window's size is 1.08 times the pinned one, while the base factors of textScale
        // differ by 1.125, so one cannot be worked out from the other.
        QCOMPARE(snippetPointSize(BalloonMode::Window), 14.58);
        QCOMPARE(snippetPointSize(BalloonMode::Pinned), 13.5);
        QCOMPARE(snippetTooltip(true), QStringLiteral("Show less"));
        QCOMPARE(snippetTooltip(false), QStringLiteral("Show all of what you selected"));
    }

    void footerRow_data()
    {
        QTest::addColumn<QList<Turn>>("turns");
        QTest::addColumn<ActionRow>("row");
        // A card without turns is valid input and must give no row; code that reads the last turn
        // has to check for an empty list first.
        QTest::newRow("no turns") << QList<Turn>{} << ActionRow::None;
        QTest::newRow("waiting") << QList<Turn>{turn(TurnState::Waiting)} << ActionRow::Stop;
        QTest::newRow("streaming with text") << QList<Turn>{turn(TurnState::Streaming, QStringLiteral("Hal"))}
                                             << ActionRow::Stop;
        QTest::newRow("done") << QList<Turn>{turn(TurnState::Done, QStringLiteral("An answer"))} << ActionRow::Pills;
        // Failed with an empty answer offers no pills, as there is no text to copy or rework.
        QTest::newRow("failed before any text") << QList<Turn>{turn(TurnState::Failed)} << ActionRow::None;
        QTest::newRow("stopped with text") << QList<Turn>{turn(TurnState::Stopped, QStringLiteral("Half"))}
                                           << ActionRow::Pills;
        // The last turn alone decides. The earlier answer "A" would earn pills by itself, but the
        // empty stopped turn after it leaves no row.
        QTest::newRow("earlier answer, empty last")
            << QList<Turn>{turn(TurnState::Done, QStringLiteral("A")), turn(TurnState::Stopped)} << ActionRow::None;
        // The same rule the other way round: a running last turn shows Stop even though a finished
        // answer stands above it.
        QTest::newRow("a follow-up streams under a finished answer")
            << QList<Turn>{turn(TurnState::Done, QStringLiteral("A")), turn(TurnState::Waiting)} << ActionRow::Stop;
    }
    void footerRow()
    {
        QFETCH(QList<Turn>, turns);
        QFETCH(ActionRow, row);
        QCOMPARE(actionRow(card(QStringLiteral("x"), turns)), row);
    }

    void pillsBySource()
    {
        // Passing true leaves Animate out and keeps the rest in the same order. The lists are
        // compared whole, so moving a pill breaks this test as well.
        QCOMPARE(pills(true), (QList<Pill>{Pill::Simpler, Pill::Translate, Pill::Copy}));
        QCOMPARE(pills(false), (QList<Pill>{Pill::Simpler, Pill::Animate, Pill::Translate, Pill::Copy}));
        // The second argument says whether the copy has just been made; it changes both the title
        // and the symbol of the Copy pill.
        QCOMPARE(pillTitle(Pill::Copy, false), QStringLiteral("Copy"));
        QCOMPARE(pillTitle(Pill::Copy, true), QStringLiteral("Copied"));
        QCOMPARE(pillSymbol(Pill::Copy, false), QStringLiteral("doc.on.doc"));
        QCOMPARE(pillSymbol(Pill::Copy, true), QStringLiteral("checkmark"));
    }

    void reruns()
    {
        const Card c = card(QStringLiteral("x"), {turn(TurnState::Done, QStringLiteral("A"), {}, BrindMode::Answer)});
        // Rerun holds the mode, the motion flag and the animate flag. Simpler and Translate bring
        // their own mode and pass the last argument through as motion: true stays true here, and
        // false stays false in the next line.
        QCOMPARE(rerun(Pill::Simpler, c, false, true), (Rerun{BrindMode::Simplify, true, false}));
        QCOMPARE(rerun(Pill::Translate, c, false, false), (Rerun{BrindMode::Translate, false, false}));
        // With an unchanged answer source Animate reruns the last mode with motion and animation.
        QCOMPARE(rerun(Pill::Animate, c, false, false), (Rerun{BrindMode::Answer, true, true}));
        // With a changed answer source the pill is a plain rerun of the last mode: animation is
        // not forced, and motion keeps the false that was passed in.
        QCOMPARE(rerun(Pill::Animate, c, true, false), (Rerun{BrindMode::Answer, false, false}));
        // Without turns there is no last mode to repeat, so Auto stands in for it.
        QCOMPARE(rerun(Pill::Animate, card(QStringLiteral("x")), false, true), (Rerun{BrindMode::Auto, true, true}));
        // Copy starts no new answer, so it has no rerun and the result is null.
        QCOMPARE(rerun(Pill::Copy, c, false, true), std::nullopt);
        QCOMPARE(answerToCopy(c), QStringLiteral("A"));
        QCOMPARE(answerToCopy(card(QStringLiteral("x"))), QString());
    }

    void followUpText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<std::optional<QString>>("sent");
        // A cell must have exactly the type of its column, so the null case is spelled out as an
        // empty optional of QString instead of a bare nullopt.
        QTest::newRow("empty") << QString() << false << std::optional<QString>();
        QTest::newRow("spaces only") << QStringLiteral("   \t ") << false << std::optional<QString>();
        QTest::newRow("spaces around") << QStringLiteral("  why so?\t") << true
                                       << std::optional<QString>(QStringLiteral("why so?"));
        // Line breaks enable the button, yet nothing is sent.
        QTest::newRow("line breaks only") << QStringLiteral("\n\n") << true << std::optional<QString>();
        // Trimming works on the ends only. The line breaks and outer spaces go, while the two
        // spaces between a and b stay as typed.
        QTest::newRow("inner spaces kept") << QStringLiteral("\n a  b \n") << true
                                           << std::optional<QString>(QStringLiteral("a  b"));
    }
    void followUpText()
    {
        QFETCH(QString, typed);
        QFETCH(bool, enabled);
        QFETCH(std::optional<QString>, sent);
        QCOMPARE(sendEnabled(typed), enabled);
        QCOMPARE(followUpToSend(typed), sent);
    }

    void turnLeadIn_data()
    {
        QTest::addColumn<std::optional<QString>>("question");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<bool>("isFirst");
        QTest::addColumn<LeadIn>("leadIn");
        const auto q = std::optional<QString>(QStringLiteral("what?"));
        const auto none = std::optional<QString>();
        // Without a question the position decides: the first shown turn needs nothing above it,
        // and a later one gets a divider to part it from the answer before.
        QTest::newRow("opening turn") << none << false << true << LeadIn::None;
        QTest::newRow("rerun") << none << false << false << LeadIn::Divider;
        QTest::newRow("follow-up") << q << false << false << LeadIn::Bubble;
        QTest::newRow("follow-up shown first") << q << false << true << LeadIn::Bubble;
        QTest::newRow("marked selection") << q << true << false << LeadIn::Quote;
        // A marked selection gets its quote only below another turn. When it is shown first, no
        // lead-in is drawn; snippet() checks that quotedSnippet already gives the question of a
        // later turn shown at the top.
        QTest::newRow("marked selection shown first") << q << true << true << LeadIn::None;
    }
    void turnLeadIn()
    {
        QFETCH(std::optional<QString>, question);
        QFETCH(bool, marked);
        QFETCH(bool, isFirst);
        QFETCH(LeadIn, leadIn);
        Turn t = turn(TurnState::Done, QStringLiteral("A"), question);
        // The field is written only for marked rows, so the others test the turn just as makeTurn
        // leaves it.
        if (marked)
            t.marked = true;
        // The fetched variable leadIn hides the function of the same name, so the call has to name
        // its namespace.
        QCOMPARE(BalloonViewModel::leadIn(t, isFirst), leadIn);
    }

    void dividerLabels()
    {
        Turn t = turn(TurnState::Done, {}, {}, BrindMode::Simplify);
        QCOMPARE(dividerLabel(t), (Label{QStringLiteral("Simplified"), QStringLiteral("lightbulb")}));
        t.mode = BrindMode::Auto;
        QCOMPARE(dividerLabel(t), (Label{QStringLiteral("Another pass"), QStringLiteral("sparkle")}));
        // The animate flag wins over the mode: the same Auto turn changes from "Another pass" to
        // "Animated", and its symbol from sparkle to sparkles.
        t.animate = true;
        QCOMPARE(dividerLabel(t), (Label{QStringLiteral("Animated"), QStringLiteral("sparkles")}));
    }

    void turnOutcome_data()
    {
        // The state travels as an int, because TurnState is not among the types declared at the
        // top; the test builds it again through TurnState::Value.
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<std::optional<QString>>("error");
        QTest::addColumn<AnswerPart>("part");
        QTest::addColumn<Outcome>("outcome");
        const auto none = std::optional<QString>();
        const auto cut = std::optional<QString>(QStringLiteral("The answer was cut short at the length limit."));
        QTest::newRow("waiting") << int(TurnState::Waiting) << QString() << none << AnswerPart::Thinking
                                 << Outcome::None;
        // Streaming alone does not bring up the answer. Until the first text arrives the turn
        // still shows Thinking, and with "Hal" in the next row it turns to Markdown.
        QTest::newRow("streaming, no text yet") << int(TurnState::Streaming) << QString() << none
                                                << AnswerPart::Thinking << Outcome::None;
        QTest::newRow("streaming") << int(TurnState::Streaming) << QStringLiteral("Hal") << none
                                   << AnswerPart::Markdown << Outcome::None;
        QTest::newRow("done") << int(TurnState::Done) << QStringLiteral("A") << none << AnswerPart::Markdown
                              << Outcome::None;
        // An error on a finished turn is a notice beside the answer, not a failure: the text stays
        // and the outcome differs only by that message.
        QTest::newRow("done with a notice") << int(TurnState::Done) << QStringLiteral("A") << cut
                                            << AnswerPart::Markdown << Outcome::Notice;
        QTest::newRow("stopped with text") << int(TurnState::Stopped) << QStringLiteral("Half") << none
                                           << AnswerPart::Markdown << Outcome::Stopped;
        QTest::newRow("stopped without text") << int(TurnState::Stopped) << QString() << none << AnswerPart::None
                                              << Outcome::Stopped;
        // A failed turn counts as a failure even without an error text; failureText then supplies
        // a general sentence.
        QTest::newRow("failed") << int(TurnState::Failed) << QString() << none << AnswerPart::None
                                << Outcome::Failure;
    }
    void turnOutcome()
    {
        QFETCH(int, state);
        QFETCH(QString, answer);
        QFETCH(std::optional<QString>, error);
        QFETCH(AnswerPart, part);
        QFETCH(Outcome, outcome);
        Turn t = turn(TurnState(TurnState::Value(state)), answer);
        t.error = error;
        QCOMPARE(answerPart(t), part);
        // Qualified for the same reason as leadIn: the local variable outcome hides the function.
        QCOMPARE(BalloonViewModel::outcome(t), outcome);
    }

    void failureBox()
    {
        Turn t = turn(TurnState::Failed);
        QCOMPARE(failureText(t), QStringLiteral("This answer failed."));
        t.error = QStringLiteral("The service did not answer.");
        QCOMPARE(failureText(t), QStringLiteral("The service did not answer."));
        // The action is chosen from the error text alone. Null and empty both lead to another try,
        // while the message about the missing key leads to the settings, so rewording such a
        // message can change the button.
        QCOMPARE(failureAction(std::nullopt), FailureAction::TryAgain);
        QCOMPARE(failureAction(QString()), FailureAction::TryAgain);
        QCOMPARE(failureAction(QStringLiteral("No API key is stored.")), FailureAction::OpenSettings);
    }

    void connectedCountHiddenWhileBusyAndCapped()
    {
        MemoryIndex memory(nullptr);
        QList<Card> cards;
        // Twelve earlier cards share the topic of the shown one, so an uncapped count would be
        // above the 9 expected below.
        for (int i = 0; i < 12; ++i) {
            Card c = card(QStringLiteral("earlier %1").arg(i), {turn(TurnState::Done, QStringLiteral("A"))});
            c.topics = QStringList{QStringLiteral("Hash tables")};
            cards.append(c);
        }
        Card shown = card(QStringLiteral("now"), {turn(TurnState::Done, QStringLiteral("A"))});
        shown.topics = QStringList{QStringLiteral("Hash tables")};
        cards.append(shown);
        // The index is built once the list is complete, and the same list goes to connectedCount,
        // so both describe the same cards.
        memory.rebuild(cards);
        QCOMPARE(connectedCount(shown, cards, memory), std::optional<int>(9));
        // The copy keeps the id and topics and differs only by a streaming turn, which proves that
        // the running turn hides the count and not a lack of connections.
        Card busy = shown;
        busy.turns.append(turn(TurnState::Streaming));
        QCOMPARE(connectedCount(busy, cards, memory), std::nullopt);
        // No connection gives null, not zero, so the view has one test for whether to show the
        // count.
        Card alone = card(QStringLiteral("unrelated"), {turn(TurnState::Done, QStringLiteral("A"))});
        QCOMPARE(connectedCount(alone, cards, memory), std::nullopt);
        QCOMPARE(connectedCount(std::nullopt, cards, memory), std::nullopt);
    }

    void connectedSectionContent()
    {
        // A fixed time in UTC is handed to build, so the expected dates do not depend on the clock
        // or the time zone of the machine.
        const QDateTime now(QDate(2026, 3, 10), QTime(12, 0), QTimeZone::utc());
        MemoryIndex memory(nullptr);
        Card a = card(QStringLiteral("first\nselection"), {turn(TurnState::Done, QStringLiteral("A"))});
        a.topics = QStringList{QStringLiteral("Neural Networks"), QStringLiteral("Calculus")};
        a.createdAt = reference(now.addDays(-1));
        Card b = card(QStringLiteral("second"), {turn(TurnState::Done, QStringLiteral("B"))});
        b.topics = QStringList{QStringLiteral("Neural Networks")};
        b.createdAt = reference(now.addDays(-21));
        Card c = card(QStringLiteral("third"), {turn(TurnState::Done, QStringLiteral("C"))});
        // Lower case and singular on purpose: the topic must fold to the same key as "Neural
        // Networks" and be counted with it.
        c.topics = QStringList{QStringLiteral("neural network")};
        c.createdAt = reference(now.addDays(-30 * 4));
        Card shown = card(QStringLiteral("now"), {turn(TurnState::Done, QStringLiteral("D"))});
        shown.topics = QStringList{QStringLiteral("Neural Networks"), QStringLiteral("Calculus")};
        const QList<Card> cards{a, b, c, shown};
        memory.rebuild(cards);

        const ConnectedAnswers::Section full = ConnectedAnswers::build(shown, false, cards, memory, now);
        QCOMPARE(full.chips.size(), 2);
        QCOMPARE(full.chips.at(0).name, QStringLiteral("Neural Networks"));
        QCOMPARE(full.chips.at(0).key, QStringLiteral("neural network"));
        // The count takes in the shown card itself: a, b, c and shown make 4. The rows leave it
        // out, which gives 3.
        QCOMPARE(full.chips.at(0).count, 4);
        QCOMPARE(full.rows.size(), 3);
        // The best connection shares both topics and is a day old; rows show one line.
        QCOMPARE(full.rows.at(0).cardID, a.id);
        QCOMPARE(full.rows.at(0).line, QStringLiteral("first selection"));
        // The meta text is the shared topics, joined by commas, then a middle dot and the date.
        // Card a shares two topics and is one day old, so both the comma and "yesterday" must
        // appear.
        QVERIFY2(full.rows.at(0).meta.endsWith(QStringLiteral(" · yesterday")), qPrintable(full.rows.at(0).meta));
        QVERIFY(full.rows.at(0).meta.contains(QStringLiteral(", ")));

        // The compact form takes the same three connections and keeps two rows.
        const ConnectedAnswers::Section compact = ConnectedAnswers::build(shown, true, cards, memory, now);
        QCOMPARE(compact.rows.size(), 2);

        // Nothing to show: no topics and no connection.
        Card lone = card(QStringLiteral("lone"), {turn(TurnState::Done, QStringLiteral("E"))});
        QVERIFY(ConnectedAnswers::build(lone, true, cards, memory, now).isEmpty());
        // Topics without connections show the chips alone.
        lone.topics = QStringList{QStringLiteral("Origami")};
        const auto chipsOnly = ConnectedAnswers::build(lone, true, cards, memory, now);
        QCOMPARE(chipsOnly.chips.size(), 1);
        // This card was never put into the index, so its chip counts 0, where the shown card above
        // was counted with its own topics.
        QCOMPARE(chipsOnly.chips.at(0).count, 0);
        QVERIFY(chipsOnly.rows.isEmpty());

        // A connected card whose date is out of range says what it shares, without a date.
        QList<Card> odd = cards;
        // Far more seconds than a date can hold. The change is made to a copy of the list, so the
        // cards used above keep their dates.
        odd[0].createdAt = 1e300;
        // The index still reflects the old cards, so it is built again before the section is.
        memory.rebuild(odd);
        const ConnectedAnswers::Section undated = ConnectedAnswers::build(shown, false, odd, memory, now);
        QCOMPARE(undated.rows.at(0).cardID, a.id);
        QVERIFY2(!undated.rows.at(0).meta.contains(QStringLiteral(" · ")), qPrintable(undated.rows.at(0).meta));
    }

    void relativeDates_data()
    {
        // Cells must match this type exactly, hence the qint64 around each number.
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("text");
        QTest::newRow("now") << qint64(20) << "now";
        // Units are cut to whole ones: 61 seconds is 1 minute, and 1000 days, about 2.7 years, is
        // "2 years ago" further down.
        QTest::newRow("a minute") << qint64(61) << "1 minute ago";
        QTest::newRow("minutes") << qint64(5 * 60) << "5 minutes ago";
        QTest::newRow("hours") << qint64(3 * 3600) << "3 hours ago";
        // Counted from noon on 15 June, 26 hours back is 10:00 on the day before.
        QTest::newRow("yesterday") << qint64(26 * 3600) << "yesterday";
        QTest::newRow("days") << qint64(3 * 86400) << "3 days ago";
        // One whole unit gets a name instead of a number: 8 days hold one full week, so the text
        // is "last week", while 21 days give "3 weeks ago".
        QTest::newRow("last week") << qint64(8 * 86400) << "last week";
        QTest::newRow("weeks") << qint64(21 * 86400) << "3 weeks ago";
        QTest::newRow("months") << qint64(100 * 86400) << "3 months ago";
        QTest::newRow("last year") << qint64(400 * 86400) << "last year";
        QTest::newRow("years") << qint64(1000 * 86400) << "2 years ago";
        // A negative value puts the date after now: subtracting minus 3 hours adds them, and the
        // wording changes to "in".
        QTest::newRow("future") << qint64(-3 * 3600) << "in 3 hours";
    }
    void relativeDates()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, text);
        const QDateTime now(QDate(2026, 6, 15), QTime(12, 0), QTimeZone::utc());
        QCOMPARE(ConnectedAnswers::relativeDate(now.addSecs(-secondsAgo), now), text);
    }
};

// These rules need no window, so the test runs with a plain core application and no display. The
// moc include after it is needed because the class with Q_OBJECT lives in this source file.
QTEST_GUILESS_MAIN(TestBalloonViewModel)
#include "tst_balloonviewmodel.moc"
