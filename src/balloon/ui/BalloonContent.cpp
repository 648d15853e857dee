#include "balloon/ui/BalloonContent.h"

#include "balloon/BalloonViewModel.h"
#include "balloon/ui/BalloonStyle.h"
#include "balloon/ui/ConnectedSection.h"
#include "balloon/ui/QuotedText.h"
#include "balloon/ui/TurnBlock.h"
#include "engines/CalloutLabels.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace BalloonViewModel;

BalloonContent::BalloonContent(const BalloonHost &host, TimerSource *timers, QWidget *parent)
    : QWidget(parent), m_host(host), m_timers(timers)
{
    // It draws nothing of its own and grows at its bottom while an answer streams:
    // growing repaints only what is new, not every turn above (likewise the
    // containers inside a turn).
    setAttribute(Qt::WA_StaticContents);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(16, 12, 16, 14);
    m_layout->setSpacing(12);

    m_deleted = BalloonStyle::label(BalloonStyle::systemFont(13), this, true);
    m_deleted->setText(tr("This answer was deleted."));
    BalloonStyle::tint(m_deleted, Palette::muted());
    m_deleted->hide();
    m_layout->addWidget(m_deleted);

    m_snippet = new QuotedText(this);
    m_snippet->setCursor(Qt::PointingHandCursor);
    m_snippet->hide();
    connect(m_snippet, &QuotedText::clicked, this, &BalloonContent::snippetClicked);
    m_layout->addWidget(m_snippet);

    m_connected = new ConnectedSection(true, this);
    // Tab reaches its chips and rows once the balloon holds the keyboard.
    m_connected->setFocusable(true);
    m_connected->onOpen = [this](const QUuid &card) {
        if (m_host.openAsWindow)
            m_host.openAsWindow(card);
    };
    m_connected->onTopic = [this](const QString &topic) {
        if (m_host.showHistory)
            m_host.showHistory(std::nullopt, topic);
    };
    m_layout->addWidget(m_connected);
    // A taller area's spare height (a window's) lies here, under the content. The
    // layout's top alignment would do that too, but it gives the column only its
    // preferred height, which falls short where wrapped text prefers a longer line
    // than the column has.
    m_layout->addStretch(1);
}

QuotedText *BalloonContent::snippet() const
{
    return m_snippet->isVisibleTo(const_cast<BalloonContent *>(this)) ? m_snippet : nullptr;
}

ConnectedSection *BalloonContent::connected() const
{
    return m_connected->isVisibleTo(const_cast<BalloonContent *>(this)) ? m_connected : nullptr;
}

TurnBlock *BalloonContent::block(const QUuid &turnID) const
{
    for (TurnBlock *block : m_blocks) {
        if (block->turnID() == turnID)
            return block;
    }
    return nullptr;
}

void BalloonContent::showCard(const Input &input)
{
    const std::optional<Card> &card = input.card;
    m_deleted->setVisible(!card);

    // The quoted selection.
    const bool quoted = card && hasSnippetBlock(*card);
    m_snippet->setVisible(quoted);
    if (quoted) {
        m_snippet->setText(quotedSnippet(*card, input.firstShown));
        m_snippet->setPointSize(snippetPointSize(input.mode));
        m_snippet->setLineLimit(snippetLineLimit(input.mode, input.snippetOpen));
        m_snippet->setRightToLeft(isMostlyRightToLeft(card->snippet));
        m_snippet->setToolTip(snippetTooltip(input.snippetOpen));
    }

    // The shown turns, from the first shown one on, each in the block of its id.
    QList<TurnBlock *> blocks;
    if (card) {
        for (qsizetype i = input.firstShown; i < card->turns.size(); ++i) {
            const Turn &turn = card->turns.at(i);
            TurnBlock *block = this->block(turn.id);
            if (!block)
                block = new TurnBlock(m_host, m_timers, this);
            block->setTurn(card->id, turn, i == input.firstShown);
            blocks.append(block);
        }
    }
    for (TurnBlock *old : std::as_const(m_blocks)) {
        if (!blocks.contains(old)) {
            old->hide();
            old->deleteLater();
        }
    }
    if (blocks != m_blocks) {
        // In card order, after the snippet (index 2 of the column: deleted label, snippet).
        for (qsizetype i = 0; i < blocks.size(); ++i) {
            m_layout->removeWidget(blocks.at(i));
            m_layout->insertWidget(int(2 + i), blocks.at(i));
            blocks.at(i)->show();
        }
        m_blocks = blocks;
    }

    // Connected answers: not searched while an answer is being written.
    if (card && !card->isBusy()) {
        m_connected->refresh(*card, input.cards, input.memory, input.now);
        m_connected->setVisible(!m_connected->section().isEmpty());
    } else {
        m_connected->hide();
    }
}
