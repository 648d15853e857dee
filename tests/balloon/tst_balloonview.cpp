// The balloon's view over a real history: header, content, footer and turn blocks.
#include "BalloonRig.h"

#include "balloon/ui/BalloonContent.h"
#include "balloon/ui/BalloonFooter.h"
#include "balloon/ui/BalloonHeader.h"
#include "balloon/ui/ConnectedSection.h"
#include "balloon/ui/ConnectionRow.h"
#include "balloon/ui/ElidedLabel.h"
#include "balloon/ui/HeaderButton.h"
#include "balloon/ui/MarkdownView.h"
#include "balloon/ui/PillButton.h"
#include "balloon/ui/PillRow.h"
#include "balloon/ui/QuotedText.h"
#include "balloon/ui/SendButton.h"
#include "balloon/ui/Thinking.h"
#include "balloon/ui/TopicChip.h"
#include "balloon/ui/TurnBlock.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

using namespace BalloonViewModel;

// Most tests here put a card into a real store, build a BalloonView over it through BalloonRig,
// then change the store, the BalloonState or a control and check that the rest followed. Requests
// that leave the view, such as a stop, a rerun or an opened window, are read back from the rig's
// records. Delays pass through the rig's timers, while layout needs the event loop to run. The
// state is declared before the view in each test, so it outlives the view that follows it. The two
// declarations let their types travel in data columns.
Q_DECLARE_METATYPE(PillRow::Fit)
Q_DECLARE_METATYPE(std::optional<int>)

