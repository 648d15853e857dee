#include "settings/PlaceCard.h"

#include "platform/Symbols.h"
#include "settings/ArtShapes.h"
#include "settings/SettingsLook.h"
#include "settings/ToneLabel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int markSize = 15;

// The illustration's area: the art centred on a faint rounded panel, 96 high.
class ArtArea final : public QWidget
{
public:
    explicit ArtArea(QWidget *art)
    {
        setFixedHeight(96);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(art, 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        ArtShapes::fill(painter, QRectF(rect()), 9, ArtShapes::primary(palette(), 0.05));
    }
};

// The selection mark: a filled ring in the accent colour when chosen, an empty
// circle in the secondary colour otherwise.
class SelectionMark final : public QWidget
{
public:
    explicit SelectionMark(const QAbstractButton &card)
        : m_card(card)
    {
        setFixedSize(markSize, markSize);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const bool chosen = m_card.isChecked();
        const QPixmap picture =
            Symbols::pixmap(chosen ? QStringLiteral("largecircle.fill.circle") : QStringLiteral("circle"),
                            QSize(markSize, markSize), devicePixelRatioF(),
                            chosen ? ArtShapes::yellow(1) : SettingsLook::toneColor(palette(), SettingsLook::Tone::Secondary));
        painter.drawPixmap(0, 0, picture);
    }

private:
    const QAbstractButton &m_card;
};

} // namespace

PlaceCard::PlaceCard(const QString &title, const QString &text, QWidget *art, std::function<void()> action,
                     QWidget *parent)
    : QAbstractButton(parent)
    , m_action(std::move(action))
    , m_art(art)
    , m_title(new ToneLabel(13, SettingsLook::Tone::Primary, QFont::DemiBold))
    , m_text(new ToneLabel(11.5, SettingsLook::Tone::Secondary))
{
    setCheckable(true);
    setText(title);
    setAccessibleName(title);
    setAccessibleDescription(text);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred, QSizePolicy::PushButton));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addWidget(new ArtArea(art));
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    titleRow->addWidget(new SelectionMark(*this), 0, Qt::AlignVCenter);
    m_title->setText(title);
    titleRow->addWidget(m_title, 1, Qt::AlignVCenter);
    layout->addLayout(titleRow);
    m_text->setText(text);
    layout->addWidget(m_text);
    // The content keeps to the top; a card made taller by its neighbour is empty below.
    layout->addStretch(1);
    // Every part of the card is the card: clicks anywhere reach the button.
    for (QWidget *child : findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);

    // One of the page's cards is chosen: to assistive technology they are radio
    // buttons, and the arrow keys move to the other card and choose it (a click).
    setAutoExclusive(true);

    connect(this, &QAbstractButton::clicked, this, [this] { run(); });
    // Assistive technology checks a radio button without clicking it. The card that
    // choosing another lets go of runs nothing.
    connect(this, &QAbstractButton::toggled, this, [this](bool on) {
        if (on && !m_clicking && !m_quiet)
            run();
    });
}

void PlaceCard::setSelected(bool selected)
{
    if (isChecked() == selected)
        return;
    m_quiet = true;
    setChecked(selected);
    m_quiet = false;
    update();
}

void PlaceCard::nextCheckState()
{
    // A click chooses the card; it never un-chooses it (the page sets the state
    // back from the setting). The click's own signal runs the action.
    m_clicking = true;
    setChecked(true);
    m_clicking = false;
}

void PlaceCard::run()
{
    if (m_action)
        m_action();
}

QSize PlaceCard::sizeHint() const
{
    return layout()->sizeHint();
}

QSize PlaceCard::minimumSizeHint() const
{
    return layout()->minimumSize();
}

bool PlaceCard::hasHeightForWidth() const
{
    return layout()->hasHeightForWidth();
}

int PlaceCard::heightForWidth(int width) const
{
    return layout()->totalHeightForWidth(width);
}

bool PlaceCard::hitButton(const QPoint &pos) const
{
    return rect().contains(pos);
}

void PlaceCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    const bool chosen = isChecked();
    ArtShapes::fill(painter, box, 12, chosen ? ArtShapes::yellow(0.1) : ArtShapes::primary(palette(), 0.045));
    if (chosen)
        ArtShapes::strokeInside(painter, box, 12, ArtShapes::yellow(0.85), 1.5);
    else
        ArtShapes::strokeInside(painter, box, 12, ArtShapes::primary(palette(), 0.07), 1);
    // The highlight colour, faded, stood out too little from the card and the page.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange))
        SettingsLook::paintFocusRing(painter, palette(), box, 12);
}
