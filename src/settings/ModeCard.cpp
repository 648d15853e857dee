/*
 * Draws one mode as a card and turns its button and menu into calls on the application model.
 * setPreset is the way in: it stores the preset and the current flag, and the texts, the badge,
 * the menu and the painting all follow from those two. Clicking "Use" or choosing a menu item
 * calls the model only; the card itself stays as it is until setPreset is called again. The small
 * widget subclasses ahead of the card change just how the menu items, the "…" button and the badge
 * are drawn.
 */
#include "settings/ModeCard.h"

#include "app/AppModel.h"
#include "core/AccentColors.h"
#include "platform/Symbols.h"
#include "settings/MenuHighlight.h"
#include "settings/SettingsLook.h"
#include "settings/ToneLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionMenuItem>
#include <QStyleOptionToolButton>
#include <QToolButton>
#include <QVBoxLayout>

using SettingsLook::localized;

namespace {

// The dynamic property that ties fillMenu, which sets it on an action, to ModeMenu, which reads it
// when the item is styled.
const char *const destructiveProperty = "destructive";

// The mode menu: an item marked destructive is written in the destructive colour.
class ModeMenu final : public QMenu
{
public:
    using QMenu::QMenu;

protected:
    void initStyleOption(QStyleOptionMenuItem *option, const QAction *action) const override
    {
        // The base call fills the whole option, palette included, so the colour has to be changed
        // after it. An action without the property yields an invalid QVariant, which reads as
        // false and keeps the normal colour.
        QMenu::initStyleOption(option, action);
        if (!action || !action->property(destructiveProperty).toBool())
            return;
        const QColor red = ModeCard::destructiveColor(option->palette);
        // Styles differ in which role they take for item text, so all three are set. The option
        // belongs to this one item; the menu's own palette is untouched.
        for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
            option->palette.setColor(role, red);
    }
};

// The "…" button: a borderless button that opens its menu at once, without the
// small arrow that buttons with a menu draw.
class EllipsisButton final : public QToolButton
{
public:
    using QToolButton::QToolButton;

protected:
    void initStyleOption(QStyleOptionToolButton *option) const override
    {
        QToolButton::initStyleOption(option);
        // Cleared after the base call, which sets the flag for a button with a menu. Only the
        // drawing changes: the menu still opens.
        option->features &= ~QStyleOptionToolButton::HasMenu;
    }
};

// The "changed" badge: small secondary text on a faint capsule.
class Badge final : public ToneLabel
{
public:
    Badge()
        : ToneLabel(10, SettingsLook::Tone::Secondary, QFont::Medium)
    {
        setWordWrap(false);
        setContentsMargins(5, 1, 5, 1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            // The inner scope ends this painter before ToneLabel paints: a widget can have only
            // one active painter at a time. The capsule goes first so that the text lies on top of
            // it.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(SettingsLook::textColor(palette(), 0.08));
            const QRectF capsule(rect());
            painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        }
        ToneLabel::paintEvent(event);
    }
};

// A widget holding `child` `top` points below the top of the card's row.
QWidget *lowered(QWidget *child, int top)
{
    // The layout makes the box the parent of `child`, so hiding the box hides both and frees their
    // place in the row. The stretch takes up spare height, keeping the child at the top.
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, top, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(child);
    layout->addStretch(1);
    return box;
}

} // namespace

QColor ModeCard::destructiveColor(const QPalette &palette)
{
    return SettingsLook::isDarkPalette(palette) ? QColor(255, 105, 97) : QColor(215, 38, 30);
}

