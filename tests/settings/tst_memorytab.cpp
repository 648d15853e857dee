// The Memory page: the memory switch and who receives what, the standing notes and
// their rows, the history counts (once per turn, only while shown, grouped for the
// locale), opening the history, filing older answers and clearing after a question.
#include "PageRows.h"
#include "SettingsRig.h"

#include "../app/RecordingEngine.h"
#include "settings/MemoryTab.h"
#include "settings/Row.h"
#include "settings/SettingsGroup.h"
#include "settings/SettingsState.h"
#include "settings/SettingsView.h"
#include "settings/Switch.h"
#include "settings/ToneLabel.h"

#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

namespace {

using EngineKind = AppSettings::EngineKind;

// A card whose first turn is done with an answer; `topics` none means not filed yet.
Card answered(const FakeClock &clock, const QString &snippet, std::optional<QStringList> topics = std::nullopt)
{
    Card card = Card::make(snippet, CardSource{QStringLiteral("Editor"), std::nullopt, CardSource::Kind::Selection}, clock);
    // The turn and the card take the same clock from the rig, so their times do not depend on when
    // the test runs.
    Turn turn = Turn::make(BrindMode::Explain, false, clock);
    turn.answer = QStringLiteral("An answer.");
    turn.state = TurnState::Done;
    card.turns << turn;
    // An optional without a value is what marks a card as not filed. An empty list would be a
    // value, and so a different state.
    card.topics = std::move(topics);
    return card;
}

// `unfiled` cards without topics and `filed` cards under a topic.
QList<Card> history(const FakeClock &clock, int unfiled, int filed)
{
    QList<Card> cards;
    // Topics repeat every seven cards, so there are never more than seven: 5 filed cards give
    // Topic 0 to Topic 4, and 1000 give Topic 0 to Topic 6.
    for (int i = 0; i < filed; ++i)
        cards << answered(clock, QStringLiteral("filed %1").arg(i), QStringList{QStringLiteral("Topic %1").arg(i % 7)});
    for (int i = 0; i < unfiled; ++i)
        cards << answered(clock, QStringLiteral("unfiled %1").arg(i));
    return cards;
}

// Gives null when there is no such button, and also when the match is not a QPushButton. Tests use
// !buttonIn(...) to check that a button is gone.
QPushButton *buttonIn(const QWidget *root, const QString &title)
{
    return qobject_cast<QPushButton *>(findButton(root, title));
}

// The texts of the note rows the page shows, in order.
QStringList noteTexts(const MemoryTab &page)
{
    QStringList notes;
    // The search starts at the group's box, which holds the rows. isVisibleTo asks whether a label
    // would show if the page did, so this also works on a page that was never shown.
    const QList<ToneLabel *> labels = page.notesGroup()->box()->findChildren<ToneLabel *>();
    for (const ToneLabel *label : labels)
        if (label->isVisibleTo(&page))
            notes << label->text();
    return notes;
}

// "Forget" beside the note at `index`.
QPushButton *forgetButton(const MemoryTab &page, int index)
{
    QList<QPushButton *> forgets;
    const QList<QPushButton *> buttons = page.notesGroup()->findChildren<QPushButton *>();
    // The text has to match exactly, which keeps "Forget all" out of the list. The index therefore
    // counts the note rows' buttons alone.
    for (QPushButton *button : buttons)
        if (button->text() == QStringLiteral("Forget"))
            forgets << button;
    // value() gives null for an index past the end where at() would assert, so the caller's
    // QVERIFY reports a missing row as a plain failure.
    return forgets.value(index);
}

} // namespace

