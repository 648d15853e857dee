#pragma once

#include "settings/ProviderCheckKeeper.h"

#include <QWidget>

class AccountService;
class QLabel;
class QPushButton;
class SettingsGroup;
class ToneLabel;

// The "Brindlark account" group of the Answers page while another answer source is
// chosen: the e-mail and Sign out when signed in, the browser sign-in when signed out,
// the account's notice last. Signed out with no browser sign-in offered, it shows
// nothing while its provider check keeps running.
class OptionalAccountSettings : public QWidget
{
    Q_OBJECT

public:
    explicit OptionalAccountSettings(AccountService &account, QWidget *parent = nullptr);

    // `shown`: the page shows the block (another source chosen, a service address exists).
    void refresh(bool shown);

    SettingsGroup *group() const { return m_group; }
    QPushButton *signOutButton() const { return m_signOut; }
    QPushButton *signInButton() const { return m_signIn; }

private:
    AccountService &m_account;
    ProviderCheckKeeper m_check;
    SettingsGroup *m_group;
    ToneLabel *m_email;
    QWidget *m_signOutRow;
    QPushButton *m_signOut;
    QWidget *m_signInRow;
    QPushButton *m_signIn;
    ToneLabel *m_notice;
};