// Most children start without a parent and get one when a layout takes them. The menu is given the
// card as parent here because QToolButton::setMenu does not take ownership.
ModeCard::ModeCard(AppModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_tile(new QWidget)
    , m_name(new ToneLabel(13, SettingsLook::Tone::Primary, QFont::DemiBold))
    , m_badge(new Badge)
    , m_blurb(new ToneLabel(11.5, SettingsLook::Tone::Secondary))
    , m_summary(new ToneLabel(11, SettingsLook::Tone::Tertiary))
    , m_use(new QPushButton(localized("Use")))
    , m_menuButton(new EllipsisButton)
    , m_menu(new ModeMenu(this))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(12);

    m_tile->setFixedSize(32, 32);
    // This widget only reserves the square: paintEvent reads its geometry and draws the tile
    // there.
    m_tile->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(m_tile, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(3);
    auto *titleLine = new QHBoxLayout;
    titleLine->setContentsMargins(0, 0, 0, 0);
    titleLine->setSpacing(6);
    m_name->setWordWrap(false);
    // Maximum keeps the name from growing past its size hint, so the badge sits right beside it
    // and the stretch takes the rest.
    m_name->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    m_badge->setText(localized("changed"));
    titleLine->addWidget(m_name, 0, Qt::AlignVCenter);
    titleLine->addWidget(m_badge, 0, Qt::AlignVCenter);
    titleLine->addStretch(1);
    texts->addLayout(titleLine);
    texts->addWidget(m_blurb);
    texts->addWidget(m_summary);
    layout->addLayout(texts, 1);

    auto *inUse = new QWidget;
    auto *inUseLayout = new QHBoxLayout(inUse);
    inUseLayout->setContentsMargins(0, 0, 0, 0);
    inUseLayout->setSpacing(4);
    auto *check = new QLabel;
    check->setPixmap(Symbols::pixmap(QStringLiteral("checkmark"), QSize(13, 13), devicePixelRatioF(), markerYellow()));
    auto *inUseText = new ToneLabel(12, SettingsLook::Tone::Primary, QFont::DemiBold);
    inUseText->setWordWrap(false);
    inUseText->setText(localized("In use"));
    inUseLayout->addWidget(check);
    inUseLayout->addWidget(inUseText);
    m_inUse = lowered(inUse, 6);
    layout->addWidget(m_inUse, 0, Qt::AlignTop);

    m_use->setFont(SettingsLook::font(13));
    m_use->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_useBox = lowered(m_use, 2);
    layout->addWidget(m_useBox, 0, Qt::AlignTop);
    // Reads m_preset at the click, so it applies the mode the card shows then, not the one it was
    // built with.
    connect(m_use, &QPushButton::clicked, this, [this] { m_model.applyPreset(m_preset, false); });

    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menuButton->setAutoRaise(true);
    m_menuButton->setIcon(Symbols::icon(QStringLiteral("ellipsis")));
    m_menuButton->setIconSize(QSize(16, 16));
    m_menuButton->setToolTip(localized("Change or remove this mode"));
    m_menuButton->setAccessibleName(localized("Change or remove this mode"));
    m_menuButton->setMenu(m_menu);
    layout->addWidget(lowered(m_menuButton, 5), 0, Qt::AlignTop);
    // Filled as it opens, from what the card shows then.
    connect(m_menu, &QMenu::aboutToShow, this, &ModeCard::fillMenu);
    // This acts on the menu's show event, which follows aboutToShow, so fillMenu has already put
    // the items in.
    MenuHighlight::firstItemOnOpen(m_menu);
}

bool ModeCard::isChanged() const
{
    // Only the values are compared. A preset with no built-in version has nothing to differ from
    // and counts as unchanged.
    const std::optional<Preset> builtIn = m_preset.builtInVersion();
    return builtIn && builtIn->values != m_preset.values;
}

bool ModeCard::showsBadge() const
{
    // Asks about visibility relative to the card, so the answer holds even while the page or
    // window is hidden.
    return m_badge->isVisibleTo(this);
}

bool ModeCard::showsInUse() const
{
    return m_inUse->isVisibleTo(this);
}

void ModeCard::setPreset(const Preset &preset, bool isCurrent)
{
    // Must be worked out before the members are overwritten, or the comparison would always find
    // them equal.
    const bool redraw = preset != m_preset || isCurrent != m_current;
    m_preset = preset;
    m_current = isCurrent;
    const QString name = preset.displayName();
    m_name->setTextIfChanged(name);
    // isChanged reads m_preset, so this has to follow the assignment.
    m_badge->setVisible(isChanged());
    m_blurb->setTextIfChanged(preset.displayBlurb());
    m_summary->setTextIfChanged(preset.values.summary());
    m_inUse->setVisible(isCurrent);
    m_useBox->setVisible(!isCurrent);
    setAccessibleName(name);
    m_use->setAccessibleDescription(name);
    m_menuButton->setAccessibleDescription(name);
    // An open menu keeps its items; it is filled again when it next opens.
    if (!m_menu->isVisible())
        fillMenu();
    // The labels repaint themselves; this is for what paintEvent draws from the two members, the
    // tint and the symbol.
    if (redraw)
        update();
}

void ModeCard::fillMenu()
{
    // Deletes the actions the menu owns, and their connections with them, so refilling never
    // leaves duplicates.
    m_menu->clear();
    // The actions name the mode by id: the card may be replaced before one runs.
    const QString id = m_preset.id;
    // Copied into a local so that the lambdas capture the model and the id rather than the card,
    // whose m_preset may change while the menu is open.
    AppModel *model = &m_model;
    QAction *replace = m_menu->addAction(localized("Replace with my current settings"));
    // A current card already matches the settings. If it is also an unchanged built-in mode, this
    // disabled item is the whole menu and nothing is highlighted on opening.
    replace->setEnabled(!m_current);
    connect(replace, &QAction::triggered, this, [model, id] { model->updatePreset(id); });
    if (isChanged()) {
        QAction *putBack = m_menu->addAction(localized("Put back the original"));
        connect(putBack, &QAction::triggered, this, [model, id] { model->restorePreset(id); });
    }
    if (!m_preset.isBuiltIn()) {
        m_menu->addSeparator();
        QAction *remove = m_menu->addAction(localized("Delete"));
        remove->setProperty(destructiveProperty, true);
        connect(remove, &QAction::triggered, this, [model, id] { model->deletePreset(id); });
    }
}

void ModeCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &colors = palette();
    QColor yellow = markerYellow();

    // The card: accent-tinted when current, else a faint box like a group's.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_current) {
        // The brush copies the colour at 0.1 before the alpha is raised to 0.7 for the outline, so
        // the order matters.
        yellow.setAlphaF(0.1f);
        painter.setBrush(yellow);
        yellow.setAlphaF(0.7f);
        painter.setPen(QPen(yellow, 1));
    } else {
        painter.setBrush(SettingsLook::textColor(colors, 0.045));
        painter.setPen(QPen(SettingsLook::textColor(colors, 0.07), 1));
    }
    // The half-unit inset centres the 1-wide outline on the path: its left edge runs at 0.5 and
    // the line covers 0 to 1, inside the widget.
    painter.drawRoundedRect(card, 12, 12);

    // The icon tile.
    const QRectF tile(m_tile->geometry());
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_current ? markerYellow() : SettingsLook::textColor(colors, 0.07));
    painter.drawRoundedRect(tile, 8, 8);
    const QSize symbol(18, 18);
    const QColor tint = m_current ? markerInk() : SettingsLook::toneColor(colors, SettingsLook::Tone::Secondary);
    const QPixmap picture = Symbols::pixmap(m_preset.symbol, symbol, devicePixelRatioF(), tint);
    // With the tile at (12, 10) and 32 wide, its centre is (28, 26) and the 18-wide symbol starts
    // at (19, 17), 7 in from each side.
    const QPointF corner = tile.center() - QPointF(symbol.width() / 2.0, symbol.height() / 2.0);
    painter.drawPixmap(corner.toPoint(), picture);
}
