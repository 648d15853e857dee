#include "balloon/ui/ConnectedSection.h"

#include "balloon/ui/BalloonStyle.h"
#include "balloon/ui/ConnectionRow.h"
#include "balloon/ui/FilledBox.h"
#include "balloon/ui/SymbolView.h"
#include "balloon/ui/TopicChip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

ConnectedSection::ConnectedSection(bool compact, QWidget *parent)
    : QWidget(parent), m_compact(compact)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    hide();
}

void ConnectedSection::refresh(const Card &card, const QList<Card> &cards, const MemoryIndex &memory,
                               const QDateTime &now)
{
    setSection(ConnectedAnswers::build(card, m_compact, cards, memory, now));
}

void ConnectedSection::setSection(const ConnectedAnswers::Section &section)
{
    if (m_built && section == m_section)
        return;
    m_built = true;
    m_section = section;
    rebuild();
}

void ConnectedSection::rebuild()
{
    if (m_body) {
        // Later: a click on one of its rows may be what changed the history.
        m_body->hide();
        m_body->deleteLater();
        m_body = nullptr;
    }
    if (m_section.isEmpty()) {
        hide();
        return;
    }
    m_body = new QWidget(this);
    auto *stack = new QVBoxLayout(m_body);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);

    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(new SymbolView(QStringLiteral("point.3.connected.trianglepath.dotted"), 12, Palette::muted(),
                                     m_body));
    auto *title = BalloonStyle::label(BalloonStyle::systemFont(10, QFont::DemiBold), m_body);
    QFont titleFont = title->font();
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.7);
    title->setFont(titleFont);
    title->setText(tr("CONNECTED"));
    BalloonStyle::tint(title, Palette::muted());
    header->addWidget(title);
    auto *rule = new FilledBox(Palette::hairline(), 0, 1.0, m_body);
    rule->setFixedHeight(1);
    header->addWidget(rule, 1, Qt::AlignVCenter);
    stack->addLayout(header);

    if (!m_section.chips.isEmpty()) {
        auto *scroller = new QScrollArea(m_body);
        scroller->setFrameShape(QFrame::NoFrame);
        scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Only the chips take Tab: the strip itself shows no focus.
        scroller->setFocusPolicy(Qt::NoFocus);
        scroller->setWidgetResizable(true);
        scroller->setFixedHeight(TopicChip::chipHeight);
        // A scroll area stays vertically expanding under a fixed height, and that would make
        // every column holding the section expanding too: a window's spare height would then
        // open gaps inside the section instead of lying below the content.
        scroller->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        scroller->viewport()->setAutoFillBackground(false);
        // Inside the window while its chips are made (ReaderQuiet).
        auto *strip = new QWidget(scroller->viewport());
        strip->setAutoFillBackground(false);
        auto *chips = new QHBoxLayout(strip);
        chips->setContentsMargins(0, 0, 0, 0);
        chips->setSpacing(6);
        for (const ConnectedAnswers::Chip &chip : std::as_const(m_section.chips)) {
            auto *button = new TopicChip(chip.name, chip.count, false, strip);
            button->setFocusable(m_focusable);
            const QString key = chip.key;
            connect(button, &QAbstractButton::clicked, this, [this, key] {
                if (onTopic)
                    onTopic(key);
            });
            chips->addWidget(button);
        }
        chips->addStretch(1);
        scroller->setWidget(strip);
        strip->setAutoFillBackground(false);
        stack->addWidget(scroller);
    }

    for (const ConnectedAnswers::Row &row : std::as_const(m_section.rows)) {
        auto *button = new ConnectionRow(row.line, row.meta, m_compact, m_body);
        button->setFocusable(m_focusable);
        const QUuid id = row.cardID;
        connect(button, &QAbstractButton::clicked, this, [this, id] {
            if (onOpen)
                onOpen(id);
        });
        stack->addWidget(button);
    }
    layout()->addWidget(m_body);
    // Not left to the layout, which would show it only at the next turn of the event loop.
    m_body->show();
    show();
}

void ConnectedSection::setFocusable(bool focusable)
{
    if (focusable == m_focusable)
        return;
    m_focusable = focusable;
    for (TopicChip *chip : chips())
        chip->setFocusable(focusable);
    for (ConnectionRow *row : rows())
        row->setFocusable(focusable);
}

QList<TopicChip *> ConnectedSection::chips() const
{
    return m_body ? m_body->findChildren<TopicChip *>() : QList<TopicChip *>();
}

QList<ConnectionRow *> ConnectedSection::rows() const
{
    return m_body ? m_body->findChildren<ConnectionRow *>() : QList<ConnectionRow *>();
}
