#include "settings/ModesTab.h"

#include "app/AppModel.h"
#include "core/KeyNames.h"
#include "platform/TextUnits.h"
#include "settings/FocusChain.h"
#include "settings/ModeCard.h"
#include "settings/SettingsGroup.h"
#include "settings/SettingsLook.h"
#include "settings/ToneLabel.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using SettingsLook::localized;

namespace {

// The name field, showing the keyboard focus with the window's ring: the
// style's own frame takes the highlight colour, too faint to be seen.
class NameField final : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QLineEdit::paintEvent(event);
        if (!hasFocus())
            return;
        QPainter painter(this);
        SettingsLook::paintFocusRing(painter, palette(), QRectF(rect()), 3);
    }
};

} // namespace

ModesTab::ModesTab(AppModel &model, QWidget *parent)
    : SettingsPage(parent)
    , m_model(model)
{
    auto *layout = makeColumn();

    auto *intro = new QVBoxLayout;
    intro->setContentsMargins(0, 0, 0, 0);
    intro->setSpacing(6);
    auto *about = new ToneLabel(12.5, SettingsLook::Tone::Secondary);
    about->setText(localized("A mode sets several things at once: where answers appear, when a selection is sent, how "
                             "chats are kept and how answers are written."));
    auto *key = new ToneLabel(12.5, SettingsLook::Tone::Secondary);
    key->setText(KeyNames::desktopText(localized("⌃⌥M next mode")));
    intro->addWidget(about);
    intro->addWidget(key);
    layout->addLayout(intro);

    m_cardsLayout = new QVBoxLayout;
    m_cardsLayout->setContentsMargins(0, 0, 0, 0);
    m_cardsLayout->setSpacing(8);
    layout->addLayout(m_cardsLayout);

    m_saving = new SettingsGroup(localized("A mode of your own"),
                                 localized("Set things up the way you like in the other tabs, then save them here "
                                           "under a name. Model, languages, keys and the app lists are not part of "
                                           "a mode."));
    auto *line = new QWidget;
    auto *lineLayout = new QHBoxLayout(line);
    lineLayout->setContentsMargins(0, 0, 0, 0);
    lineLayout->setSpacing(8);
    m_name = new NameField;
    m_name->setFont(SettingsLook::font(13));
    m_name->setPlaceholderText(localized("Name, such as Reading or Work"));
    m_name->setAccessibleName(localized("Mode name"));
    FocusChain::placeCursor(m_name);
    m_save = new QPushButton(localized("Save current settings as a mode"));
    m_save->setFont(SettingsLook::font(13));
    m_save->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_save->setEnabled(false);
    lineLayout->addWidget(m_name, 1, Qt::AlignVCenter);
    lineLayout->addWidget(m_save, 0, Qt::AlignVCenter);
    m_saving->add(line);
    layout->addWidget(m_saving);

    // What counts as empty is what the controller trims, so the button is never
    // enabled for a name that would save nothing.
    connect(m_name, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_save->setEnabled(!TextUnits::trimWhitespace(text).isEmpty()); });
    connect(m_name, &QLineEdit::returnPressed, this, &ModesTab::save);
    connect(m_save, &QPushButton::clicked, this, &ModesTab::save);
    refresh();
}

void ModesTab::save()
{
    // Return saves even while the button is disabled: the controller ignores a
    // blank name, and the field is emptied all the same.
    m_model.saveCurrentAsPreset(m_name->text());
    // Emptied, the name disables the button; a disabled button hands its focus on
    // along the chain, out of the page. The name field is where another name goes.
    if (m_save->hasFocus())
        m_name->setFocus(Qt::OtherFocusReason);
    m_name->clear();
}

void ModesTab::refresh()
{
    const QList<Preset> offered = m_model.offeredPresets();
    const std::optional<Preset> matching = m_model.matchingPreset();

    // Cards are kept by id: one whose menu is open stays the same widget.
    QList<ModeCard *> unused = m_cards;
    QList<ModeCard *> cards;
    cards.reserve(offered.size());
    for (const Preset &preset : offered) {
        ModeCard *card = nullptr;
        for (ModeCard *candidate : std::as_const(unused)) {
            if (candidate->preset().id == preset.id) {
                card = candidate;
                break;
            }
        }
        if (card)
            unused.removeOne(card);
        else
            card = new ModeCard(m_model);
        card->setPreset(preset, matching && matching->id == preset.id);
        cards.append(card);
    }
    // The keyboard on a card that goes (its own menu deleted it) moves to the menu
    // of the card that takes its place, the one before it after the last; handed
    // along the chain it would land on the next card's "Use", where a Space applies
    // that mode.
    qsizetype heldAt = -1;
    for (qsizetype i = 0; i < m_cards.size(); ++i)
        if (unused.contains(m_cards.at(i)) && FocusChain::release(m_cards.at(i)))
            heldAt = i;
    for (ModeCard *gone : std::as_const(unused)) {
        gone->hide();
        m_cardsLayout->removeWidget(gone);
        // Its own button or menu may be what changed the list.
        gone->deleteLater();
    }
    if (cards != m_cards) {
        for (ModeCard *card : std::as_const(cards))
            m_cardsLayout->removeWidget(card);
        // A widget put into a layout on a shown page would show only from the event
        // loop: shown now, the page is whole (and can be laid out) after the refresh.
        for (ModeCard *card : std::as_const(cards)) {
            m_cardsLayout->addWidget(card);
            card->show();
        }
        m_cards = cards;
        // New cards join the end of the focus chain, behind the name field.
        FocusChain::followLayouts(this);
    }
    if (heldAt >= 0) {
        if (!m_cards.isEmpty())
            m_cards.at(std::min(heldAt, m_cards.size() - 1))->menuButton()->setFocus(Qt::OtherFocusReason);
        else
            m_name->setFocus(Qt::OtherFocusReason);
    }

    m_saving->setTitle(matching ? localized("A mode of your own") : localized("Your settings match no mode"));
}
