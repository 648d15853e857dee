/*
 * Checks the texts that Prompts builds for an engine in two ways: whole outputs against golden
 * files, and chosen sentences and message lists against values written out in the tests. Small
 * helpers build cards and turns, conversations() lists cards with the roles expected for them, and
 * generate() turns a golden file's name into the text that file should hold. The conversations()
 * table serves golden() for the wording and conversationShape() for the order of roles, so a new
 * row needs both a role list and a rewritten conversations.txt.
 */
#include "engines/Prompts.h"

#include <QDir>
#include <QFile>
#include <QTest>

// The prompt texts are checked against golden files in fixtures/prompts/, read
// once by a person against the intended wording. After a deliberate change of
// wording, rewrite them with BRINDLARK_UPDATE_GOLDEN=1 and read the diff.

namespace {

using Turns = QList<Turn>;

// BRINDLARK_TEST_DATA_DIR has to be a string literal, because it is joined with the next one at
// compile time. An empty name gives the folder itself, which golden() uses to create it.
QString goldenPath(const QString &name)
{
    return QStringLiteral(BRINDLARK_TEST_DATA_DIR "/fixtures/prompts/") + name;
}

// turns may be empty, as it is for the cards that go to selectionMessage() and animationMessage(),
// which take no turn index.
Card makeCard(const QString &snippet, CardSource::Kind kind, const QString &app, const Turns &turns)
{
    Card card;
    card.snippet = snippet;
    card.source = {app, std::nullopt, kind};
    card.turns = turns;
    return card;
}

// A turn without a question, mark or animation flag. As a card's first turn it stands for the
// selection itself, and later for another pass over it in the given mode.
Turn turn(TurnState state, const QString &answer = {}, BrindMode mode = BrindMode::Auto)
{
    Turn t;
    t.mode = mode;
    t.state = state;
    t.answer = answer;
    return t;
}

Turn asked(const QString &question, TurnState state = TurnState::Waiting, const QString &answer = {})
{
    Turn t = turn(state, answer);
    t.question = question;
    return t;
}

// The marked text travels in question just as a typed one does, and the marked flag tells the two
// apart. Pass nullopt when no application is to be named.
Turn marked(const QString &text, std::optional<QString> app, TurnState state = TurnState::Waiting,
            const QString &answer = {})
{
    Turn t = asked(text, state, answer);
    t.marked = true;
    t.markedIn = std::move(app);
    return t;
}

// Carries no question, so the flag alone makes this an animation request.
Turn animation(TurnState state = TurnState::Waiting, const QString &answer = {})
{
    Turn t = turn(state, answer);
    t.animate = true;
    return t;
}

// Puts a line feed after each text whatever it ends in, so a message that itself ends in a line
// feed shows up as an empty line in the golden file.
QString render(const QList<EngineMessage> &messages)
{
    QString out;
    for (const EngineMessage &m : messages)
        out += QStringLiteral("----- ") + m.role + QLatin1Char('\n') + m.text + QLatin1Char('\n');
    return out;
}

// One string in the same form as Conversation::roles, so a failed comparison shows the whole order
// at once.
QString roles(const QList<EngineMessage> &messages)
{
    QStringList list;
    for (const EngineMessage &m : messages)
        list.append(m.role);
    return list.join(QLatin1Char(','));
}

// A row of the table shared by golden() and conversationShape(): the arguments for
// Prompts::messages() and the roles it should give.
struct Conversation
{
    const char *name;
    Card card;
    // Zero-based index of the turn being asked. Its own answer and the turns after it are left
    // out: with 1 and three turns, the request holds turn 0 with its answer and then the question
    // of turn 1.
    qsizetype through;
    QString translateTo;
    // Shorter than the list of turns suggests when some of them fold: three turns with a failed
    // middle one give "user,assistant,user".
    QString roles;
};

// Builds the same rows in the same order at each call, which lets conversationShape() pick a row
// by its index.
QList<Conversation> conversations()
{
    const QString sel = QStringLiteral("Photons carry momentum but have no mass.");
    const auto K = [](CardSource::Kind::Value v) { return CardSource::Kind(v); };
    // A closed motion block with prose on both sides, so the messages built from it show what
    // happens to the block and to the text around it.
    const QString closedBlock = QStringLiteral("It swings back and forth.\n```motion\n<html><body>pendulum</body>"
                                               "</html>\n```\nThe period depends only on length.");
    // An assistant message needs a done turn with something left of its answer after motion blocks
    // are handled and white space is trimmed. Otherwise the turn's request joins the next one. An
    // answer of " \n\t\n" or a lone unclosed block therefore leaves a single user message, while a
    // lone closed block turns into a short sentence and keeps its assistant message. In the
    // longest row, six answered turns and the one being asked give 2 x 6 + 1 = 13 roles.
    return {
        {"first turn asked", makeCard(sel, K(CardSource::Kind::Selection), "Firefox", {turn(TurnState::Waiting)}),
         0, "English", "user"},
        {"hotkey card from Notes, typed follow-up",
         makeCard(sel, K(CardSource::Kind::Hotkey), "Notes",
                  {turn(TurnState::Done, "Light carries momentum p = E/c."), asked("So what pushes a solar sail?")}),
         1, "English", "user,assistant,user"},
        {"clipboard card", makeCard(sel, K(CardSource::Kind::Clipboard), "Text Editor", {turn(TurnState::Streaming)}),
         0, "English", "user"},
        {"phone card", makeCard("What is a photon?", K(CardSource::Kind::Phone), "iPhone", {turn(TurnState::Waiting)}),
         0, "English", "user"},
        {"typed card with a follow-up",
         makeCard("What is a photon?", K(CardSource::Kind::Typed), "Typed", {turn(TurnState::Done, "A quantum of light."),
                                                                              asked("Does it have mass?")}),
         1, "English", "user,assistant,user"},
        {"failed middle turn",
         makeCard(sel, K(CardSource::Kind::Selection), "Firefox",
                  {turn(TurnState::Done, "First answer."), asked("Second question?", TurnState::Failed, "Half an ans"),
                   asked("Third question?")}),
         2, "English", "user,assistant,user"},
        {"stopped and running turns fold into the next request",
         makeCard(sel, K(CardSource::Kind::Selection), "Firefox",
                  {turn(TurnState::Done, "First answer."), asked("Stopped one?", TurnState::Stopped, "Cut"),
                   asked("Still streaming?", TurnState::Streaming, "Going"), asked("Latest?")}),
         3, "English", "user,assistant,user"},
        {"first turn failed, another pass",
         makeCard(sel, K(CardSource::Kind::Selection), "Firefox",
                  {turn(TurnState::Failed), turn(TurnState::Waiting, {}, BrindMode::Summarize)}),
         1, "English", "user"},
        {"a done turn whose answer is only white space folds",
         makeCard(sel, K(CardSource::Kind::Selection), "Firefox",
                  {turn(TurnState::Done, " \n\t\n"), asked("Anything?")}),
         1, "English", "user"},
        {"marked, typed, animate and another pass",
         makeCard(sel, K(CardSource::Kind::Selection), "Firefox",
                  {turn(TurnState::Done, "  Light has momentum.\n\n"),
                   [&] {
                       Turn t = asked("Typed, with marked false?", TurnState::Done, "Yes, typed.");
                       // An application is set while the mark is off, a pair that neither asked()
                       // nor marked() produces. conversations.txt pins how such a turn is worded.
                       t.marked = false;
                       t.markedIn = QStringLiteral("Ignored App");
                       return t;
                   }(),
                   marked("E = mc^2", QStringLiteral("Okular"), TurnState::Done, "Mass-energy equivalence."),
                   marked("F = ma", std::nullopt, TurnState::Done, "Newton's second law."),
                   animation(TurnState::Done, closedBlock), turn(TurnState::Done, "Simpler.", BrindMode::Simplify),
                   turn(TurnState::Waiting, {}, BrindMode::Translate)}),
         6, "French", "user,assistant,user,assistant,user,assistant,user,assistant,user,assistant,user,assistant,user"},
        {"another pass to translate into English",
         makeCard(sel, K(CardSource::Kind::Selection), "Firefox",
                  {turn(TurnState::Done, "Answer."), turn(TurnState::Waiting, {}, BrindMode::Translate)}),
         1, "English", "user,assistant,user"},
        {"asking an earlier turn again leaves its answer and later turns out",
         makeCard(sel, K(CardSource::Kind::Selection), "Firefox",
                  {turn(TurnState::Done, "One."), asked("Two?", TurnState::Done, "Two."),
                   asked("Three?", TurnState::Done, "Three.")}),
         1, "English", "user,assistant,user"},
        {"closed motion block with text after it",
         makeCard(sel, K(CardSource::Kind::Selection), "Firefox",
                  {animation(TurnState::Done, closedBlock), asked("Why only length?")}),
         1, "English", "user,assistant,user"},
        {"unclosed motion block is cut with what follows",
         makeCard(sel, K(CardSource::Kind::Selection), "Firefox",
                  {turn(TurnState::Done, "Watch this.\n```motion\n<html><body>half a document"), asked("More?")}),
         1, "English", "user,assistant,user"},
        {"two motion blocks",
         makeCard(sel, K(CardSource::Kind::Selection), "Firefox",
                  {turn(TurnState::Done, "A\n```motion\n<p>one</p>\n```\nB\n```motion\n<p>two</p>\n```\nC"),
                   asked("And?")}),
         1, "English", "user,assistant,user"},
        {"closed block, then an unclosed one",
         makeCard(sel, K(CardSource::Kind::Selection), "Firefox",
                  {turn(TurnState::Done, "A\n```motion\n<p>one</p>\n```\nB\n```motion\n<p>two"), asked("And?")}),
         1, "English", "user,assistant,user"},
        {"an answer that is only a motion block",
         makeCard(sel, K(CardSource::Kind::Selection), "Firefox",
                  {turn(TurnState::Done, "```motion\n<p>x</p>\n```\n"), asked("Again?")}),
         1, "English", "user,assistant,user"},
        {"an answer that is only an unclosed motion block folds",
         makeCard(sel, K(CardSource::Kind::Selection), "Firefox",
                  {turn(TurnState::Done, "\n```motion\n<p>x"), asked("Again?")}),
         1, "English", "user"},
        {"other code blocks stay",
         makeCard(sel, K(CardSource::Kind::Selection), "Firefox",
                  {turn(TurnState::Done, "Run:\n```bash\nls\n```"), asked("Then?")}),
         1, "English", "user,assistant,user"},
    };
}

// Built at the first call and kept until the program ends, so the returned reference stays valid
// and the loops don't copy the list.
const QList<BrindMode> &allModes()
{
    static const QList<BrindMode> modes = BrindMode::allCases();
    return modes;
}

// reply goes to the style and language sections and translateTo to the action section alone, so a
// block shows which of the two settings moved a sentence.
QString sectionsBlock(BrindMode mode, AnswerStyle style, const QString &reply, const QString &translateTo)
{
    return QStringLiteral("===== action %1, style %2, reply in %3, translate into %4 =====\n")
               .arg(mode.rawValue(), style.rawValue(), reply, translateTo)
        + QStringLiteral("--- action\n") + Prompts::actionSection(mode, translateTo) + QLatin1Char('\n')
        + QStringLiteral("--- style\n") + Prompts::styleSection(style, mode, reply) + QLatin1Char('\n')
        + QStringLiteral("--- language\n") + Prompts::languageSection(mode, reply) + QLatin1Char('\n');
}

// A name that matches no branch gives an empty string, which golden() rejects. A new golden file
// therefore needs a branch here as well as its name in golden_data().
QString generate(const QString &name)
{
    QString out;
    if (name == QLatin1StringView("sections-english.txt")) {
        // Both loops run over allCases(), so a new mode or style lengthens this text by itself and
        // golden() fails until the file is rewritten.
        for (const BrindMode mode : allModes()) {
            for (const AnswerStyle style : AnswerStyle::allCases())
                out += sectionsBlock(mode, style, QStringLiteral("English"), QStringLiteral("English"));
        }
    } else if (name == QLatin1StringView("sections-french.txt")) {
        // Two modes are enough to set a translation into French beside an ordinary reply in
        // French.
        for (const BrindMode mode : {BrindMode(BrindMode::Translate), BrindMode(BrindMode::Explain)}) {
            for (const AnswerStyle style : AnswerStyle::allCases())
                out += sectionsBlock(mode, style, QStringLiteral("French"), QStringLiteral("French"));
        }
    } else if (name == QLatin1StringView("sections-same-as-selection.txt")) {
        // Reply language and translation target differ here, so the golden file would show it if
        // one were used in place of the other.
        for (const BrindMode mode : {BrindMode(BrindMode::Auto), BrindMode(BrindMode::Translate)}) {
            for (const AnswerStyle style : AnswerStyle::allCases())
                out += sectionsBlock(mode, style, QStringLiteral("Same as selection"), QStringLiteral("German"));
        }
    } else if (name == QLatin1StringView("sections-labels.txt")) {
        // The styles that name a callout label, in the other languages of the
        // callout table and in one it lacks.
        for (const QString language : {"Arabic", "Spanish", "German", "Italian"}) {
            // French is left to sections-french.txt, which runs through AnswerStyle::allCases().
            for (const AnswerStyle style : {AnswerStyle::Plain, AnswerStyle::Steps, AnswerStyle::Tutor,
                                            AnswerStyle::Dyslexia, AnswerStyle::Adhd}) {
                out += QStringLiteral("===== style %1 in %2 =====\n").arg(style.rawValue(), language)
                    + Prompts::styleSection(style, BrindMode::Auto, language) + QLatin1Char('\n');
            }
        }
    } else if (name == QLatin1StringView("messages.txt")) {
        // Holds a line feed, so the golden file shows how a selection of two lines is wrapped.
        const QString snippet = QStringLiteral("Entropy never decreases\nin an isolated system.");
        for (const CardSource::Kind::Value kind : {CardSource::Kind::Selection, CardSource::Kind::Hotkey,
                                                   CardSource::Kind::Clipboard, CardSource::Kind::Phone,
                                                   CardSource::Kind::Typed}) {
            const Card card = makeCard(snippet, kind, QStringLiteral("Okular"), {});
            out += QStringLiteral("===== selection message, kind %1 =====\n").arg(CardSource::Kind(kind).rawValue())
                + Prompts::selectionMessage(card) + QLatin1Char('\n');
        }
        out += QStringLiteral("===== new selection with an application =====\n")
            + Prompts::newSelectionMessage(QStringLiteral("Second law"), QStringLiteral("Firefox")) + QLatin1Char('\n');
        // Same text as the block before it, so the two differ just in how the source is given.
        out += QStringLiteral("===== new selection without an application =====\n")
            + Prompts::newSelectionMessage(QStringLiteral("Second law"), std::nullopt) + QLatin1Char('\n');
        const Card card = makeCard(snippet, CardSource::Kind::Selection, QStringLiteral("Okular"), {});
        // nullopt for the question means that the animation belongs to the card's first answer;
        // the block after this one passes the question of a follow-up.
        out += QStringLiteral("===== animation request =====\n")
            + Prompts::animationMessage(card, std::nullopt, QStringLiteral("Heat spreads until it is even."))
            + QLatin1Char('\n');
        out += QStringLiteral("===== animation request for a follow-up =====\n")
            + Prompts::animationMessage(card, QStringLiteral("Why does it spread?"),
                                        QStringLiteral("Fast molecules hand energy to slow ones."))
            + QLatin1Char('\n');
        // A typed card holds a question in place of highlighted text, so the animation request is
        // pinned for that kind as well.
        const Card typed = makeCard(QStringLiteral("What is entropy?"), CardSource::Kind::Typed,
                                    QStringLiteral("Typed"), {});
        out += QStringLiteral("===== animation request for a typed card =====\n")
            + Prompts::animationMessage(typed, std::nullopt, QStringLiteral("A measure of disorder."))
            + QLatin1Char('\n');
        // Three notes and then a single one, which pins how the section puts entries together and
        // how it reads when there is just one.
        out += QStringLiteral("===== standing notes =====\n")
            + Prompts::standingNoteSection({QStringLiteral("I am studying for a physics exam."),
                                            QStringLiteral("Use SI units."),
                                            QStringLiteral("Keep answers short.")})
            + QLatin1Char('\n');
        out += QStringLiteral("===== one standing note =====\n")
            + Prompts::standingNoteSection({QStringLiteral("Answer in plain words.")}) + QLatin1Char('\n');
    } else if (name == QLatin1StringView("conversations.txt")) {
        for (const Conversation &c : conversations()) {
            // The places are filled one call at a time, so a percent sign with a digit in a row's
            // name would be replaced by the next call. Names in the table have to do without.
            out += QStringLiteral("===== %1 (through turn %2, translate into %3) =====\n")
                       .arg(QString::fromLatin1(c.name))
                       .arg(c.through)
                       .arg(c.translateTo)
                + render(Prompts::messages(c.card, c.through, c.translateTo));
        }
    }
    return out;
}

} // namespace

