#include "balloon/ui/BalloonView.h"

#include "balloon/BalloonViewModel.h"
#include "balloon/TextScale.h"
#include "balloon/ui/BalloonContent.h"
#include "balloon/ui/BalloonFooter.h"
#include "balloon/ui/BalloonHeader.h"
#include "balloon/ui/BalloonStyle.h"
#include "balloon/ui/FilledBox.h"
#include "balloon/ui/MarkdownView.h"
#include "balloon/ui/PillButton.h"
#include "balloon/ui/TurnBlock.h"
#include "history/CardStore.h"
#include "history/MemoryIndex.h"
#include "platform/Appearance.h"
#include "platform/Clock.h"
#include "platform/OwnClipboard.h"
#include "platform/TimerSource.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEasingCurve>
#include <QEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

using namespace BalloonViewModel;

namespace {

// Notes whether any layout request reached a widget.
class LayoutRequestSpy final : public QObject
{
public:
    bool seen = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            seen = true;
        return false;
    }
};

} // namespace

BalloonView::BalloonView(BalloonState &state, CardStore &store, MemoryIndex &memory, const BalloonHost &host,
                         TimerSource &timers, const Clock &clock, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_store(store)
    , m_memory(memory)
    , m_host(host)
    , m_timers(timers)
    , m_clock(clock)
    , m_scrollAnimation(new QVariantAnimation(this))
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    m_header = new BalloonHeader(state, this);
    connect(m_header, &BalloonHeader::connectedClicked, this, [this] {
        if (m_host.showHistory)
            m_host.showHistory(m_state.cardID(), std::nullopt);
    });
    stack->addWidget(m_header);

    m_divider = new FilledBox(Palette::hairline(), 0, 1.0, this);
    m_divider->setFixedHeight(1);
    stack->addWidget(m_divider);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A scroll area is a Tab stop by default, but this one shows no focus.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->viewport()->setAutoFillBackground(false);
    // The panel decides the height (a bar is 36 tall): the answer area takes what is left.
    m_scroll->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    // Made inside the view, so that it is part of the window while it is built (ReaderQuiet).
    m_content = new BalloonContent(m_host, &m_timers, m_scroll->viewport());
    m_scroll->setWidget(m_content);
    // setWidget switches the fill on; the balloon's surface shows through instead.
    m_content->setAutoFillBackground(false);
    connect(m_content, &BalloonContent::snippetClicked, this, &BalloonView::toggleSnippet);
    m_content->installEventFilter(this);
    m_scroll->viewport()->installEventFilter(this);
    stack->addWidget(m_scroll, 1);

    m_footer = new BalloonFooter(this);
    m_footer->onStop = [this] {
        if (m_host.stop)
            m_host.stop(m_state.cardID());
    };
    m_footer->onPill = [this](Pill pill) { pillClicked(int(pill)); };
    m_footer->onFollowUp = [this](const QString &question) {
        if (m_host.followUp)
            m_host.followUp(m_state.cardID(), question);
    };
    connect(m_footer, &BalloonFooter::keyboardWanted, this, &BalloonView::keyboardWanted);
    stack->addWidget(m_footer);
    // Tab goes in the order the controls show (focusNextPrevChild). Qt's own chain
    // only chooses the control that a window activated otherwise than by a click
    // (a card's window) gives the focus to: the follow-up field, not the header's
    // buttons or Stop, which were made before it.
    QWidget *after = m_footer->field();
    const QList<QAbstractButton *> headerButtons = m_header->findChildren<QAbstractButton *>();
    for (QWidget *button : headerButtons) {
        QWidget::setTabOrder(after, button);
        after = button;
    }
    QWidget::setTabOrder(after, m_footer->stopButton());
    stack->addStretch(0);
    // The border lies over the stack: an answer cut off at the bar's bottom edge
    // must not show over it. Only these two reach the bottom.
    m_scroll->installEventFilter(this);
    m_footer->installEventFilter(this);

    m_scrollAnimation->setDuration(scrollAnimationMs);
    m_scrollAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_scrollAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { m_scroll->verticalScrollBar()->setValue(qRound(value.toDouble())); });

    connect(&m_store, &CardStore::cardsChanged, this, &BalloonView::refresh);
    connect(&m_memory, &MemoryIndex::revisionChanged, this, &BalloonView::refresh);
    connect(&m_state, &BalloonState::modeChanged, this, &BalloonView::refresh);
    connect(&m_state, &BalloonState::barChanged, this, &BalloonView::refresh);
    connect(&Appearance::shared(), &Appearance::darkChanged, this, [this] {
        BalloonStyle::retint(this);
        styleScrollBar();
        refresh();
    });
    BalloonStyle::retint(this);
    styleScrollBar();
    refresh();
}

