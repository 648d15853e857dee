/*
 * Lays out the balloon's top row once, holding the parts of two looks: the collapsed bar, with a
 * snippet and a key hint, and the full header, with the linked-answers pill and the pin, expand
 * and close buttons. showCard() reads the mode and the bar flag from the state and shows the parts
 * that belong. Nothing here listens for changes of the state, so showCard() must be called again
 * after one. Button presses go to the callbacks held by the state, and a press on the pill goes
 * out as connectedClicked.
 */
#include "balloon/ui/BalloonHeader.h"

#include "balloon/BalloonViewModel.h"
#include "balloon/ui/BalloonStyle.h"
#include "balloon/ui/ElidedLabel.h"
#include "balloon/ui/HeaderButton.h"
#include "balloon/ui/PillButton.h"
#include "balloon/ui/SymbolView.h"
#include "core/KeyNames.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

using namespace BalloonViewModel;

BalloonHeader::BalloonHeader(BalloonState &state, QWidget *parent)
    : QWidget(parent), m_state(state)
{
    setFixedHeight(rowHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 0, 8, 0);
    row->setSpacing(8);

    m_symbol = new SymbolView(QStringLiteral("sparkle"), 13, Palette::accent(), this);
    row->addWidget(m_symbol);

    QFont sourceFont = BalloonStyle::systemFont(10.5, QFont::DemiBold);
    sourceFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    // One line: a name too long for the room beside the buttons ends in "…".
    m_source = new ElidedLabel(sourceFont, Palette::muted(), this);
    m_source->setKeepsWholeText(true);
    row->addWidget(m_source);

    m_barSnippet = new ElidedLabel(BalloonStyle::systemFont(11.5), Palette::secondary(), this);
    m_barSnippet->setContentsMargins(0, 0, 6, 0);
    // The snippet and m_gap both have stretch 1, and showCard() shows just one of them, so
    // whichever is visible takes the spare width and keeps what follows at the right edge.
    row->addWidget(m_barSnippet, 1);
    m_barKey = BalloonStyle::label(BalloonStyle::systemFont(10.5, QFont::Medium), this);
    m_barKey->setText(KeyNames::desktopText(barKeyHint));
    m_barKey->setContentsMargins(0, 0, 6, 0);
    BalloonStyle::tint(m_barKey, Palette::muted());
    row->addWidget(m_barKey);

    m_gap = new QWidget(this);
    m_gap->setMinimumWidth(8);
    m_gap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    row->addWidget(m_gap, 1);

    m_connected = new PillButton(this, PillButton::Look::Linked);
    m_connected->setToolTip(tr("Earlier answers this one connects to. Opens them in History."));
    connect(m_connected, &QAbstractButton::clicked, this, &BalloonHeader::connectedClicked);
    row->addWidget(m_connected);

    // Takes a pointer to a member of the state, not the callback itself: the callback is read at
    // each press, so it may be set or replaced after the header is built.
    auto headerButton = [this, row](std::function<void()> BalloonState::*callback) {
        auto *button = new HeaderButton(this);
        const auto run = [this, callback] {
            // A copy: the call may close the balloon and let this header go.
            const auto call = m_state.*callback;
            // Becomes null if the call deletes the header, in which case the last step must not
            // touch it.
            const QPointer<BalloonHeader> self(this);
            if (call)
                call();
            // A switch turned by the press shows the mode, whatever the call did.
            if (self)
                self->showSwitches();
        };
        // A click on a checkable button emits both toggled and clicked. Acting on both would run
        // the callback twice, so clicked counts only for a button that is not a switch; such a
        // button never emits toggled.
        connect(button, &QAbstractButton::clicked, this, [button, run] {
            if (!button->isCheckable())
                run();
        });
        // A switch acts as it turns: by a click, or by an assistive technology's
        // toggle action, which clicks nothing.
        connect(button, &QAbstractButton::toggled, this, run);
        row->addWidget(button);
        return button;
    };
    m_pin = headerButton(&BalloonState::onPin);
    m_expand = headerButton(&BalloonState::onExpand);
    m_close = headerButton(&BalloonState::onClose);
    // Gives the labels and buttons their texts and visibility before there is a card. It has to
    // come last, as it uses all the widgets made above.
    showCard(std::nullopt, std::nullopt);
}

void BalloonHeader::showCard(const std::optional<Card> &card, std::optional<int> connected)
{
    m_symbol->setSymbol(BalloonViewModel::actionSymbol(card));
    const QString source = sourceLabel(card);
    if (m_source->text() != source)
        m_source->setText(source);

    const bool bar = m_state.bar();
    m_barSnippet->setVisible(bar);
    m_barKey->setVisible(bar);
    // Outside the bar the snippet keeps its old text, which is hidden; it is set afresh whenever
    // the bar is shown.
    if (bar)
        m_barSnippet->setText(BalloonViewModel::barSnippet(card));
    m_gap->setVisible(!bar);
    // No value means no pill. With a value of 3 the pill reads "3 linked", and in the bar it stays
    // hidden but still gets its text.
    m_connected->setVisible(!bar && connected.has_value());
    if (connected)
        m_connected->set(tr("%1 linked").arg(*connected), QStringLiteral("point.3.connected.trianglepath.dotted"),
                         false);
    for (HeaderButton *button : {m_pin, m_expand, m_close})
        button->setVisible(!bar);
    const BalloonMode mode = m_state.mode();
    const HeaderButtonSpec pin = BalloonViewModel::pinButton(mode);
    const HeaderButtonSpec expand = BalloonViewModel::expandButton(mode);
    const HeaderButtonSpec close = BalloonViewModel::closeButton();
    showSwitches();
    m_pin->set(pin.symbol, pin.help, pin.active);
    m_expand->set(expand.symbol, expand.help, expand.active);
    m_close->set(close.symbol, close.help, close.active);
}

// Sets the switches from the mode, not from their own last press. A press flips a checkable button
// at once, so if the callback left the mode as it was, this turns the button back. Pinned and
// Window are different modes, so at most one switch is on.
void BalloonHeader::showSwitches()
{
    const BalloonMode mode = m_state.mode();
    m_pin->setSwitch(tr("Pin"), mode == BalloonMode::Pinned);
    m_expand->setSwitch(tr("Expand into a window"), mode == BalloonMode::Window);
}

QString BalloonHeader::actionSymbol() const
{
    return m_symbol->symbol();
}

QString BalloonHeader::sourceText() const
{
    return m_source->text();
}

PillButton *BalloonHeader::connectedButton() const
{
    // isVisibleTo() asks whether the pill would show if the header did, so the result is right
    // even while the balloon itself is not on the screen; isVisible() would be false then.
    return m_connected->isVisibleTo(const_cast<BalloonHeader *>(this)) ? m_connected : nullptr;
}
