#include "settings/OptionalAccountSettings.h"

#include "app/services/AccountService.h"
#include "settings/FocusChain.h"
#include "settings/SettingsGroup.h"
#include "settings/SettingsLook.h"
#include "settings/ToneLabel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using SettingsLook::localized;
using SettingsLook::Tone;

namespace {

// A row holding one button at its leading side.
QWidget *buttonRow(QPushButton *button)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    button->setFont(SettingsLook::font(13));
    layout->addWidget(button);
    layout->addStretch(1);
    return row;
}

} // namespace

OptionalAccountSettings::OptionalAccountSettings(AccountService &account, QWidget *parent)
    : QWidget(parent)
    , m_account(account)
    , m_check(account)
    , m_group(new SettingsGroup(localized("Brindlark account")))
    , m_email(new ToneLabel(13))
    , m_signOut(new QPushButton(localized("Sign out")))
    , m_signIn(new QPushButton(localized("Sign in with your browser")))
    , m_notice(new ToneLabel(11.5, Tone::Secondary))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_group);
    m_email->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_signOutRow = buttonRow(m_signOut);
    m_signInRow = buttonRow(m_signIn);
    m_group->add(m_email);
    m_group->add(m_signOutRow);
    m_group->add(m_signInRow);
    m_group->add(m_notice);
    connect(m_signOut, &QPushButton::clicked, this, [this] { m_account.signOut(); });
    connect(m_signIn, &QPushButton::clicked, this, [this] { m_account.startBrowserSignIn(); });
}

void OptionalAccountSettings::refresh(bool shown)
{
    m_check.update(shown);
    const bool signedIn = m_account.isSignedIn();
    const bool offered = m_account.browserSignInAvailable();
    // Sign out and sign in swap as the account signs out or in: the keyboard on the
    // one that goes moves to the other, not along the chain to the model picker.
    QPushButton *next = nullptr;
    if (signedIn && FocusChain::release(m_signIn))
        next = m_signOut;
    else if (!signedIn && FocusChain::release(m_signOut))
        next = m_signIn;
    setVisible(shown && (signedIn || offered));
    const std::optional<QString> email = m_account.hasInfo() ? m_account.email() : std::nullopt;
    m_email->setVisible(signedIn && email.has_value());
    m_email->setTextIfChanged(email.value_or(QString()));
    m_signOutRow->setVisible(signedIn);
    m_signInRow->setVisible(!signedIn);
    const std::optional<QString> notice = m_account.notice();
    m_notice->setVisible(notice.has_value());
    m_notice->setTextIfChanged(notice.value_or(QString()));
    if (next && next->isVisibleTo(window()))
        next->setFocus(Qt::OtherFocusReason);
}