BalloonView::~BalloonView() = default;

std::optional<Card> BalloonView::shownCard() const
{
    return m_store.card(m_state.cardID());
}

int BalloonView::firstShownTurnIndex() const
{
    return BalloonViewModel::firstShownTurnIndex(shownCard(), m_state.fromTurn);
}

double BalloonView::textScale() const
{
    return BalloonViewModel::textScale(m_state.mode(), m_host.readTextScale());
}

BalloonFooter *BalloonView::footer() const
{
    return shownCard() ? m_footer : nullptr;
}

void BalloonView::refresh()
{
    if (m_refreshing)
        return;
    m_refreshing = true;
    const std::optional<Card> card = shownCard();
    const BalloonMode mode = m_state.mode();
    const int firstShown = BalloonViewModel::firstShownTurnIndex(card, m_state.fromTurn);

    const double scale = textScale();
    if (!qFuzzyCompare(TextScale::of(m_content), scale)) {
        TextScale::set(m_content, scale);
        for (TurnBlock *block : m_content->turnBlocks()) {
            if (MarkdownView *markdown = block->markdown())
                markdown->setTextScale(scale);
        }
    }

    m_header->showCard(card, connectedCount(card, m_store.cards(), m_memory));
    m_scroll->setMaximumHeight(mode == BalloonMode::Window ? QWIDGETSIZE_MAX : maxAnswerHeight);
    m_content->showCard({card, mode, firstShown, m_snippetOpen, m_store.cards(), m_memory, m_clock.now()});
    if (card) {
        m_footer->showCard(*card, m_host.readOpenAIKind(), m_copied);
        m_footer->setVisible(!m_state.bar());
    } else {
        m_footer->hide();
    }
    turnCountChanged(card ? int(card->turns.size()) : 0);
    settleLayouts();
    m_refreshing = false;
    measure();
    // The panel may have changed the window's height.
    settleLayouts();
}

void BalloonView::settleLayouts()
{
    // Qt lays nested layouts out one level per turn of the event loop (each level
    // asks its parent in a posted event) and paints in between: a streamed piece
    // would show for a few frames with a block still at its old height and the
    // blocks under it drawn over it. Deliver the pending layout requests now,
    // until no new one comes, so the next frame shows the whole column.
    LayoutRequestSpy spy;
    qApp->installEventFilter(&spy);
    for (int pass = 0; pass < maxLayoutPasses; ++pass) {
        spy.seen = false;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (!spy.seen)
            break;
    }
    qApp->removeEventFilter(&spy);
}

void BalloonView::styleScrollBar()
{
    // A thin indicator on the surface, not the desktop style's full scroll bar.
    const QColor handle = BalloonStyle::color(Palette::secondary(), 0.45);
    m_scroll->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; width: 8px; margin: 4px 2px 4px 0; }"
                       "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 24px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
            .arg(handle.name(QColor::HexArgb)));
}