// The golden test notices a change anywhere in the wording. The other tests spell out single
// rules, so they still fail on a broken rule after the golden files were rewritten.
class TestPrompts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void golden_data()
    {
        QTest::addColumn<QString>("name");
        // These names are row titles and file names at once, and must match the branches of
        // generate() letter for letter.
        for (const char *name : {"sections-english.txt", "sections-french.txt", "sections-same-as-selection.txt",
                                 "sections-labels.txt", "messages.txt", "conversations.txt"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }

    void golden()
    {
        QFETCH(QString, name);
        const QString actual = generate(name);
        // Stands before the branch that writes, so an empty text can't replace a golden file.
        QVERIFY(!actual.isEmpty());
        // Asks whether the variable exists, so setting it to an empty value turns rewriting on
        // too. This path returns without comparing, and the row passes once the file is opened for
        // writing.
        if (qEnvironmentVariableIsSet("BRINDLARK_UPDATE_GOLDEN")) {
            // The result isn't looked at, because a folder that couldn't be made shows up as a
            // failed open just below.
            QDir().mkpath(goldenPath({}));
            QFile out(goldenPath(name));
            // QIODevice::Text is given neither here nor for the read below, so line feeds are
            // stored and compared unchanged on any platform.
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(actual.toUtf8());
            return;
        }
        QFile file(goldenPath(name));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const QString expected = QString::fromUtf8(file.readAll());
        if (actual == expected)
            return;
        // Reached on a difference alone. Going line by line lets the message name the first line
        // that differs instead of printing both texts.
        const QStringList a = actual.split(QLatin1Char('\n'));
        const QStringList e = expected.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < qMax(a.size(), e.size()); ++i) {
            const QString al = a.value(i, QStringLiteral("<end>"));
            const QString el = e.value(i, QStringLiteral("<end>"));
            // QFAIL returns, so one line is reported. The two lines go into a single arg() call
            // after the number, because prompt text may itself hold a percent sign with a digit.
            if (al != el)
                QFAIL(qPrintable(QStringLiteral("line %1 differs:\n  actual:   %2\n  expected: %3").arg(i + 1).arg(al, el)));
        }
    }

    // The walk always alternates, starting and ending with the user, and gives
    // the roles the table expects.
    void conversationShape_data()
    {
        QTest::addColumn<int>("index");
        // A row carries just the index, and the test builds the table again to fetch its entry.
        const QList<Conversation> all = conversations();
        for (int i = 0; i < all.size(); ++i)
            QTest::newRow(all.at(i).name) << i;
    }

    void conversationShape()
    {
        QFETCH(int, index);
        // Copied and not bound to a reference, because the list is a temporary that is gone after
        // this statement.
        const Conversation c = conversations().at(index);
        const QList<EngineMessage> messages = Prompts::messages(c.card, c.through, c.translateTo);
        QCOMPARE(roles(messages), c.roles);
        // Alternating roles with the user at both ends make the count odd: n answered turns before
        // the one being asked give 2n + 1 messages.
        QCOMPARE(messages.size() % 2, 1);
        for (qsizetype i = 0; i < messages.size(); ++i) {
            QCOMPARE(messages.at(i).role, i % 2 == 0 ? QStringLiteral("user") : QStringLiteral("assistant"));
            // An empty assistant text would mean that an answer with nothing left in it wasn't
            // folded into the next request.
            QVERIFY(!messages.at(i).text.isEmpty());
        }
    }

    void firstTurnIsTheSelectionWrapper()
    {
        const Card card = makeCard("Some text", CardSource::Kind::Selection, "Firefox", {turn(TurnState::Waiting)});
        const QList<EngineMessage> messages = Prompts::messages(card, 0, "English");
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().role, QStringLiteral("user"));
        // This comparison would still hold if the wrapper's wording changed, since both sides
        // would change together; the next one pins the wording itself.
        QCOMPARE(messages.first().text, Prompts::selectionMessage(card));
        QCOMPARE(messages.first().text,
                 QStringLiteral("<source app=\"Firefox\" via=\"selection\"/>\n<selection>\nSome text\n</selection>"));
    }

    void sourceTags_data()
    {
        // The kind travels as an int and is turned back into CardSource::Kind::Value in the test.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("start");
        QTest::newRow("hotkey from Notes") << int(CardSource::Kind::Hotkey)
                                           << "<source app=\"Notes\" via=\"hotkey\"/>\n<selection>\n";
        QTest::newRow("clipboard") << int(CardSource::Kind::Clipboard)
                                   << "<source app=\"Notes\" via=\"clipboard\"/>\n<selection>\n";
        // Phone and typed cards open alike, and this opening doesn't mention the application
        // "Notes".
        QTest::newRow("phone") << int(CardSource::Kind::Phone)
                               << "The user typed this instead of highlighting it:\n\n<question>\n";
        QTest::newRow("typed") << int(CardSource::Kind::Typed)
                               << "The user typed this instead of highlighting it:\n\n<question>\n";
    }

    void sourceTags()
    {
        QFETCH(int, kind);
        QFETCH(QString, start);
        const Card card = makeCard("x", CardSource::Kind::Value(kind), "Notes", {});
        QVERIFY2(Prompts::selectionMessage(card).startsWith(start), qPrintable(Prompts::selectionMessage(card)));
    }

    void failedMiddleTurnJoinsTheNextRequest()
    {
        const Card card = makeCard("Sel", CardSource::Kind::Selection, "Firefox",
                                   {turn(TurnState::Done, "One."), asked("Two?", TurnState::Failed, "Tw"),
                                    asked("Three?")});
        const QList<EngineMessage> messages = Prompts::messages(card, 2, "English");
        QCOMPARE(messages.size(), 3);
        QCOMPARE(messages.at(0).text, Prompts::selectionMessage(card));
        QCOMPARE(messages.at(1).text, QStringLiteral("One."));
        // The half-written "Tw" is gone, and the failed question stands before the new one with an
        // empty line between them.
        QCOMPARE(messages.at(2).text, QStringLiteral("Two?\n\nThree?"));
    }

    void animationBlocks_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("seen");
        // The replacement covers the block from its opening fence through the closing one; the
        // line feeds on either side stay.
        QTest::newRow("closed block, text after")
            << "Look:\n```motion\n<html></html>\n```\nAfter it." << "Look:\n(An animation was shown here.)\nAfter it.";
        // The cut leaves "Look:\n", and the trim then takes the line feed.
        QTest::newRow("unclosed block cut") << "Look:\n```motion\n<html>\n\nrest" << "Look:";
        // Each block has to end at the first closing fence after it; reaching for the last one
        // would swallow the x between them.
        QTest::newRow("two blocks") << "```motion\na\n```x```motion\nb\n```"
                                    << "(An animation was shown here.)x(An animation was shown here.)";
        // The backticks right after x don't close the block, so it counts as unclosed and the rest
        // is cut. The "A " that remains is trimmed.
        QTest::newRow("closing must follow a line feed") << "A ```motion x``` B" << "A";
        // The opening is recognised without a line feed after the word motion, while the closing
        // fence still has one before it.
        QTest::newRow("opening without line feed after")
            << "A```motion<p>\n```B" << "A(An animation was shown here.)B";
        // U+2003 is an em space, so the trim has to cover more than ASCII white space.
        QTest::newRow("white space trimmed") << "\n \tText\u2003\n" << "Text";
    }

    void animationBlocks()
    {
        QFETCH(QString, answer);
        QFETCH(QString, seen);
        // The second turn is what brings the answer into the messages, because the answer of the
        // turn being asked is left out.
        const Card card = makeCard("Sel", CardSource::Kind::Selection, "Firefox",
                                   {turn(TurnState::Done, answer), asked("Next?")});
        const QList<EngineMessage> messages = Prompts::messages(card, 1, "English");
        QCOMPARE(messages.size(), 3);
        QCOMPARE(messages.at(1).text, seen);
    }

    void translateEndings()
    {
        // With English as the target, translating into English instead would change nothing, so
        // this ending asks for a plain rewrite. Another target falls back to English.
        QVERIFY(Prompts::actionSection(BrindMode::Translate, "English")
                    .endsWith("If the selection is already in English, rewrite it in plain, simple English instead, "
                              "and end with one short line saying another language can be chosen under Translate "
                              "into in Settings."));
        QVERIFY(Prompts::actionSection(BrindMode::Translate, "French")
                    .endsWith("If the selection is already in French, translate it into English instead."));
        QVERIFY(Prompts::actionSection(BrindMode::Translate, "French").startsWith("Translate the selection into French. "));
        // Only the exact name "English" gets the plain-English ending.
        QVERIFY(Prompts::actionSection(BrindMode::Translate, "english")
                    .endsWith("If the selection is already in english, translate it into English instead."));
    }

    void adhdOpening()
    {
        const QString head = "The reader has ADHD. A block of text loses them, and so does having to hunt for the "
                             "point, so write for a glance. Use the same layout every time, because a layout they "
                             "already know is one less thing to work out. ";
        // Translate adds a sentence that puts the translation first and then leads into the same
        // numbered list. The modes in the loop below go straight from the shared opening to that
        // list.
        QVERIFY(Prompts::styleSection(AnswerStyle::Adhd, BrindMode::Translate, "English")
                    .startsWith(head + "Start with the translation on its own. Lay out anything you add after it "
                                       "this way:\n\n1. "));
        for (const BrindMode mode : {BrindMode::Auto, BrindMode::Explain, BrindMode::Answer, BrindMode::Simplify,
                                     BrindMode::Summarize}) {
            QVERIFY(Prompts::styleSection(AnswerStyle::Adhd, mode, "English")
                        .startsWith(head + "Lay out every reply this way:\n\n1. "));
        }
    }

    void labelsFollowTheReplyLanguage_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("language");
        // Looked for as a substring, so a row pins one label and not the section around it.
        QTest::addColumn<QString>("bold");
        QTest::newRow("plain, French") << int(AnswerStyle::Plain) << "French" << QString::fromUtf8("**C\u2019est comme:**");
        // "Same as selection" names no language to look up a label for, so the English one is
        // used.
        QTest::newRow("plain, Same as selection") << int(AnswerStyle::Plain) << "Same as selection" << "**Like this:**";
        QTest::newRow("steps, German") << int(AnswerStyle::Steps) << "German" << "**Ergebnis:**";
        QTest::newRow("tutor, Spanish") << int(AnswerStyle::Tutor) << "Spanish" << QString::fromUtf8("**Compru\u00E9balo:**");
        QTest::newRow("dyslexia, Arabic") << int(AnswerStyle::Dyslexia) << "Arabic"
                                          << QString::fromUtf8("**\u0628\u0627\u062E\u062A\u0635\u0627\u0631:**");
        // The ADHD style has two translated labels, checked in separate rows; the second row also
        // pins the words around its label.
        QTest::newRow("adhd, French remember") << int(AnswerStyle::Adhd) << "French"
                                               << QString::fromUtf8("**\u00C0 retenir:**");
        QTest::newRow("adhd, French next step") << int(AnswerStyle::Adhd) << "French"
                                                << QString::fromUtf8("Use **\u00C9tape suivante:** instead");
        // The reply is in German, yet this label stays in English, unlike "**Ergebnis:**" in the
        // row for steps.
        QTest::newRow("adhd, the example label is never translated") << int(AnswerStyle::Adhd) << "German"
                                                                      << "**Example**. ";
        QTest::newRow("Italian falls back to English") << int(AnswerStyle::Steps) << "Italian" << "**Result:**";
    }

    void labelsFollowTheReplyLanguage()
    {
        QFETCH(int, style);
        QFETCH(QString, language);
        QFETCH(QString, bold);
        QVERIFY(Prompts::styleSection(AnswerStyle::Value(style), BrindMode::Auto, language).contains(bold));
    }

    void languageSentences_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("sentence");
        // This setting and a named language share their last sentence, so a follow-up in another
        // language switches the reply in both cases.
        QTest::newRow("same as selection")
            << int(BrindMode::Explain) << "Same as selection"
            << "Reply in the language the selection is written in. If the user asks a follow-up in another "
               "language, switch to that.";
        QTest::newRow("named language") << int(BrindMode::Auto) << "Japanese"
                                        << "Reply in Japanese. If the user asks a follow-up in another language, "
                                           "switch to that.";
        // In a translation the target decides the language of the main text, so the reply setting
        // is left to govern the notes.
        QTest::newRow("translate, named") << int(BrindMode::Translate) << "German" << "Write any notes in German.";
        // The notes need a language by name and this setting gives none, so English is used.
        QTest::newRow("translate, same as selection")
            << int(BrindMode::Translate) << "Same as selection" << "Write any notes in English.";
    }

    void languageSentences()
    {
        QFETCH(int, mode);
        QFETCH(QString, reply);
        QFETCH(QString, sentence);
        // The whole section is compared, so text added before or after the sentence fails too.
        QCOMPARE(Prompts::languageSection(BrindMode::Value(mode), reply), sentence);
    }
};

// The tests need no display, so the main() made here sets up a QCoreApplication. The .moc include
// below brings in the meta-object code for the class declared in this .cpp file.
QTEST_GUILESS_MAIN(TestPrompts)
#include "tst_prompts.moc"
