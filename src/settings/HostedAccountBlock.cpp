/*
 * Shows one of several account states with a single set of widgets that is built once. The
 * constructor wires the buttons to the account, and refresh() reads the account and decides what
 * is visible and enabled. Since a button may vanish or be disabled while it has the keyboard,
 * refresh() takes the focus away first, remembers the button in m_owed and hands the focus back on
 * a later pass.
 */
#include "settings/HostedAccountBlock.h"

#include "app/services/AccountService.h"
#include "settings/FocusChain.h"
#include "settings/SettingsLook.h"
#include "settings/ToneLabel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using SettingsLook::localized;
using SettingsLook::Tone;

HostedAccountBlock::HostedAccountBlock(AccountService &account, QWidget *parent)
    : QWidget(parent)
    , m_account(account)
    , m_check(account)
    , m_status(new ToneLabel(13, Tone::Primary, QFont::Medium))
    , m_email(new ToneLabel(11.5, Tone::Secondary))
    , m_signedInButtons(new QWidget)
    , m_refresh(new QPushButton(localized("Refresh")))
    , m_signOut(new QPushButton(localized("Sign out")))
    , m_signInLine(new QWidget)
    , m_signIn(new QPushButton(localized("Sign in with your browser")))
    , m_signInHint(new ToneLabel(11.5, Tone::Secondary))
    , m_unreachable(new ToneLabel(11.5, Tone::Secondary))
    , m_notice(new ToneLabel(11.5, Tone::Orange))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(9);
    m_email->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto *buttons = new QHBoxLayout(m_signedInButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    buttons->addWidget(m_refresh);
    buttons->addStretch(1);
    buttons->addWidget(m_signOut);

    auto *signInLine = new QHBoxLayout(m_signInLine);
    signInLine->setContentsMargins(0, 0, 0, 0);
    signInLine->setSpacing(8);
    m_signIn->setDefault(true);
    signInLine->addWidget(m_signIn);
    signInLine->addStretch(1);

    m_signInHint->setText(localized("Your browser opens. Sign in, and Brindlark connects by itself: no API key and "
                                    "no code."));
    m_unreachable->setText(localized("The sign-in page cannot be reached right now. Check your internet connection; "
                                     "the sign-in button appears as soon as the page answers."));

    // The order here is the order on screen. Adding a child to this layout also makes the block
    // its parent, which then deletes it. The casts give the list one element type, as the loop
    // requires.
    for (QWidget *child : {static_cast<QWidget *>(m_status), static_cast<QWidget *>(m_email), m_signedInButtons,
                           m_signInLine, static_cast<QWidget *>(m_signInHint), static_cast<QWidget *>(m_unreachable),
                           static_cast<QWidget *>(m_notice)})
        layout->addWidget(child);
    for (QPushButton *button : {m_refresh, m_signOut, m_signIn})
        button->setFont(SettingsLook::font(13));

    // Each action returns at once; the account reports through `changed`.
    connect(m_refresh, &QPushButton::clicked, this, [this] { m_account.refresh(); });
    connect(m_signOut, &QPushButton::clicked, this, [this] { m_account.signOut(); });
    connect(m_signIn, &QPushButton::clicked, this, [this] { m_account.startBrowserSignIn(); });
}

// The order matters: read the account, release the focus, change visibility and enabling, then
// give the focus back. A button that is still hidden or disabled could not take it.
void HostedAccountBlock::refresh(bool shown)
{
    m_check.update(shown);
    const bool signedIn = m_account.isSignedIn();
    const bool offered = m_account.browserSignInAvailable();
    m_status->setVisible(signedIn);
    m_status->setTextIfChanged(m_account.statusLine());
    // The address is read only once the account has its information; until then the label is
    // hidden and empty.
    const std::optional<QString> email = m_account.hasInfo() ? m_account.email() : std::nullopt;
    m_email->setVisible(signedIn && email.has_value());
    m_email->setTextIfChanged(email.value_or(QString()));
    // Refresh and Sign out are disabled while the account works, and the buttons
    // swap as it signs in or out: the keyboard on one that goes would be handed
    // along the chain to the model picker, where an arrow changes the model. It
    // stays with the block instead.
    const bool signedInButtons = signedIn && !m_account.isBusy();
    const bool signInButton = !signedIn && offered;
    // release() runs just for buttons about to go and returns true just for the one holding the
    // focus, so a pass records at most one button.
    for (QPushButton *button : {m_refresh, m_signOut, m_signIn})
        if ((button == m_signIn ? !signInButton : !signedInButtons) && FocusChain::release(button))
            m_owed = button;
    m_signedInButtons->setVisible(signedIn);
    // Disabling the container disables both buttons in it; while the account is busy they stay
    // visible.
    m_signedInButtons->setEnabled(!m_account.isBusy());
    m_signInLine->setVisible(!signedIn && offered);
    m_signInHint->setVisible(!signedIn && offered);
    m_unreachable->setVisible(!signedIn && !offered);
    const std::optional<QString> notice = m_account.notice();
    m_notice->setVisible(notice.has_value());
    m_notice->setTextIfChanged(notice.value_or(QString()));

    // After a click on Refresh the account is busy and no button is usable, so m_owed waits; when
    // the work ends, Refresh gets the focus back. After signing in, the focus goes from the
    // sign-in button to Refresh, and after signing out it goes to the sign-in button if that is
    // offered.
    if (m_owed) {
        QPushButton *next = nullptr;
        if (signedInButtons)
            next = m_owed == m_signIn ? m_refresh : m_owed;
        else if (signInButton)
            next = m_signIn;
        // Only while the keyboard is nowhere else: the user may have gone on.
        if (next && shown && !window()->focusWidget())
            next->setFocus(Qt::OtherFocusReason);
        // The debt ends as soon as a button could take the focus, even if the user had moved on,
        // and also when the block is not shown, so that a later pass cannot pull the keyboard back
        // unexpectedly.
        if (next || !shown)
            m_owed = nullptr;
    }
}