void BalloonView::measure()
{
    const bool hasFooter = shownCard().has_value();
    const int w = width() > 0 ? width() : 384;
    double chrome = BalloonHeader::rowHeight;
    if (hasFooter) {
        // Its natural height, also while a bar folds it away.
        const int footer = m_footer->layout()->totalHeightForWidth(w);
        chrome += footer >= 0 ? footer : m_footer->layout()->totalSizeHint().height();
    }
    const int viewport = m_scroll->viewport()->width() > 0 && isVisible() ? m_scroll->viewport()->width() : w;
    QLayout *column = m_content->layout();
    column->activate();
    int content = column->hasHeightForWidth() ? column->totalHeightForWidth(viewport) : -1;
    if (content < 0)
        content = column->totalSizeHint().height();
    // The scroll area never makes the column shorter than its minimum (a wrapped
    // label's can exceed its height at this width): report that, or a scroller
    // would show for a few pixels.
    content = std::max(content, column->totalMinimumSize().height());
    if (m_measured && chrome == m_chrome && content == m_contentHeight)
        return;
    m_chrome = chrome;
    m_contentHeight = content;
    // The panel installs its handler after making the view: until then nothing
    // counts as reported, so its first measurement reaches it.
    const auto report = m_state.onMeasure;
    m_measured = bool(report);
    if (report)
        report(m_chrome + 2, m_contentHeight);
}

void BalloonView::toggleSnippet()
{
    m_snippetOpen = !m_snippetOpen;
    refresh();
}

void BalloonView::copyAnswer()
{
    const std::optional<Card> card = shownCard();
    const QString text = card ? answerToCopy(*card) : QString();
    if (m_host.clipboard)
        m_host.clipboard->setText(text);
    m_copied = true;
    // Finished resets go; the running ones keep their time, so the first ends the confirmation.
    std::erase_if(m_copyResets, [](const std::unique_ptr<Timer> &timer) { return !timer->isActive(); });
    const QPointer<BalloonView> self(this);
    auto reset = m_timers.makeTimer([self] {
        if (!self)
            return;
        self->m_copied = false;
        self->refresh();
    });
    reset->start(copiedMs, false);
    m_copyResets.push_back(std::move(reset));
    refresh();
}

void BalloonView::pillClicked(int value)
{
    const Pill pill = Pill(value);
    if (pill == Pill::Copy) {
        copyAnswer();
        return;
    }
    const std::optional<Card> card = shownCard();
    if (!card)
        return;
    const std::optional<Rerun> again =
        rerun(pill, *card, m_host.readOpenAIKind(), m_host.readMotionAvailable());
    if (again && m_host.continueCard)
        m_host.continueCard(card->id, again->mode, again->motion, again->animate);
}

void BalloonView::turnCountChanged(int count)
{
    const std::optional<int> previous = m_turnCount;
    m_turnCount = count;
    // The first value is no change; fewer turns (a deletion) scroll nowhere.
    if (!previous || count <= *previous)
        return;
    const std::optional<Card> card = shownCard();
    if (!card || card->turns.isEmpty())
        return;
    m_scrollTarget = card->turns.last().id;
    std::erase_if(m_scrollTasks, [](const std::unique_ptr<Timer> &timer) { return !timer->isActive(); });
    const QPointer<BalloonView> self(this);
    auto task = m_timers.makeTimer([self] {
        if (self)
            self->scrollToNewest();
    });
    task->start(scrollDelayMs, false);
    m_scrollTasks.push_back(std::move(task));
}

void BalloonView::scrollToNewest()
{
    if (!m_scrollTarget)
        return;
    TurnBlock *block = m_content->block(*m_scrollTarget);
    if (!block)
        return;
    m_content->layout()->activate();
    const int top = block->mapTo(m_content, QPoint(0, 0)).y();
    QScrollBar *bar = m_scroll->verticalScrollBar();
    m_scrollAnimation->stop();
    m_scrollAnimation->setStartValue(double(bar->value()));
    m_scrollAnimation->setEndValue(double(std::min(top, bar->maximum())));
    m_scrollAnimation->start();
    Q_EMIT scrolledToTurn(*m_scrollTarget);
}

void BalloonView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal radius = m_state.mode() == BalloonMode::Window ? 0 : cornerRadius;
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(area, radius, radius);
    painter.fillPath(shape, BalloonStyle::color(Palette::surface()));
    painter.setPen(QPen(BalloonStyle::color(Palette::hairline()), 1));
    painter.drawPath(shape);
}

void BalloonView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    keepInsideBorder(m_scroll);
    keepInsideBorder(m_footer);
    measure();
}

