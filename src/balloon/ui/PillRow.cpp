/*
 * Lays the pills out in a strip inside a scroll area without scroll bars and picks the form that
 * fits the width. setPills rebuilds the buttons only when the kinds change, then refreshes their
 * texts; both it and a resize end in applyFit, which compares the computed row widths with the
 * width at hand. The kinds and the buttons are parallel lists, matched by index.
 */
#include "balloon/ui/PillRow.h"

#include "balloon/ui/PillButton.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>

using namespace BalloonViewModel;

namespace {
constexpr int padding = 12;
constexpr int spacing = 6;
} // namespace

PillRow::PillRow(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scroller = new QScrollArea(this);
    m_scroller->setFrameShape(QFrame::NoFrame);
    m_scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A scroll area is a Tab stop by default; this strip shows no focus.
    m_scroller->setFocusPolicy(Qt::NoFocus);
    // The strip fills a wider viewport but never shrinks below its minimum width, which applyFit
    // sets; beyond that it scrolls.
    m_scroller->setWidgetResizable(true);
    m_scroller->viewport()->setAutoFillBackground(false);
    m_scroller->setFixedHeight(PillButton::pillHeight);
    m_strip = new QWidget(m_scroller->viewport());
    m_strip->setAutoFillBackground(false);
    auto *strip = new QHBoxLayout(m_strip);
    strip->setContentsMargins(padding, 0, padding, 0);
    strip->setSpacing(spacing);
    // The stretch stays last, as pills are inserted before it by index, and so keeps them at the
    // leading edge.
    strip->addStretch(1);
    m_scroller->setWidget(m_strip);
    // Needed again: setWidget turns the background filling on.
    m_strip->setAutoFillBackground(false);
    layout->addWidget(m_scroller);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PillRow::setPills(const QList<Pill> &pills, bool copied)
{
    // A change of copied alone keeps the buttons, and with them the keyboard focus.
    if (pills != m_kinds) {
        qDeleteAll(m_buttons);
        m_buttons.clear();
        m_kinds = pills;
        auto *strip = static_cast<QHBoxLayout *>(m_strip->layout());
        for (qsizetype i = 0; i < pills.size(); ++i) {
            auto *button = new PillButton(m_strip);
            const Pill pill = pills.at(i);
            // onPill is looked up at the click, so it may be set or replaced after the pills are
            // made.
            connect(button, &QAbstractButton::clicked, this, [this, pill] {
                if (onPill)
                    onPill(pill);
            });
            strip->insertWidget(int(i), button);
            // A layout shows a widget added to a shown parent only at the next turn of the event loop.
            button->show();
            m_buttons.append(button);
        }
    }
    for (qsizetype i = 0; i < m_kinds.size(); ++i) {
        const Pill pill = m_kinds.at(i);
        PillButton *button = m_buttons.at(i);
        // The icon-only state is carried over here; applyFit decides it below, once the new titles
        // can be measured.
        button->set(pillTitle(pill, copied), pillSymbol(pill, copied), button->isIconOnly());
        if (pill == Pill::Copy)
            button->setSpokenTitle(copied ? tr("Answer copied") : tr("Copy answer"));
    }
    applyFit();
}

// Null when the row has no such pill.
PillButton *PillRow::button(Pill pill) const
{
    const qsizetype at = m_kinds.indexOf(pill);
    return at < 0 ? nullptr : m_buttons.at(at);
}

// Adds up what the strip's layout will take, so margins and spacing must match the constructor's.
// Pills of 60, 60 and 50 need 24 + 170 + 2 * 6 = 206.
int PillRow::rowWidth(bool copyIconOnly) const
{
    int width = 2 * padding;
    for (qsizetype i = 0; i < m_kinds.size(); ++i) {
        const bool iconOnly = copyIconOnly && m_kinds.at(i) == Pill::Copy;
        width += m_buttons.at(i)->widthFor(iconOnly) + (i > 0 ? spacing : 0);
    }
    return width;
}

// An exact fit counts as fitting. With widths of 300 and 262, a row of 320 gives Titles, 280 gives
// CopyIconOnly and 200 gives Scrolls.
PillRow::Fit PillRow::fitFor(int available, int withTitles, int copyIconOnly)
{
    if (withTitles <= available)
        return Fit::Titles;
    if (copyIconOnly <= available)
        return Fit::CopyIconOnly;
    return Fit::Scrolls;
}

void PillRow::applyFit()
{
    m_fit = fitFor(width(), rowWidth(false), rowWidth(true));
    if (PillButton *copy = button(Pill::Copy))
        copy->setIconOnly(m_fit != Fit::Titles);
    // Copy stays an icon while scrolling too, so the minimum is the narrower width in both of
    // those forms.
    m_strip->setMinimumWidth(rowWidth(m_fit != Fit::Titles));
}

void PillRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyFit();
}

QSize PillRow::sizeHint() const
{
    return {rowWidth(false), PillButton::pillHeight};
}

// A minimum width of 0 lets a layout squeeze the row below its titled width, which is when the
// other forms come into play.
QSize PillRow::minimumSizeHint() const
{
    return {0, PillButton::pillHeight};
}