// Runs the Memory page in two settings: alone, where a test calls refresh() itself after most
// changes, and inside a SettingsView, where the page has to follow the model without help. Time is
// moved by hand with rig.f.timers.advance(), while work queued for the event loop needs
// processEvents() or a QTRY_ macro. Cards usually go into the store before the page is built.
class TestMemoryTab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void providerNamesWhoReceivesWhat_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("provider");
        // Four engine kinds lead to two names. The hosted service and the Anthropic key both read
        // Claude, and the OpenAI key and the ChatGPT plan both read OpenAI.
        QTest::newRow("hosted") << "brindlark" << "Claude";
        QTest::newRow("Anthropic key") << "apiKey" << "Claude";
        QTest::newRow("OpenAI key") << "openAIKey" << "OpenAI";
        QTest::newRow("ChatGPT plan") << "chatGPTPlan" << "OpenAI";
    }

    void providerNamesWhoReceivesWhat()
    {
        QFETCH(QString, source);
        QFETCH(QString, provider);
        SettingsRig rig;
        AppModel &model = rig.f.build();
        // The result of fromRawValue is dereferenced straight away, so each source in the table
        // has to be a raw value it knows.
        model.setEngineKind(*EngineKind::fromRawValue(source));
        // Two cards without topics put the number 2 into the filing hint checked at the end.
        model.store().setCards(history(rig.f.clock, 2, 0));
        MemoryTab page(model);
        // findChild returns the first group it meets, and the title check right after confirms
        // that it is the Memory group.
        auto *memory = page.findChild<SettingsGroup *>();
        QCOMPARE(memory->title(), QStringLiteral("Memory"));
        // The provider is named in three places: the end of the footnote, the start of the
        // switch's hint and the middle of the filing hint. All three have to change together with
        // the engine kind.
        QVERIFY(memory->footnoteLabel()->text().endsWith(QStringLiteral("can still be sent to ") + provider + "."));
        Row *row = rowNamed(&page, QStringLiteral("Connect new answers to what I selected before"));
        QVERIFY(row->hint()->startsWith(provider + QStringLiteral(" may receive excerpts from up to three")));
        QCOMPARE(rowNamed(&page, QStringLiteral("File older answers"))->hint().value(),
                 QStringLiteral("Answers with no topics yet: 2. File them sends %1 excerpts and answer summaries from "
                                "up to 30 earlier answers per request.")
                     .arg(provider));
    }

    void memorySwitchWritesTheSetting()
    {
        SettingsRig rig;
        AppModel &model = rig.f.build();
        MemoryTab page(model);
        auto *on = qobject_cast<Switch *>(rowNamed(&page, QStringLiteral("Connect new answers to what I selected before"))
                                              ->control());
        QVERIFY(on->isChecked());
        on->click();
        QVERIFY(!model.useMemory());
        // The stored default is read as well as the model, so a change that stayed in memory would
        // fail here.
        QVERIFY(!rig.f.defaults().boolValue(QStringLiteral("useMemory")));
        // Now the change comes from the model's side, and the switch has to show it after
        // refresh().
        model.setUseMemory(true);
        page.refresh();
        QVERIFY(on->isChecked());
    }

    void notes_data()
    {
        QTest::addColumn<QStringList>("notes");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("after");
        const QStringList three{"I'm solving practice problems in Python.", "Use UK spelling.",
                                "Keep answers under five lines."};
        // The number after "forget" is the note's index, counted from 0, so "forget 1" removes the
        // second of three and leaves the first and the last.
        QTest::newRow("forget the second") << three << "forget 1" << QStringList{three[0], three[2]};
        QTest::newRow("forget the last") << three << "forget 2" << QStringList{three[0], three[1]};
        QTest::newRow("forget the only one") << QStringList{three[1]} << "forget 0" << QStringList();
        QTest::newRow("forget all") << three << "forget all" << QStringList();
        // Removing by text would take both equal notes and leave only "Other.". Removing by
        // position leaves one "Same." as well.
        QTest::newRow("two equal notes, forget the second")
            << QStringList{"Same.", "Same.", "Other."} << "forget 1" << QStringList{"Same.", "Other."};
    }

    // Each row shows its note, "Forget" removes exactly that one and the rows follow,
    // and the change is saved.
    void notes()
    {
        QFETCH(QStringList, notes);
        QFETCH(QString, action);
        QFETCH(QStringList, after);
        SettingsRig rig;
        AppModel &model = rig.f.build();
        model.setStandingNotes(notes);
        MemoryTab page(model);
        QCOMPARE(noteTexts(page), notes);
        QVERIFY(!rowNamed(&page, QStringLiteral("Nothing yet")));

        // The QPointer turns null when the button is deleted, which is how the checks further down
        // see it go.
        QPointer<QPushButton> clicked;
        // "forget all" is tested first because the other branch reads a number: section(u' ', 1)
        // of "forget 2" is "2", while "all" would turn into 0 and press the first row's button.
        if (action == QLatin1String("forget all"))
            clicked = buttonIn(&page, QStringLiteral("Forget all"));
        else
            clicked = forgetButton(page, action.section(u' ', 1).toInt());
        QVERIFY(clicked);
        clicked->click();
        QCOMPARE(model.standingNotes(), after);
        // The "unsaved" default tells a key that was not written from one saved as an empty list.
        // Without it, the rows that end with no notes would pass even if nothing was saved.
        QCOMPARE(rig.f.defaults().stringListValue(QStringLiteral("standingNotes")).value_or(QStringList{"unsaved"}),
                 after);
        // The clicked button goes once its click is over, not under it.
        QVERIFY(clicked);
        // The button has to outlive its own click handler. It may go only once the event loop runs
        // again, which this wait lets happen.
        QTRY_VERIFY(!clicked);
        if (after.isEmpty()) {
            QVERIFY(shows(rowNamed(&page, QStringLiteral("Nothing yet")), &page));
            QVERIFY(!buttonIn(&page, QStringLiteral("Forget all")));
        } else {
            QCOMPARE(noteTexts(page), after);
        }
    }

    void notesFromElsewhereRebuildTheRows()
    {
        SettingsRig rig;
        AppModel &model = rig.f.build();
        MemoryTab page(model);
        // With no notes the group shows a "Nothing yet" row in their place.
        QVERIFY(shows(rowNamed(&page, QStringLiteral("Nothing yet")), &page));
        QCOMPARE(page.notesGroup()->title(), QStringLiteral("What you have told Brindlark"));
        QVERIFY(page.notesGroup()->footnoteLabel()->text().contains(
            QStringLiteral("Type with Ctrl+Alt+T, in the menu, or in the ask box")));
        // A typed message keeps two notes, then drops the first.
        model.updateStandingNotes({QStringLiteral("First."), QStringLiteral("Second.")}, {});
        // There is no refresh() and no wait here: the rows have to be rebuilt by the time the
        // model's call returns.
        QCOMPARE(noteTexts(page), (QStringList{"First.", "Second."}));
        // Notes to drop are given as text numbers counted from 1, so "1" removes "First." and
        // "Second." stays. forgetButton counts from 0, so index 0 below is that remaining note.
        model.updateStandingNotes({}, {QStringLiteral("1")});
        QCOMPARE(noteTexts(page), QStringList{"Second."});
        forgetButton(page, 0)->click();
        QVERIFY(model.standingNotes().isEmpty());
    }

    void tellBrindlarkOpensTheTypedQuestionPanel_data()
    {
        QTest::addColumn<QStringList>("notes");
        // The button has to be there in both states of the group, with the "Nothing yet" row and
        // with rows of notes.
        QTest::newRow("no notes") << QStringList();
        QTest::newRow("with notes") << QStringList{QStringLiteral("Use UK spelling.")};
    }

    void tellBrindlarkOpensTheTypedQuestionPanel()
    {
        QFETCH(QStringList, notes);
        SettingsRig rig;
        AppModel &model = rig.f.build();
        model.setStandingNotes(notes);
        MemoryTab page(model);
        QPushButton *tell = buttonIn(page.notesGroup(), QStringLiteral("Tell Brindlark…"));
        QVERIFY(shows(tell, &page));
        tell->click();
        // One click shows the panel once, and the panel stays open afterwards.
        QCOMPARE(rig.f.tellPanel.shows, 1);
        QVERIFY(rig.f.tellPanel.open);
    }

    void openHistory_data()
    {
        QTest::addColumn<bool>("showOnMac");
        QTest::newRow("answers here") << true;
        QTest::newRow("companions only") << false;
    }

    void openHistory()
    {
        QFETCH(bool, showOnMac);
        SettingsRig rig;
        AppModel &model = rig.f.build();
        model.setShowOnMac(showOnMac);
        MemoryTab page(model);
        QPushButton *open = buttonIn(&page, QStringLiteral("Open history"));
        QCOMPARE(open->isEnabled(), showOnMac);
        // click() does nothing on a disabled button, so with showOnMac false no request may be
        // recorded.
        open->click();
        // A request from this page leaves both of its optional values empty.
        const QList<FakeWindows::HistoryRequest> expected =
            showOnMac ? QList<FakeWindows::HistoryRequest>{{std::nullopt, std::nullopt}} : QList<FakeWindows::HistoryRequest>{};
        QCOMPARE(rig.f.windows.historyShown, expected);
        // It follows the setting.
        model.setShowOnMac(!showOnMac);
        page.refresh();
        QCOMPARE(open->isEnabled(), !showOnMac);
    }

    void fileRow_data()
    {
        QTest::addColumn<int>("unfiled");
        QTest::addColumn<bool>("filing");
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("progress");
        const QString counted = QStringLiteral("Answers with no topics yet: %1. File them sends Claude excerpts and "
                                               "answer summaries from up to 30 earlier answers per request.");
        // The row shows while there is something to file or a run is going on. That is why 0
        // unfiled is hidden when idle but shown while filing, with a count of 0.
        QTest::newRow("nothing to file") << 0 << false << "" << false << "" << false;
        QTest::newRow("three to file") << 3 << false << "" << true << counted.arg(3) << false;
        // The grouped number is passed as text, since arg(1200) would write "1200" without the
        // comma.
        QTest::newRow("grouped count") << 1200 << false << "" << true << counted.arg("1,200") << false;
        QTest::newRow("filing, nothing left") << 0 << true << "" << true << counted.arg(0) << true;
        QTest::newRow("filing") << 40 << true << "" << true << counted.arg(40) << true;
        // After a failed run the note takes the place of the counting hint, as long as answers are
        // left to file. With none left, the row hides and the note with it.
        QTest::newRow("stopped by a failure")
            << 30 << false << "Filed 30, then stopped: The service is overloaded." << true
            << "Filed 30, then stopped: The service is overloaded." << false;
        QTest::newRow("failure, nothing left") << 0 << false << "Filed 0, then stopped: Offline." << false << ""
                                               << false;
    }

    void fileRow()
    {
        QFETCH(int, unfiled);
        QFETCH(bool, filing);
        QFETCH(QString, note);
        // The grouped count expects a comma, so the default locale is set before the page is
        // built. It applies to the whole process and is put back at the end.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        SettingsRig rig;
        AppModel &model = rig.f.build();
        // The five filed cards must not enter the count: 3 unfiled cards still read 3.
        model.store().setCards(history(rig.f.clock, unfiled, 5));
        model.setFilingOlder(filing);
        // An empty cell in the table means no note, and the model expresses that with an optional
        // that has no value.
        model.setFilingNote(note.isEmpty() ? std::nullopt : std::optional<QString>(note));
        MemoryTab page(model);
        Row *row = rowNamed(&page, QStringLiteral("File older answers"));
        QTEST(shows(row, &page), "shown");
        // A hidden row's hint and progress bar are not compared, so those cells do not matter in
        // rows where "shown" is false.
        if (shows(row, &page)) {
            QTEST(row->hint().value(), "hint");
            QTEST(shows(page.findChild<QProgressBar *>(), &page), "progress");
            // The button and the progress bar take turns: while a run is going on, it cannot be
            // started again from here.
            QCOMPARE(shows(buttonIn(&page, QStringLiteral("File them")), &page), !filing);
        }
        QLocale::setDefault(QLocale::c());
    }

    // "File them" starts a run: progress while it runs, then its failure in place of the hint.
    void filingRunsAndStops()
    {
        SettingsRig rig;
        rig.f.secrets.items.insert(QStringLiteral("anthropic-api-key"), QStringLiteral("sk-test"));
        RecordingEngine engine;
        // The model gets its own engine from this factory, but it shares its record with the local
        // one. That is how the test can see the request and answer it with an error later.
        rig.f.engines.make = [&engine] { return std::make_unique<RecordingEngine>(engine.shared); };
        AppModel &model = rig.f.build();
        model.setEngineKind(EngineKind::ApiKey);
        model.store().setCards(history(rig.f.clock, 3, 0));
        SettingsState state;
        // The tab is chosen before the view is built, so view.page() is the Memory page from the
        // start.
        state.setTab(SettingsTab::Memory);
        SettingsView view(model, state, rig.environment());
        view.show();
        auto *page = qobject_cast<MemoryTab *>(view.page());
        QVERIFY(page);
        Row *row = rowNamed(page, QStringLiteral("File older answers"));

        buttonIn(page, QStringLiteral("File them"))->click();
        // The run counts as started as soon as the click returns. The progress bar and the
        // engine's request may follow in later turns of the event loop, hence the waits below.
        QVERIFY(model.filingOlder());
        QTRY_VERIFY(shows(page->findChild<QProgressBar *>(), page));
        QVERIFY(!shows(buttonIn(page, QStringLiteral("File them")), page));
        QTRY_COMPARE(engine.shared->requests.size(), 1);

        // The first request fails before anything was filed, so the note says "Filed 0". All three
        // answers are still without topics, so the row stays and offers its button again.
        engine.last()->error(QStringLiteral("The service is overloaded."));
        QTRY_VERIFY(!model.filingOlder());
        QTRY_COMPARE(row->hint().value(), QStringLiteral("Filed 0, then stopped: The service is overloaded."));
        QVERIFY(shows(buttonIn(page, QStringLiteral("File them")), page));
        QVERIFY(!shows(page->findChild<QProgressBar *>(), page));
    }

    void historyHint_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<int>("answers");
        QTest::addColumn<int>("topics");
        QTest::addColumn<QString>("hint");
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        const QLocale de(QLocale::German, QLocale::Germany);
        // The rows sit on both sides of the first group separator: 999 stays plain and 1000
        // becomes 1,000. The German rows use a point instead.
        QTest::newRow("en_US small") << us << 5 << 0 << "Answers: 5 · Topics: 0";
        QTest::newRow("en_US 1000") << us << 1000 << 999 << "Answers: 1,000 · Topics: 999";
        QTest::newRow("en_US 2000 and 1234") << us << 2000 << 1234 << "Answers: 2,000 · Topics: 1,234";
        QTest::newRow("de_DE 1000") << de << 1000 << 12 << "Answers: 1.000 · Topics: 12";
    }

    void historyHint()
    {
        QFETCH(QLocale, locale);
        QFETCH(int, answers);
        QFETCH(int, topics);
        // The locale is passed in, so this check does not touch the process-wide default.
        QTEST(MemoryTab::historyHint(answers, topics, locale), "hint");
    }

    // The page counts in the user's locale: 1000 cards read "1,000" in en_US and "1.000" in de_DE.
    void countsFollowTheLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("hint");
        // The 1000 cards carry seven different topics between them, because history() numbers them
        // modulo 7.
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << "Answers: 1,000 · Topics: 7";
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << "Answers: 1.000 · Topics: 7";
    }

    void countsFollowTheLocale()
    {
        QFETCH(QLocale, locale);
        QLocale::setDefault(locale);
        SettingsRig rig;
        AppModel &model = rig.f.build();
        model.store().setCards(history(rig.f.clock, 0, 1000));
        // Topics are counted from the memory, not from the cards in the store. Tests that skip
        // this rebuild read "Topics: 0" even with filed cards.
        model.memory().rebuild(model.store().cards());
        MemoryTab page(model);
        QTEST(rowNamed(&page, QStringLiteral("History"))->hint().value(), "hint");
        QLocale::setDefault(QLocale::c());
    }

    // Every streamed piece changes the history: the page counts at most once per
    // turn of the event loop and once per interval, and not at all while hidden.
    void countsOncePerTurnAndOnlyWhileShown()
    {
        SettingsRig rig;
        AppModel &model = rig.f.build();
        model.store().setCards(history(rig.f.clock, 2, 3));
        // Starts from a finished card and turns it back into one that is still being written, with
        // no text yet. Its ids are kept because the store is told by id which turn to extend.
        Card streaming = answered(rig.f.clock, QStringLiteral("streaming"));
        streaming.turns.first().state = TurnState::Streaming;
        streaming.turns.first().answer.clear();
        model.store().append(streaming);
        const QUuid card = streaming.id;
        const QUuid turn = streaming.turns.first().id;
        // Each piece is a separate change to the store, so stream(25) gives the page 25 reasons to
        // count.
        const auto stream = [&](int pieces) {
            for (int i = 0; i < pieces; ++i)
                model.store().appendAnswerText(card, turn, QStringLiteral("piece "));
        };
        MemoryTab page(model);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Lets the interval after any count made on opening run out, and processEvents() clears
        // what is still queued. The checks below compare with the count at this point, so the
        // number made on opening does not matter.
        rig.f.timers.advance(MemoryTab::countsIntervalMs);
        QCoreApplication::processEvents();
        const int before = page.countsTaken();

        // After a quiet spell: one count in the next turn for all pieces of this one.
        stream(25);
        // Nothing may be counted inside the calls that add text. The count waits for the next turn
        // of the event loop, which QTRY_COMPARE runs.
        QCOMPARE(page.countsTaken(), before);
        QTRY_COMPARE(page.countsTaken(), before + 1);
        QCoreApplication::processEvents();
        QCOMPARE(page.countsTaken(), before + 1);
        // Six answers are the 2 unfiled, the 3 filed and the one being streamed. Topics stay at 0
        // because the memory was not rebuilt.
        QCOMPARE(rowNamed(&page, QStringLiteral("History"))->hint().value(), QStringLiteral("Answers: 6 · Topics: 0"));

        // More pieces soon after: one count once the interval is over.
        stream(10);
        // The two bursts fall in different turns of the event loop, so it is the interval that has
        // to merge them into one count.
        QCoreApplication::processEvents();
        stream(10);
        QCoreApplication::processEvents();
        // The timers have not moved since the last count, so one millisecond short of the interval
        // must give nothing and the next one exactly one count. No event loop runs in between: the
        // count happens inside advance().
        rig.f.timers.advance(MemoryTab::countsIntervalMs - 1);
        QCOMPARE(page.countsTaken(), before + 1);
        rig.f.timers.advance(1);
        QCOMPARE(page.countsTaken(), before + 2);

        // Hidden, nothing is counted, also when the interval is over.
        page.hide();
        stream(25);
        model.store().finishTurn(card, turn, TurnState::Done);
        model.store().append(answered(rig.f.clock, QStringLiteral("while hidden")));
        // Ten intervals pass with changes waiting, so a timer that kept running for a hidden page
        // would show up as extra counts.
        rig.f.timers.advance(10 * MemoryTab::countsIntervalMs);
        QCoreApplication::processEvents();
        QCOMPARE(page.countsTaken(), before + 2);

        // Shown again, it catches up at once.
        page.show();
        // No event loop runs between show() and this check, so the count has to be made while the
        // page is being shown.
        QCOMPARE(page.countsTaken(), before + 3);
        // The seventh answer is the card added while hidden. The unfiled ones are now 4: the first
        // 2, the streamed one and that new one.
        QCOMPARE(rowNamed(&page, QStringLiteral("History"))->hint().value(), QStringLiteral("Answers: 7 · Topics: 0"));
        QVERIFY(rowNamed(&page, QStringLiteral("File older answers"))->hint()->startsWith(
            QStringLiteral("Answers with no topics yet: 4.")));
    }

    void clear_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }

    // "Clear…" asks first, without blocking; only the destructive button clears.
    void clear()
    {
        QFETCH(bool, confirm);
        SettingsRig rig;
        AppModel &model = rig.f.build();
        model.store().setCards(history(rig.f.clock, 2, 3));
        SettingsState state;
        state.setTab(SettingsTab::Memory);
        SettingsView view(model, state, rig.environment());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        auto *page = qobject_cast<MemoryTab *>(view.page());

        // The click has to return with the question still open. A box that ran its own event loop
        // would hold the test here.
        buttonIn(page, QStringLiteral("Clear…"))->click();
        // The QPointer shows later that the box is deleted once it has been answered, not merely
        // hidden.
        QPointer<QMessageBox> box = page->clearConfirmation();
        QVERIFY(box);
        QTRY_VERIFY(box->isVisible());
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        QCOMPARE(box->text(), QStringLiteral("Clear all history?"));
        QAbstractButton *clear = nullptr;
        QAbstractButton *cancel = nullptr;
        // The buttons are told apart by role, because their order in the box depends on the
        // platform's style.
        for (QAbstractButton *button : box->buttons()) {
            if (box->buttonRole(button) == QMessageBox::DestructiveRole)
                clear = button;
            else if (box->buttonRole(button) == QMessageBox::RejectRole)
                cancel = button;
        }
        QVERIFY(clear && cancel);
        QCOMPARE(clear->text(), QStringLiteral("Clear history"));
        QCOMPARE(box->buttons().size(), 2);
        // Asking alone changes nothing: all five cards are still there until a button is pressed.
        QCOMPARE(model.store().cards().size(), 5);

        (confirm ? clear : cancel)->click();
        // Moves past the counting interval, so a count held back after the opening one can be made
        // before the hint is read.
        rig.f.timers.advance(MemoryTab::countsIntervalMs);
        QTRY_VERIFY(!box);
        QCOMPARE(model.store().cards().size(), confirm ? 0 : 5);
        QTRY_COMPARE(rowNamed(page, QStringLiteral("History"))->hint().value(),
                     confirm ? QStringLiteral("Answers: 0 · Topics: 0") : QStringLiteral("Answers: 5 · Topics: 0"));
        // The row follows what is left to file: none after clearing, and still the 2 unfiled cards
        // after cancelling.
        QCOMPARE(shows(rowNamed(page, QStringLiteral("File older answers")), page), !confirm);
    }

    // The page can go while its question is open (the window switches tab): the
    // question goes with it and nothing is cleared.
    void pageGoesWhileTheQuestionIsOpen()
    {
        SettingsRig rig;
        AppModel &model = rig.f.build();
        model.store().setCards(history(rig.f.clock, 1, 1));
        SettingsState state;
        state.setTab(SettingsTab::Memory);
        SettingsView view(model, state, rig.environment());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The page and the box are both watched through QPointers, since both are expected to be
        // deleted during the test.
        QPointer<MemoryTab> page = qobject_cast<MemoryTab *>(view.page());
        buttonIn(page, QStringLiteral("Clear…"))->click();
        QPointer<QMessageBox> box = page->clearConfirmation();
        QTRY_VERIFY(box && box->isVisible());
        state.setTab(SettingsTab::General);
        // Switching the tab removes the page, but possibly only in a later turn of the event loop,
        // so this waits.
        QTRY_VERIFY(!page);
        // The box is checked without a wait: it has to be gone by the time the page is, or its
        // buttons could still be pressed with no page behind them.
        QVERIFY(!box);
        QCOMPARE(model.store().cards().size(), 2);
    }
};

// This makes the test a program of its own, so the default locales set above do not reach tests
// built from another file.
QTEST_MAIN(TestMemoryTab)
#include "tst_memorytab.moc"