void BalloonView::keepInsideBorder(QWidget *part)
{
    // Only the top and bottom lines: the dividers run into the sides as they always did.
    const QRect inside = rect().adjusted(0, 1, 0, -1);
    const QRect area = part->geometry();
    if (inside.contains(area)) {
        if (!part->mask().isEmpty())
            part->clearMask();
        return;
    }
    QRegion shown = QRegion(inside.intersected(area)).translated(-area.topLeft());
    // An empty mask means none: a part lying wholly on the line keeps a pixel off its own area.
    if (shown.isEmpty())
        shown = QRegion(-1, -1, 1, 1);
    part->setMask(shown);
}

QRect BalloonView::unscrolledPlace(const QWidget *widget) const
{
    // As if the whole answer showed: scrolled content would map above the header,
    // and content beyond the viewport beside the footer.
    if (m_content->isAncestorOf(widget))
        return QRect(m_scroll->viewport()->mapTo(this, QPoint(0, 0)) + widget->mapTo(m_content, QPoint(0, 0)),
                     widget->size());
    QRect place(widget->mapTo(this, QPoint(0, 0)), widget->size());
    if (place.top() > m_scroll->geometry().bottom())
        place.translate(0, std::max(0, m_content->height() - m_scroll->viewport()->height()));
    return place;
}

QList<QWidget *> BalloonView::tabStops() const
{
    struct Stop
    {
        QWidget *widget;
        QRect place;
    };
    std::vector<Stop> stops;
    const QList<QWidget *> all = findChildren<QWidget *>();
    for (QWidget *widget : all) {
        if ((widget->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget->isVisible() && widget->isEnabled()
            && !widget->focusProxy() && !widget->isWindow())
            stops.push_back({widget, unscrolledPlace(widget)});
    }
    std::stable_sort(stops.begin(), stops.end(), [](const Stop &a, const Stop &b) {
        return a.place.top() != b.place.top() ? a.place.top() < b.place.top() : a.place.left() < b.place.left();
    });
    // One line holds the stops that reach down beside its first, which sets the line's height.
    QList<QWidget *> ordered;
    for (auto line = stops.begin(); line != stops.end();) {
        auto end = line + 1;
        while (end != stops.end() && end->place.top() <= line->place.bottom())
            ++end;
        std::stable_sort(line, end, [](const Stop &a, const Stop &b) { return a.place.left() < b.place.left(); });
        for (auto stop = line; stop != end; ++stop)
            ordered.append(stop->widget);
        line = end;
    }
    return ordered;
}

bool BalloonView::focusNextPrevChild(bool next)
{
    const QList<QWidget *> stops = tabStops();
    if (stops.isEmpty())
        return QWidget::focusNextPrevChild(next);
    QWidget *focused = QApplication::focusWidget();
    qsizetype at = stops.indexOf(focused);
    if (at < 0) {
        // Not a stop itself (selectable text, or a control going away): the stops go on from its place.
        at = next ? -1 : stops.size();
        if (focused && isAncestorOf(focused)) {
            const QRect place = unscrolledPlace(focused);
            for (qsizetype i = 0; i < stops.size(); ++i) {
                const QRect stop = unscrolledPlace(stops.at(i));
                const bool before = stop.top() < place.top() || (stop.top() == place.top() && stop.left() < place.left());
                if (before)
                    at = next ? i : i + 1;
            }
        }
    }
    const qsizetype count = stops.size();
    QWidget *target = stops.at(((next ? at + 1 : at - 1) % count + count) % count);
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // A control that takes the focus shows: every area scrolling it brings it into view.
    for (QWidget *parent = target->parentWidget(); parent && parent != this; parent = parent->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(parent))
            area->ensureWidgetVisible(target, 8, 8);
    }
    return true;
}

bool BalloonView::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize)
        && (watched == m_scroll || watched == m_footer))
        keepInsideBorder(static_cast<QWidget *>(watched));
    if ((watched == m_content && event->type() == QEvent::LayoutRequest)
        || (watched == m_scroll->viewport() && event->type() == QEvent::Resize)) {
        // After the layout has handled the event.
        QMetaObject::invokeMethod(this, &BalloonView::measure, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}
