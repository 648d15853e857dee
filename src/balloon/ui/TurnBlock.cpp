/*
 * Shows one turn as three stacked slots and updates them by comparing each new turn with the last.
 * setTurn stores the new values first, because the builders read them from the members. The
 * lead-in and the outcome are thrown away and built again as a whole, while the answer view stays
 * as long as its kind does. The host is held by reference and used again on later updates and
 * clicks, so it must outlive the block.
 */
#include "balloon/ui/TurnBlock.h"

#include "balloon/ui/BalloonStyle.h"
#include "balloon/ui/FilledBox.h"
#include "balloon/ui/MarkdownView.h"
#include "balloon/ui/PlainButton.h"
#include "balloon/ui/QuotedText.h"
#include "balloon/ui/SymbolView.h"
#include "balloon/ui/Thinking.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <optional>

using namespace BalloonViewModel;

namespace {

// Starts hidden because a box layout gives a hidden widget neither room nor spacing; an empty slot
// therefore adds no 10-pixel gap. Whoever fills a slot must show it.
QWidget *slot(QWidget *parent)
{
    auto *widget = new QWidget(parent);
    widget->setAttribute(Qt::WA_StaticContents);
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    widget->hide();
    return widget;
}

// Empties a slot and hides it. Members that point into the slot are not touched, so the caller has
// to null them.
void clearSlot(QWidget *slot)
{
    while (QLayoutItem *item = slot->layout()->takeAt(0)) {
        // Later: the widget may be the button whose click is being handled.
        if (QWidget *widget = item->widget()) {
            // Deletion waits for the event loop, so without this the old widget could stay visible
            // beside its replacement.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt hands over the layout item, which does not own its widget, so the two are freed
        // separately.
        delete item;
    }
    slot->hide();
}

// A 1-pixel rule in the hairline colour that takes the rest of a row.
QWidget *rule(QWidget *parent)
{
    auto *line = new FilledBox(Palette::hairline(), 0, 1.0, parent);
    line->setFixedHeight(1);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return line;
}

// A word-wrapped label asks for a width of its own choosing, a fraction of its
// line; beside a stretch that is all it gets. The question asks for its whole
// line instead, and wraps only where the row runs out.
class BubbleText final : public QLabel
{
public:
    explicit BubbleText(QWidget *parent) : QLabel(parent)
    {
        setFont(BalloonStyle::systemFont(13));
        // The question appears as typed; anything in it that looks like markup is not interpreted.
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
    }

    QSize sizeHint() const override
    {
        // The measuring below is repeated only when the text or the font differs. The optional
        // tells "not measured yet" from an empty text.
        if (m_hintText && *m_hintText == text() && m_hintFont == font())
            return m_hint;
        // Every line unwrapped, checked against the label's own wrapping, which may
        // round a fraction of a pixel differently.
        const int unbounded = 1 << 20;
        // At this width nothing wraps, so the height counts only the line breaks in the text
        // itself.
        const int unwrapped = heightForWidth(unbounded);
        const QMargins margins = contentsMargins();
        int width = fontMetrics().boundingRect(QRect(0, 0, unbounded, unbounded), Qt::TextExpandTabs, text()).width()
                    + margins.left() + margins.right() + 2 * margin();
        // Widens by at most four pixels while the label still wraps: if 120 gives an extra line
        // and 121 does not, the hint is 121.
        for (int extra = 0; extra < 4 && heightForWidth(width) > unwrapped; ++extra)
            ++width;
        m_hintText = text();
        m_hintFont = font();
        m_hint = QSize(width, unwrapped);
        return m_hint;
    }

private:
    mutable std::optional<QString> m_hintText;
    mutable QFont m_hintFont;
    mutable QSize m_hint;
};

} // namespace

TurnBlock::TurnBlock(const BalloonHost &host, TimerSource *timers, QWidget *parent)
    : QWidget(parent), m_host(host), m_timers(timers)
{
    setAttribute(Qt::WA_StaticContents);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    m_leadInSlot = slot(this);
    m_answerSlot = slot(this);
    m_outcomeSlot = slot(this);
    layout->addWidget(m_leadInSlot);
    layout->addWidget(m_answerSlot);
    layout->addWidget(m_outcomeSlot);
}

void TurnBlock::setTurn(const QUuid &cardID, const Turn &turn, bool isFirst)
{
    // Copied before the members are overwritten, since the comparisons below need both turns.
    const Turn old = m_turn;
    const bool oldFirst = m_isFirst;
    // A new turn may equal the default-constructed m_turn, so the first call builds all three
    // parts whatever the comparison says.
    const bool first = !m_built;
    m_built = true;
    m_cardID = cardID;
    m_turn = turn;
    m_isFirst = isFirst;

    // A change in the answer alone does not come through here, so text selected in the question
    // bubble survives streaming.
    if (first || oldFirst != isFirst || old.question != turn.question || old.marked != turn.marked
        || old.animate != turn.animate || old.mode != turn.mode)
        rebuildLeadIn();
    if (first || old.answer != turn.answer || old.state != turn.state)
        updateAnswer();
    // The failure box's button follows the answer source's problem, read as it is drawn.
    const FailureAction action = failureAction(m_host.readEngineProblem());
    // m_outcome and m_failureAction still describe what is on screen at this point. A changed
    // action matters only while the failure box is up.
    if (first || old.state != turn.state || old.error != turn.error
        || (m_outcome == Outcome::Failure && action != m_failureAction))
        rebuildOutcome();
}

// The pointers are nulled before the switch because None returns early, leaving the slot empty and
// hidden.
void TurnBlock::rebuildLeadIn()
{
    clearSlot(m_leadInSlot);
    m_leadInWidget = nullptr;
    m_leadInLabel = nullptr;
    m_leadIn = BalloonViewModel::leadIn(m_turn, m_isFirst);
    auto *layout = static_cast<QVBoxLayout *>(m_leadInSlot->layout());
    switch (m_leadIn) {
    case LeadIn::None:
        return;
    case LeadIn::Quote: {
        auto *quote = new QuotedText(m_leadInSlot);
        // No label is set for a quote, which is why leadInText reads the question from the turn in
        // that case.
        quote->setText(m_turn.question.value_or(QString()));
        quote->setPointSize(13.5);
        quote->setLineLimit(4);
        // The holder exists to put 6 pixels above the quote.
        auto *holder = new QWidget(m_leadInSlot);
        auto *inner = new QVBoxLayout(holder);
        inner->setContentsMargins(0, 6, 0, 0);
        inner->addWidget(quote);
        m_leadInWidget = holder;
        break;
    }
    case LeadIn::Bubble: {
        auto *row = new QWidget(m_leadInSlot);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        // Keeps 30 pixels free on the leading side however long the question is; the stretch then
        // pushes a short bubble to the trailing edge.
        rowLayout->addSpacing(30);
        rowLayout->addStretch(1);
        auto *bubble = new FilledBox(Palette::raised(), 13, 1.0, row);
        auto *bubbleLayout = new QVBoxLayout(bubble);
        bubbleLayout->setContentsMargins(11, 7, 11, 7);
        m_leadInLabel = new BubbleText(bubble);
        m_leadInLabel->setText(m_turn.question.value_or(QString()));
        m_leadInLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
        BalloonStyle::tint(m_leadInLabel, Palette::ink());
        bubbleLayout->addWidget(m_leadInLabel);
        rowLayout->addWidget(bubble, 0, Qt::AlignTrailing);
        m_leadInWidget = row;
        break;
    }
    case LeadIn::Divider: {
        const Label label = dividerLabel(m_turn);
        auto *row = new QWidget(m_leadInSlot);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(8);
        // Made without a parent; addLayout below gives it to rowLayout.
        auto *titleRow = new QHBoxLayout;
        titleRow->setSpacing(4);
        titleRow->addWidget(new SymbolView(label.symbol, 12, Palette::accent(), row));
        m_leadInLabel = BalloonStyle::label(BalloonStyle::systemFont(10.5, QFont::DemiBold), row);
        m_leadInLabel->setText(label.text);
        BalloonStyle::tint(m_leadInLabel, Palette::accent());
        titleRow->addWidget(m_leadInLabel);
        rowLayout->addLayout(titleRow);
        rowLayout->addWidget(rule(row), 1, Qt::AlignVCenter);
        m_leadInWidget = row;
        break;
    }
    }
    layout->addWidget(m_leadInWidget);
    // Shown here: a layout shows a widget added to a shown parent only at the next turn of the event loop.
    m_leadInWidget->show();
    m_leadInSlot->show();
}

void TurnBlock::updateAnswer()
{
    const AnswerPart part = BalloonViewModel::answerPart(m_turn);
    // The view is replaced only when the kind of answer changes. Going from Thinking to Markdown
    // swaps the widget once; later text skips this block and reaches the same Markdown view
    // through setText below. The initial None matches an empty, hidden slot, so nothing needs
    // doing for it.
    if (part != m_answerPart) {
        clearSlot(m_answerSlot);
        m_markdown = nullptr;
        m_thinking = nullptr;
        m_answerPart = part;
        if (part == AnswerPart::Markdown) {
            m_markdown = new MarkdownView(m_answerSlot);
            // The clipboard and the timers are handed over before the view gets its first text at
            // the end of this method.
            m_markdown->setClipboard(m_host.clipboard);
            if (m_timers)
                m_markdown->setTimerSource(m_timers);
            m_answerSlot->layout()->addWidget(m_markdown);
            m_markdown->show();
        } else if (part == AnswerPart::Thinking) {
            // Asks for 260 by 51 pixels; Thinking caps the bars itself when the slot is narrower.
            m_thinking = new Thinking({210, 260, 150}, m_answerSlot);
            m_answerSlot->layout()->addWidget(m_thinking);
            m_thinking->show();
        }
        // clearSlot has hidden the slot, so it must be shown again for a part that has a widget.
        m_answerSlot->setVisible(part != AnswerPart::None);
    }
    // Also runs right after the view is made, which is how a new view gets its text.
    if (m_markdown)
        m_markdown->setText(m_turn.answer);
}

// Builds the outcome from scratch. Like the lead-in, it nulls its pointers first, so None leaves
// no stale label or button behind.
void TurnBlock::rebuildOutcome()
{
    clearSlot(m_outcomeSlot);
    m_outcomeWidget = nullptr;
    m_outcomeLabel = nullptr;
    m_failureButton = nullptr;
    m_outcome = BalloonViewModel::outcome(m_turn);
    switch (m_outcome) {
    case Outcome::None:
        return;
    case Outcome::Notice:
        m_outcomeLabel = BalloonStyle::label(BalloonStyle::systemFont(11.5), m_outcomeSlot, true);
        m_outcomeLabel->setText(m_turn.error.value_or(QString()));
        BalloonStyle::tint(m_outcomeLabel, Palette::warning());
        // Here the label is the whole outcome, so both pointers name the same widget; in the
        // failure box the label sits inside the box.
        m_outcomeWidget = m_outcomeLabel;
        break;
    case Outcome::Stopped:
        m_outcomeLabel = BalloonStyle::label(BalloonStyle::systemFont(11.5, QFont::Medium), m_outcomeSlot);
        m_outcomeLabel->setText(tr("Stopped"));
        BalloonStyle::tint(m_outcomeLabel, Palette::muted());
        m_outcomeWidget = m_outcomeLabel;
        break;
    case Outcome::Failure: {
        auto *box = new FilledBox(Palette::danger(), 10, 0.1, m_outcomeSlot);
        auto *boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(10, 10, 10, 10);
        boxLayout->setSpacing(6);
        auto *message = new QHBoxLayout;
        message->setSpacing(6);
        message->addWidget(new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 14, Palette::ink(), box), 0,
                           Qt::AlignTop);
        m_outcomeLabel = BalloonStyle::label(BalloonStyle::systemFont(12.5), box, true);
        m_outcomeLabel->setText(failureText(m_turn));
        BalloonStyle::tint(m_outcomeLabel, Palette::ink());
        message->addWidget(m_outcomeLabel, 1);
        boxLayout->addLayout(message);

        // Remembered so that setTurn can notice when the engine problem later calls for the other
        // button.
        m_failureAction = failureAction(m_host.readEngineProblem());
        auto *button = new PlainButton(box);
        button->setLabelFont(BalloonStyle::systemFont(12, QFont::DemiBold));
        button->setColor(BalloonStyle::color(Palette::accent()));
        // The ids are copied because these locals are gone by the time of a click. The host is
        // captured by reference and refers to the same object as m_host.
        const QUuid cardID = m_cardID;
        const QUuid turnID = m_turn.id;
        const BalloonHost &host = m_host;
        if (m_failureAction == FailureAction::OpenSettings) {
            button->setLabel(tr("Open Settings"));
            connect(button, &QAbstractButton::clicked, this, [&host] {
                // The callback is looked up at the click, and an unset one makes the click do
                // nothing.
                if (host.openAnswerSettings)
                    host.openAnswerSettings();
            });
        } else {
            button->setLabel(tr("Try again"));
            connect(button, &QAbstractButton::clicked, this, [&host, cardID, turnID] {
                if (host.askAgain)
                    host.askAgain(cardID, turnID);
            });
        }
        boxLayout->addWidget(button, 0, Qt::AlignLeading);
        m_failureButton = button;
        m_outcomeWidget = box;
        break;
    }
    }
    // Reached by every outcome but None, each having set m_outcomeWidget. It is shown explicitly
    // for the same reason as the lead-in.
    m_outcomeSlot->layout()->addWidget(m_outcomeWidget);
    m_outcomeWidget->show();
    m_outcomeSlot->show();
}

QString TurnBlock::leadInText() const
{
    if (m_leadIn == LeadIn::Quote)
        return m_turn.question.value_or(QString());
    return m_leadInLabel ? m_leadInLabel->text() : QString();
}

QString TurnBlock::outcomeText() const
{
    // For a failure this is the message alone, without the button's label; it is empty when there
    // is no outcome.
    return m_outcomeLabel ? m_outcomeLabel->text() : QString();
}
