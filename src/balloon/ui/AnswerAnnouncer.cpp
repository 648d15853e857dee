/*
 * Turns changes in the card store into speech. Each cardsChanged signal runs look(), which
 * compares the card's turns with the ids it saw busy earlier and speaks those that have ended
 * since.
 */
#include "balloon/ui/AnswerAnnouncer.h"

#include "balloon/BalloonState.h"
#include "balloon/BalloonViewModel.h"
#include "history/CardStore.h"
#include "menubar/ui/SpokenNotice.h"

#include <QCoreApplication>
#include <QTextDocument>

AnswerAnnouncer::AnswerAnnouncer(BalloonState &state, const CardStore &store, QWidget *window)
    : QObject(window), m_state(state), m_store(store), m_notice(new SpokenNotice(window))
{
    connect(&store, &CardStore::cardsChanged, this, &AnswerAnnouncer::look);
    // Records the turns that are busy already; one that ended before the first signal would
    // otherwise go unspoken.
    look();
}

QString AnswerAnnouncer::spokenText(const Turn &turn)
{
    QStringList parts;
    if (turn.state == TurnState::Stopped)
        return {};
    if (!turn.answer.trimmed().isEmpty()) {
        // Heard as it reads, not as it is written: no Markdown marks.
        QTextDocument document;
        document.setMarkdown(turn.answer);
        parts << document.toPlainText().trimmed();
    }
    if (turn.state == TurnState::Failed)
        parts << BalloonViewModel::failureText(turn);
    else if (turn.error && !turn.error->isEmpty())
        parts << *turn.error;
    return parts.join(QLatin1Char('\n'));
}

void AnswerAnnouncer::look()
{
    const std::optional<Card> card = m_store.card(m_state.cardID());
    if (!card)
        return;
    for (const Turn &turn : card->turns) {
        if (turn.state.isBusy()) {
            m_running.insert(turn.id);
            continue;
        }
        // remove() is true only for an id seen busy, and it drops that id, so later signals that
        // find the turn still ended do not speak it again.
        if (!m_running.remove(turn.id))
            continue;
        const QString text = spokenText(turn);
        if (!text.isEmpty())
            m_notice->say(QCoreApplication::translate("AnswerAnnouncer", "Answer"), text);
    }
}