class TestBalloonView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each button is clicked once and each counter must read exactly one, so a button wired to a
    // neighbour's callback shows up as a 0 and a 2.
    void headerButtonsRunTheStateCallbacks()
    {
        BalloonRig rig;
        const Card card = rig.addCard(QStringLiteral("x"), {BalloonRig::turn(TurnState::Done, QStringLiteral("A"))});
        BalloonState state(card.id);
        int pins = 0, expands = 0, closes = 0;
        state.onPin = [&] { ++pins; };
        state.onExpand = [&] { ++expands; };
        state.onClose = [&] { ++closes; };
        auto view = rig.view(state);
        view->header()->pinButton()->click();
        view->header()->expandButton()->click();
        view->header()->closeButton()->click();
        QCOMPARE(pins, 1);
        QCOMPARE(expands, 1);
        QCOMPARE(closes, 1);
        QCOMPARE(view->header()->actionSymbol(), QStringLiteral("text.magnifyingglass"));
        QCOMPARE(view->header()->sourceText(), QStringLiteral("FIREFOX"));

        // Missing callbacks are skipped.
        state.onClose = nullptr;
        // Nothing is compared afterwards: the check is that the click returns with no callback to
        // run.
        view->header()->closeButton()->click();
    }

    // Folding into a bar must leave the reported chrome height alone. The height is taken before
    // the fold and compared after it, while the footer is hidden.
    void barShowsTheSnippetLineAndFoldsTheFooter()
    {
        BalloonRig rig;
        const Card card = rig.addCard(QStringLiteral("line one\nline two\nline three"),
                                      {BalloonRig::turn(TurnState::Done, QStringLiteral("A"))});
        BalloonState state(card.id);
        QList<std::pair<double, double>> reports;
        state.onMeasure = [&](double chrome, double content) { reports.append({chrome, content}); };
        auto view = rig.view(state);
        QVERIFY(!reports.isEmpty());
        const double chrome = view->chromeHeight();
        // The handler gets the chrome height plus 2, not the bare value of chromeHeight(). The
        // content height is passed on without such an addition, as contentHeightFollowsTheStream
        // checks.
        QCOMPARE(reports.last().first, chrome + 2);
        QVERIFY(chrome > BalloonHeader::rowHeight);

        state.setBar(true);
        // Visibility and layout are read only after the pending events have run, here and again
        // after unfolding.
        QCoreApplication::processEvents();
        BalloonHeader *header = view->header();
        QVERIFY(header->barSnippet()->isVisible());
        // The line breaks of the selection become spaces, so three lines fit the single line of
        // the bar.
        QCOMPARE(header->barSnippet()->text(), QStringLiteral("line one line two line three"));
        QCOMPARE(header->barKey()->text(), QStringLiteral("Ctrl+Alt+B"));
        QVERIFY(!header->pinButton()->isVisible());
        QVERIFY(!header->closeButton()->isVisible());
        QVERIFY(!view->footer()->isVisible());
        // The folded footer still counts.
        QCOMPARE(view->chromeHeight(), chrome);

        state.setBar(false);
        QCoreApplication::processEvents();
        QVERIFY(!header->barSnippet()->isVisible());
        QVERIFY(header->pinButton()->isVisible());
        QVERIFY(view->footer()->isVisible());
    }

    void measurementReachesAHandlerInstalledLater()
    {
        BalloonRig rig;
        const Card card = rig.addCard(QStringLiteral("x"), {BalloonRig::turn(TurnState::Done, QStringLiteral("Done."))});
        BalloonState state(card.id);
        auto view = rig.view(state);
        // The panel installs its handler once the view exists; nothing changes after.
        QList<double> chromes;
        // The handler was absent while the view was built, so whatever it collects was reported
        // after this point. A view that reported its size just once, at the start, would leave the
        // list empty.
        state.onMeasure = [&](double chrome, double) { chromes.append(chrome); };
        view->resize(384, 300);
        QCoreApplication::processEvents();
        QVERIFY(!chromes.isEmpty());
        QCOMPARE(chromes.last(), view->chromeHeight() + 2);
    }

    // The cut column says whether the name itself must end in an ellipsis. The same 29-character
    // name is cut beside the buttons but whole in a bar, where the snippet shrinks instead; three
    // copies of it, 87 characters, are too long even there.
    void sourceNameFitsItsRoom_data()
    {
        QTest::addColumn<QString>("app");
        QTest::addColumn<bool>("bar");
        QTest::addColumn<bool>("cut");
        const QString insiders = QStringLiteral("Visual Studio Code - Insiders");
        QTest::newRow("short name beside the buttons") << QStringLiteral("Firefox") << false << false;
        QTest::newRow("long name beside the buttons") << insiders << false << true;
        // In a bar the snippet gives way first.
        QTest::newRow("long name beside the snippet") << insiders << true << false;
        QTest::newRow("name longer than the bar") << insiders.repeated(3) << true << true;
    }

    void sourceNameFitsItsRoom()
    {
        QFETCH(QString, app);
        QFETCH(bool, bar);
        QFETCH(bool, cut);
        BalloonRig rig;
        const QStringList topics{QStringLiteral("Hash tables")};
        // Three finished cards on the same topic give the header its connected button, which takes
        // room from the name and is the neighbour measured below.
        for (int i = 0; i < 3; ++i)
            rig.addCard(QStringLiteral("earlier %1").arg(i), {BalloonRig::turn(TurnState::Done, QStringLiteral("A"))},
                        CardSource::Kind::Selection, topics);
        Card card = rig.addCard(QStringLiteral("a selection long enough to fill the bar's snippet line and more"),
                                {BalloonRig::turn(TurnState::Done, QStringLiteral("A"))}, CardSource::Kind::Selection,
                                topics);
        QList<Card> cards = rig.store.cards();
        for (Card &each : cards)
            if (each.id == card.id)
                each.source.appName = app;
        // The name is written into the stored cards because the view reads the store, not the
        // local copy. The memory is rebuilt from the store afterwards so that both describe the
        // same cards before the view is made.
        rig.store.setCards(cards);
        rig.memory.rebuild(rig.store.cards());
        BalloonState state(card.id);
        state.setBar(bar);
        // In a window of the balloon's width that, as the balloon's own, never grows to its content.
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        // Without this the layout would impose its minimum size on the window, which could then
        // grow past 384 and give a long name all the room it wants.
        layout->setSizeConstraint(QLayout::SetNoConstraint);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *view = new BalloonView(state, rig.store, rig.memory, rig.host, rig.timers, rig.clock);
        layout->addWidget(view);
        window.resize(384, 520);
        window.show();
        QCoreApplication::processEvents();
        QCOMPARE(view->width(), 384);
        BalloonHeader *header = view->header();
        // Outside a bar the connected button has to exist, as its geometry is read further down.
        QVERIFY(bar || header->connectedButton());
        ElidedLabel *source = header->source();
        QCOMPARE(source->text(), app.toUpper());

        const QString shown = source->shownText();
        if (cut) {
            QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
            // Dropping the last character removes the ellipsis, and what is left has to be the
            // beginning of the full name. A text cut in the middle or at the front would fail.
            QVERIFY(source->text().startsWith(shown.chopped(1)));
        } else {
            QCOMPARE(shown, source->text());
        }
        // Fits its own room, and that room ends where the next item of the row begins.
        QVERIFY2(QFontMetricsF(source->textFont()).horizontalAdvance(shown) <= source->width(),
                 qPrintable(QStringLiteral("%1 in %2").arg(shown).arg(source->width())));
        // The item after the name depends on the form: the snippet in a bar, the connected button
        // otherwise.
        QWidget *next = bar ? static_cast<QWidget *>(header->barSnippet()) : header->connectedButton();
        // In Qt a rectangle's right edge is left + width - 1, so the strict comparison still lets
        // the two touch: a name at 10 with width 50 ends at 59, and the next item may begin at 60.
        QVERIFY(source->geometry().right() < next->geometry().left());
        QVERIFY(header->closeButton()->geometry().right() < header->width() || bar);
        // When the name is whole in a bar, the long selection must be what gave way, so its own
        // text ends in an ellipsis.
        if (bar && !cut)
            QVERIFY(header->barSnippet()->shownText().endsWith(QChar(0x2026)));
        // The bar's key is shown whole, after the snippet and inside the bar.
        if (bar) {
            QLabel *key = header->barKey();
            QVERIFY(key->isVisible());
            // A label narrower than its size hint would clip the shortcut, and a plain QLabel adds
            // no ellipsis to show it.
            QVERIFY2(key->width() >= key->sizeHint().width(),
                     qPrintable(QStringLiteral("%1 in %2").arg(key->text()).arg(key->width())));
            QVERIFY(header->barSnippet()->geometry().right() < key->geometry().left());
            QVERIFY(key->geometry().right() < header->width());
        }
    }

    // Eleven earlier cards share the topic with the current one. The header counts the others and
    // stops at 9, so 11 reads as "9 linked", while the topic's chip counts the current card too
    // and is not capped there, giving 12.
    void connectedCountHiddenWhileBusyAndCapped()
    {
        BalloonRig rig;
        const QStringList topics{QStringLiteral("Hash tables")};
        QList<Card> earlier;
        for (int i = 0; i < 11; ++i)
            rig.addCard(QStringLiteral("earlier %1").arg(i), {BalloonRig::turn(TurnState::Done, QStringLiteral("A"))},
                        CardSource::Kind::Selection, topics);
        const Turn streaming = BalloonRig::turn(TurnState::Streaming, QStringLiteral("Hal"));
        const Card card = rig.addCard(QStringLiteral("now"), {streaming}, CardSource::Kind::Selection, topics);
        rig.memory.rebuild(rig.store.cards());
        BalloonState state(card.id);
        auto view = rig.view(state);
        // While the turn streams, neither the button nor the section exists, so both accessors
        // return null and callers have to check them.
        QVERIFY(!view->header()->connectedButton());
        QVERIFY(!view->content()->connected());

        // Finishing the turn in the store is enough to bring both in; the view is not refreshed by
        // hand.
        rig.store.finishTurn(card.id, streaming.id, TurnState::Done);
        PillButton *linked = view->header()->connectedButton();
        QVERIFY(linked);
        QCOMPARE(linked->title(), QStringLiteral("9 linked"));
        linked->click();
        QCOMPARE(rig.historyOpened.size(), 1);
        // The header button opens the history at this card with no topic. The chip does the
        // reverse below: a topic and no card.
        QCOMPARE(rig.historyOpened.first().first, std::optional<QUuid>(card.id));
        QCOMPARE(rig.historyOpened.first().second, std::nullopt);

        // The compact section: the chip and two rows.
        ConnectedSection *section = view->content()->connected();
        QVERIFY(section);
        QCOMPARE(section->rows().size(), 2);
        QCOMPARE(section->chips().size(), 1);
        QCOMPARE(section->chips().first()->count(), std::optional<int>(12));
        section->rows().first()->click();
        QCOMPARE(rig.windowsOpened.size(), 1);
        section->chips().first()->click();
        // The chip passes on the topic's key, "hash table", and not the title "Hash tables" that
        // the cards were given.
        QCOMPARE(rig.historyOpened.last().second, std::optional<QString>(QStringLiteral("hash table")));
        QCOMPARE(rig.historyOpened.last().first, std::nullopt);
    }

    // A balloon can begin partway through a card. With fromTurn at the third of three turns, the
    // first two get no block, and the one block shown counts as the first although its index in
    // the card is 2.
    void startsAtTheFirstShownTurnAndQuotesIt()
    {
        BalloonRig rig;
        const QList<Turn> turns{BalloonRig::turn(TurnState::Done, QStringLiteral("A")),
                                BalloonRig::turn(TurnState::Done, QStringLiteral("B")),
                                BalloonRig::turn(TurnState::Done, QStringLiteral("C"), QStringLiteral("third pick"))};
        Card card = rig.addCard(QStringLiteral("first pick"), turns);
        QList<Card> cards = rig.store.cards();
        // The store holds a single card here, so last() is the one just added. The mark goes in
        // through setCards, before the view is built.
        cards.last().turns[2].marked = true;
        rig.store.setCards(cards);

        BalloonState state(card.id);
        state.fromTurn = turns.at(2).id;
        auto view = rig.view(state);
        QCOMPARE(view->firstShownTurnIndex(), 2);
        const QList<TurnBlock *> blocks = view->content()->turnBlocks();
        QCOMPARE(blocks.size(), 1);
        QVERIFY(blocks.first()->isFirst());
        QCOMPARE(blocks.first()->turnID(), turns.at(2).id);
        // A marked selection shown first has no lead-in: the snippet quotes it.
        QCOMPARE(blocks.first()->leadIn(), LeadIn::None);
        QCOMPARE(view->content()->snippet()->text(), QStringLiteral("third pick"));
    }

    void cardsFromThePhoneHaveNoSnippet()
    {
        BalloonRig rig;
        // The kind of source is what removes the snippet: the card does have text of its own. Its
        // waiting turn has no answer text yet, which is why the block shows the thinking
        // placeholder.
        const Card card = rig.addCard(QStringLiteral("typed"), {BalloonRig::turn(TurnState::Waiting)},
                                      CardSource::Kind::Typed);
        BalloonState state(card.id);
        auto view = rig.view(state);
        QVERIFY(!view->content()->snippet());
        QCOMPARE(view->content()->turnBlocks().first()->answerPart(), AnswerPart::Thinking);
        QVERIFY(view->content()->turnBlocks().first()->thinking()->isVisible());
    }

    void snippetOpensOnClick()
    {
        BalloonRig rig;
        // Five short lines make the two states easy to tell apart: 2 lines shown when folded, all
        // 5 when open.
        const Card card = rig.addCard(QStringLiteral("one\ntwo\nthree\nfour\nfive"),
                                      {BalloonRig::turn(TurnState::Done, QStringLiteral("A"))});
        BalloonState state(card.id);
        auto view = rig.view(state);
        QuotedText *snippet = view->content()->snippet();
        QCOMPARE(snippet->shownLineCount(), 2);
        QCOMPARE(snippet->toolTip(), QStringLiteral("Show all of what you selected"));
        QTest::mouseClick(snippet, Qt::LeftButton);
        QVERIFY(view->snippetOpen());
        QCOMPARE(snippet->shownLineCount(), 5);
        QCOMPARE(snippet->toolTip(), QStringLiteral("Show less"));
        QTest::mouseClick(snippet, Qt::LeftButton);
        QCOMPARE(snippet->shownLineCount(), 2);

        // The snippet was folded again by the second click, so the five lines here come from the
        // window mode and not from a click left in force.
        state.setMode(BalloonMode::Window);
        QCOMPARE(snippet->shownLineCount(), 5);
        // QCOMPARE allows doubles a small relative difference, so a size reached by multiplying
        // scales need not match to the last bit.
        QCOMPARE(snippet->pointSize(), 14.58);
    }

    void rightToLeftSnippet()
    {
        BalloonRig rig;
        const Card card = rig.addCard(QStringLiteral("שלום עולם, מה שלומך היום"),
                                      {BalloonRig::turn(TurnState::Done, QStringLiteral("A"))});
        BalloonState state(card.id);
        auto view = rig.view(state);
        // Only the quoted text turns around. The view around it stays left to right, so a Hebrew
        // selection does not mirror the header and footer.
        QCOMPARE(view->content()->snippet()->layoutDirection(), Qt::RightToLeft);
        QCOMPARE(view->layoutDirection(), Qt::LeftToRight);
    }

    void onlyANewTurnScrolls()
    {
        BalloonRig rig;
        const Turn first = BalloonRig::turn(TurnState::Streaming, QStringLiteral("Start"));
        const Card card = rig.addCard(QStringLiteral("x"), {first});
        BalloonState state(card.id);
        auto view = rig.view(state, 300);
        // The spy starts after the view is built, so any scrolling during construction stays out
        // of the counts.
        QSignalSpy scrolled(view.get(), &BalloonView::scrolledToTurn);

        // Streamed text moves nothing.
        for (int i = 0; i < 40; ++i)
            rig.store.appendAnswerText(card.id, first.id, QStringLiteral("\n\nMore text in paragraph %1.").arg(i));
        // Five times the delay of a follow-up's scroll passes, so one started by the streamed text
        // would have arrived by now.
        rig.timers.advance(500);
        QCOMPARE(scrolled.size(), 0);
        rig.store.finishTurn(card.id, first.id, TurnState::Done);

        // A follow-up scrolls to its block 0.1 s later.
        const Turn second = BalloonRig::turn(TurnState::Waiting, {}, QStringLiteral("why?"));
        rig.addTurn(card.id, second);
        // 99 ms and then 1 ms pin the delay to exactly 100: a shorter one fails the first check, a
        // longer one the second.
        rig.timers.advance(99);
        QCOMPARE(scrolled.size(), 0);
        rig.timers.advance(1);
        QCOMPARE(scrolled.size(), 1);
        QCOMPARE(scrolled.first().first().value<QUuid>(), second.id);
        // The signal comes at once, but the scroll bar may need more turns of the event loop to
        // move, hence the retry.
        QTRY_VERIFY(view->answerArea()->verticalScrollBar()->value() > 0);

        // Another before the first finished scrolls to the newest.
        const Turn third = BalloonRig::turn(TurnState::Waiting, {}, QStringLiteral("and then?"));
        rig.addTurn(card.id, third);
        rig.timers.advance(100);
        QCOMPARE(scrolled.last().first().value<QUuid>(), third.id);

        // Fewer turns scroll nowhere.
        rig.removeLastTurn(card.id);
        rig.timers.advance(200);
        // Still two, one for each added turn. Comparing the number of turns for mere difference
        // would have produced a third when the last was removed.
        QCOMPARE(scrolled.size(), 2);
    }

    void contentHeightFollowsTheStream()
    {
        BalloonRig rig;
        const Turn turn = BalloonRig::turn(TurnState::Streaming, QStringLiteral("Short."));
        const Card card = rig.addCard(QStringLiteral("x"), {turn});
        BalloonState state(card.id);
        QList<double> contents;
        state.onMeasure = [&](double, double content) { contents.append(content); };
        auto view = rig.view(state);
        const double before = view->contentHeight();
        // The blank line and the list make new blocks of text, so the height has to grow whatever
        // the width; more words on one line might not have changed it.
        rig.store.appendAnswerText(card.id, turn.id, QStringLiteral("\n\nA second paragraph that adds lines.\n\n- one\n- two"));
        // The new height may come only with a later layout pass, so the check is repeated until it
        // holds.
        QTRY_VERIFY(view->contentHeight() > before);
        QCOMPARE(contents.last(), view->contentHeight());
    }

    // The action row follows the state of the turn: Stop while it streams, the pills once it has
    // ended. The question field below works in both.
    void stopRowWhileStreamingThenPills()
    {
        BalloonRig rig;
        const Turn turn = BalloonRig::turn(TurnState::Streaming, QStringLiteral("Half an"));
        const Card card = rig.addCard(QStringLiteral("x"), {turn});
        BalloonState state(card.id);
        auto view = rig.view(state);
        BalloonFooter *footer = view->footer();
        QCOMPARE(footer->actionRow(), ActionRow::Stop);
        QVERIFY(footer->stopButton()->isVisible());
        footer->stopButton()->click();
        QCOMPARE(rig.stops, QList<QUuid>{card.id});

        // The follow-up field stays usable while the answer streams.
        footer->field()->setText(QStringLiteral("  and then?  "));
        QVERIFY(footer->sendButton()->isEnabled());
        // Return sends the question without the spaces around it, so "  and then?  " arrives as
        // "and then?", and a sent question leaves the field empty.
        QTest::keyClick(footer->field(), Qt::Key_Return);
        QCOMPARE(rig.followUps.size(), 1);
        QCOMPARE(rig.followUps.first().second, QStringLiteral("and then?"));
        QVERIFY(footer->field()->text().isEmpty());

        rig.store.finishTurn(card.id, turn.id, TurnState::Stopped);
        // Both the footer and the outcome line change as soon as the store is told; no refresh or
        // event processing comes between.
        QCOMPARE(footer->actionRow(), ActionRow::Pills);
        QVERIFY(footer->pillRow()->isVisible());
        QCOMPARE(view->content()->turnBlocks().first()->outcomeText(), QStringLiteral("Stopped"));
    }

    // Text made of spaces counts as no question: the button stays off and Return sends nothing.
    // Unlike a sent question, it is left in the field as it was typed.
    void followUpFieldRules()
    {
        BalloonRig rig;
        const Card card = rig.addCard(QStringLiteral("x"), {BalloonRig::turn(TurnState::Done, QStringLiteral("A"))});
        BalloonState state(card.id);
        auto view = rig.view(state);
        BalloonFooter *footer = view->footer();
        QCOMPARE(footer->field()->placeholderText(), QStringLiteral("Ask a follow-up…"));
        QVERIFY(!footer->sendButton()->isEnabled());
        QCOMPARE(footer->sendButton()->drawnOpacity(), 0.35);
        footer->field()->setText(QStringLiteral("   "));
        QVERIFY(!footer->sendButton()->isEnabled());
        QTest::keyClick(footer->field(), Qt::Key_Return);
        QVERIFY(rig.followUps.isEmpty());
        QCOMPARE(footer->field()->text(), QStringLiteral("   "));

        // Kept across the bar and a change of mode.
        footer->field()->setText(QStringLiteral("unsent"));
        // The field must survive the fold as the same widget or have its text carried over, since
        // a half-written question would otherwise be lost when the balloon shrinks to a bar.
        state.setBar(true);
        state.setBar(false);
        state.setMode(BalloonMode::Pinned);
        QCOMPARE(footer->field()->text(), QStringLiteral("unsent"));
        QCOMPARE(footer->sendButton()->drawnOpacity(), 1.0);
        footer->sendButton()->click();
        QCOMPARE(rig.followUps.size(), 1);

        // A click in the field asks the window for the keyboard.
        QSignalSpy wanted(view.get(), &BalloonView::keyboardWanted);
        QTest::mouseClick(footer->field(), Qt::LeftButton);
        QCOMPARE(wanted.size(), 1);
    }

    // Activated otherwise than by a click (a card's window brought forward), the
    // balloon gives the focus to its follow-up field, though Tab reaches the
    // header's buttons and the pills before it; a click on a button takes none.
    void activatedTheFieldTakesTheFocus()
    {
        BalloonRig rig;
        const Card card = rig.addCard(QStringLiteral("x"), {BalloonRig::turn(TurnState::Done, QStringLiteral("A"))});
        BalloonState state(card.id);
        auto view = rig.view(state);
        view->activateWindow();
        // The focus is read only once the window is active, because until then the application may
        // have no focus widget.
        QVERIFY(QTest::qWaitForWindowActive(view.get()));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view->footer()->field()));
        QTest::mouseClick(view->header()->pinButton(), Qt::LeftButton);
        // The field still has the focus after a press on Pin, so the user can go on typing.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view->footer()->field()));
    }

    void pillsBySourceAndTheirActions()
    {
        BalloonRig rig;
        const Card card =
            rig.addCard(QStringLiteral("x"), {BalloonRig::turn(TurnState::Done, QStringLiteral("The answer"), {},
                                                               BrindMode::Answer)});
        BalloonState state(card.id);
        rig.openAI = true;
        auto view = rig.view(state);
        PillRow *row = view->footer()->pillRow();
        QCOMPARE(row->pillKinds(), (QList<Pill>{Pill::Simpler, Pill::Translate, Pill::Copy}));
        // The provider is the rig's setting and no part of the card, so nothing in the store
        // announces the change and the view has to be refreshed. With OpenAI off, Animate joins
        // the row between Simpler and Translate.
        rig.openAI = false;
        view->refresh();
        QCOMPARE(row->pillKinds(), (QList<Pill>{Pill::Simpler, Pill::Animate, Pill::Translate, Pill::Copy}));

        // With the motion setting off, Simpler must ask for none, while Animate asks for it all
        // the same because it is that pill's purpose. Animate also keeps the turn's own mode,
        // Answer, where the other two bring theirs.
        rig.motion = false;
        row->button(Pill::Simpler)->click();
        row->button(Pill::Animate)->click();
        row->button(Pill::Translate)->click();
        QCOMPARE(rig.reruns.size(), 3);
        QCOMPARE(rig.reruns.at(0).mode, BrindMode(BrindMode::Simplify));
        QVERIFY(!rig.reruns.at(0).motion);
        QCOMPARE(rig.reruns.at(1).mode, BrindMode(BrindMode::Answer));
        QVERIFY(rig.reruns.at(1).motion && rig.reruns.at(1).animate);
        QCOMPARE(rig.reruns.at(2).mode, BrindMode(BrindMode::Translate));
        QCOMPARE(rig.reruns.at(2).card, card.id);
    }

    // The second click does not prolong the confirmation. The clicks fall at 0 and 700 ms and the
    // title is back at 700 + 800 = 1500, counted from the first; counted from the second it would
    // last until 2200.
    void copyConfirmsForOneAndAHalfSeconds()
    {
        BalloonRig rig;
        const Card card = rig.addCard(QStringLiteral("x"), {BalloonRig::turn(TurnState::Done, QStringLiteral("Copy me"))});
        BalloonState state(card.id);
        auto view = rig.view(state);
        PillButton *copy = view->footer()->pillRow()->button(Pill::Copy);
        copy->click();
        QCOMPARE(rig.pasteboard.text(), std::optional<QString>(QStringLiteral("Copy me")));
        // The program's own write, never taken for the user's copy.
        QVERIFY(rig.clipboard.isOwnChange(rig.pasteboard.changeCount()));
        QCOMPARE(copy->title(), QStringLiteral("Copied"));
        QCOMPARE(copy->symbol(), QStringLiteral("checkmark"));
        rig.timers.advance(700);
        copy->click();
        // The first click's reset ends the confirmation.
        rig.timers.advance(800);
        QCOMPARE(copy->title(), QStringLiteral("Copy"));
        QCOMPARE(copy->symbol(), QStringLiteral("doc.on.doc"));
    }

    // The row needs 300 with every title and 260 once Copy shows its icon alone. The first limit
    // is inclusive: 300 keeps the titles and 299 drops Copy's, while 200 is below both, so the row
    // scrolls.
    void pillRowFit_data()
    {
        QTest::addColumn<int>("available");
        QTest::addColumn<PillRow::Fit>("fit");
        QTest::newRow("room for every title") << 400 << PillRow::Fit::Titles;
        QTest::newRow("exactly the titles") << 300 << PillRow::Fit::Titles;
        QTest::newRow("Copy drops its title") << 299 << PillRow::Fit::CopyIconOnly;
        QTest::newRow("scrolls") << 200 << PillRow::Fit::Scrolls;
    }
    void pillRowFit()
    {
        QFETCH(int, available);
        QFETCH(PillRow::Fit, fit);
        QCOMPARE(PillRow::fitFor(available, 300, 260), fit);
    }

    void narrowBalloonDropsCopysTitle()
    {
        BalloonRig rig;
        const Card card = rig.addCard(QStringLiteral("x"), {BalloonRig::turn(TurnState::Done, QStringLiteral("A"))});
        BalloonState state(card.id);
        auto view = rig.view(state);
        PillRow *row = view->footer()->pillRow();
        QCOMPARE(row->fit(), PillRow::Fit::Titles);
        // The narrow width is a multiple of one measured on the button itself, so it follows the
        // font of the machine that runs the test.
        view->resize(row->button(Pill::Copy)->widthFor(false) * 4, 400);
        QCoreApplication::processEvents();
        // Either of the two tighter fits will do here, since the exact limits are checked in
        // pillRowFit. Copy must have lost its title in both.
        QVERIFY(row->fit() != PillRow::Fit::Titles);
        PillButton *copy = row->button(Pill::Copy);
        QVERIFY(copy->isIconOnly());
        // With its title gone, the button still tells its purpose through the tooltip.
        QCOMPARE(copy->toolTip(), QStringLiteral("Copy"));
        // Heard apart from a code block's own Copy.
        QCOMPARE(copy->accessibleName(), QStringLiteral("Copy answer"));
        QVERIFY(!row->button(Pill::Simpler)->isIconOnly());
    }

    void failedTurnsOfferTryAgainOrSettings()
    {
        BalloonRig rig;
        const Turn failed = BalloonRig::turn(TurnState::Failed);
        const Card card = rig.addCard(QStringLiteral("x"), {failed});
        BalloonState state(card.id);
        auto view = rig.view(state);
        TurnBlock *block = view->content()->turnBlocks().first();
        // The turn failed with no message of its own, so the block falls back to a general
        // sentence.
        QCOMPARE(block->outcomeText(), QStringLiteral("This answer failed."));
        QCOMPARE(block->failureButton()->text(), QStringLiteral("Try again"));
        block->failureButton()->click();
        QCOMPARE(rig.retries.size(), 1);
        // A retry names the turn as well as the card, since a card can hold several turns.
        QCOMPARE(rig.retries.first(), std::make_pair(card.id, failed.id));
        // A first answer that failed before any text has no action row.
        QCOMPARE(view->footer()->actionRow(), ActionRow::None);

        rig.problem = QStringLiteral("No API key is stored.");
        // The problem lies outside the store, so the view learns of it through a refresh. The
        // block is kept across it: the pointer taken earlier is used again, and its button changes
        // both its title and what it does.
        view->refresh();
        QCOMPARE(block->failureButton()->text(), QStringLiteral("Open Settings"));
        block->failureButton()->click();
        QCOMPARE(rig.settingsOpened, 1);
    }

    // A rerun without a question of its own is set apart by a divider named after its mode. The
    // first block has no lead-in, as nothing stands above it.
    void turnBlocksFollowTheirTurns()
    {
        BalloonRig rig;
        const Turn first = BalloonRig::turn(TurnState::Done, QStringLiteral("First answer"));
        Turn rerun = BalloonRig::turn(TurnState::Waiting, {}, {}, BrindMode::Simplify);
        const Card card = rig.addCard(QStringLiteral("x"), {first, rerun});
        BalloonState state(card.id);
        auto view = rig.view(state);
        QList<TurnBlock *> blocks = view->content()->turnBlocks();
        QCOMPARE(blocks.size(), 2);
        QCOMPARE(blocks.at(0)->leadIn(), LeadIn::None);
        QCOMPARE(blocks.at(1)->leadIn(), LeadIn::Divider);
        QCOMPARE(blocks.at(1)->leadInText(), QStringLiteral("Simplified"));
        QCOMPARE(blocks.at(1)->answerPart(), AnswerPart::Thinking);

        // The first text replaces the placeholder; the same block keeps its Markdown view.
        rig.store.appendAnswerText(card.id, rerun.id, QStringLiteral("Sim"));
        TurnBlock *same = view->content()->turnBlocks().at(1);
        // Comparing pointers shows that the block was updated in place. Building it anew for each
        // piece of text would also discard the Markdown view, which the next append checks.
        QCOMPARE(same, blocks.at(1));
        QCOMPARE(same->answerPart(), AnswerPart::Markdown);
        MarkdownView *markdown = same->markdown();
        rig.store.appendAnswerText(card.id, rerun.id, QStringLiteral("pler."));
        QCOMPARE(same->markdown(), markdown);
        QCOMPARE(markdown->text(), QStringLiteral("Simpler."));

        // A turn can be done and still carry a message. It is then shown as a notice, not as a
        // failure.
        rig.store.finishTurn(card.id, rerun.id, TurnState::Done,
                             QStringLiteral("The answer was cut short at the length limit."));
        QCOMPARE(same->outcome(), Outcome::Notice);
        QCOMPARE(same->outcomeText(), QStringLiteral("The answer was cut short at the length limit."));
    }

    // The user's setting is multiplied by a factor of the mode: a setting of 1.0 gives 0.8 in a
    // balloon and 0.9 in a window. The view and the Markdown inside it must agree after each
    // change.
    void textScaleByMode()
    {
        BalloonRig rig;
        rig.host.textScaleSetting = [] { return 1.0; };
        const Card card = rig.addCard(QStringLiteral("x"), {BalloonRig::turn(TurnState::Done, QStringLiteral("A"))});
        BalloonState state(card.id);
        auto view = rig.view(state);
        MarkdownView *markdown = view->content()->turnBlocks().first()->markdown();
        QCOMPARE(view->textScale(), 0.8);
        QCOMPARE(markdown->textScale(), 0.8);
        state.setMode(BalloonMode::Window);
        QCOMPARE(view->textScale(), 0.9);
        QCOMPARE(markdown->textScale(), 0.9);
        // QWIDGETSIZE_MAX is Qt's value for no limit, so in a window the answer may take all the
        // height there is. Going back to a pinned balloon must restore the cap.
        QCOMPARE(view->answerArea()->maximumHeight(), QWIDGETSIZE_MAX);
        state.setMode(BalloonMode::Pinned);
        QCOMPARE(view->answerArea()->maximumHeight(), BalloonView::maxAnswerHeight);
    }

    void deletedCardKeepsTheBalloon()
    {
        BalloonRig rig;
        const Card card = rig.addCard(QStringLiteral("x"), {BalloonRig::turn(TurnState::Done, QStringLiteral("A"))});
        BalloonState state(card.id);
        int closes = 0;
        state.onClose = [&] { ++closes; };
        auto view = rig.view(state);
        // The card goes while its balloon is open. The view has to drop everything it drew from
        // it, but stays up to say what happened.
        rig.store.remove({card.id});
        QCOMPARE(view->header()->actionSymbol(), QStringLiteral("sparkle"));
        QCOMPARE(view->header()->sourceText(), QStringLiteral("BRINDLARK"));
        QVERIFY(!view->header()->connectedButton());
        QVERIFY(view->content()->deletedLabel()->isVisible());
        QCOMPARE(view->content()->deletedLabel()->text(), QStringLiteral("This answer was deleted."));
        QVERIFY(view->content()->turnBlocks().isEmpty());
        // The footer is gone and not just hidden, so footer() returns null from here on. Code that
        // reaches for the field or the pills must allow for that.
        QVERIFY(!view->footer());
        // Closing belongs to the balloon and not to the card, so it has to work without one.
        view->header()->closeButton()->click();
        QCOMPARE(closes, 1);
    }

    // A count is shown from 2 upwards; none, 0 and 1 are left out. The cross depends on the active
    // state alone, so the row with 1 has a cross and no number, and the one with 14 has both.
    void topicChips_data()
    {
        QTest::addColumn<std::optional<int>>("count");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("showsCount");
        QTest::newRow("no count") << std::optional<int>() << false << false;
        QTest::newRow("zero") << std::optional<int>(0) << false << false;
        QTest::newRow("one") << std::optional<int>(1) << true << false;
        QTest::newRow("two") << std::optional<int>(2) << false << true;
        QTest::newRow("active with count") << std::optional<int>(14) << true << true;
    }
    void topicChips()
    {
        QFETCH(std::optional<int>, count);
        QFETCH(bool, active);
        QFETCH(bool, showsCount);
        TopicChip chip(QStringLiteral("A rather long topic name"), count, active);
        QCOMPARE(chip.showsCount(), showsCount);
        QCOMPARE(chip.showsCross(), active);
        // A chip with the same title and neither count nor cross gives the least width. Equality
        // is allowed because the rows without either extra are just that wide.
        TopicChip bare(QStringLiteral("A rather long topic name"), std::nullopt, false);
        QVERIFY(chip.sizeHint().width() >= bare.sizeHint().width());
        QCOMPARE(chip.sizeHint().height(), TopicChip::chipHeight);
        int clicks = 0;
        connect(&chip, &QAbstractButton::clicked, this, [&] { ++clicks; });
        // No layout sizes this chip, so it takes its own hint. The click point is measured from
        // that size: 3 pixels in from the right edge, at half the height.
        chip.resize(chip.sizeHint());
        // Inside the capsule, past the text.
        QTest::mouseClick(&chip, Qt::LeftButton, {}, QPoint(chip.width() - 3, chip.height() / 2));
        QCOMPARE(clicks, 1);
    }
};

// The class with Q_OBJECT is defined in a source file, so its generated code has to be included
// after it for the slots to be found and linked.
QTEST_MAIN(TestBalloonView)
#include "tst_balloonview.moc"
