#pragma once

#include "settings/ProviderCheckKeeper.h"

#include <QWidget>

class AccountService;
class QPushButton;
class QWidget;
class ToneLabel;

// The hosted service's account under the answer-source picker while hosted answers
// are chosen: signed in (status, e-mail, Refresh and Sign out), signed out with a
// browser sign-in offered (the sign-in button and a hint), or signed out with the
// sign-in page out of reach; the account's notice last, in orange.
class HostedAccountBlock : public QWidget
{
    Q_OBJECT

public:
    explicit HostedAccountBlock(AccountService &account, QWidget *parent = nullptr);

    // Shows the account's current state; `shown` says whether the page shows the block.
    void refresh(bool shown);

    QPushButton *refreshButton() const { return m_refresh; }
    QPushButton *signOutButton() const { return m_signOut; }
    QPushButton *signInButton() const { return m_signIn; }

private:
    AccountService &m_account;
    ProviderCheckKeeper m_check;
    ToneLabel *m_status;
    ToneLabel *m_email;
    QWidget *m_signedInButtons;
    QPushButton *m_refresh;
    QPushButton *m_signOut;
    QWidget *m_signInLine;
    QPushButton *m_signIn;
    ToneLabel *m_signInHint;
    ToneLabel *m_unreachable;
    ToneLabel *m_notice;
    // The button that had the keyboard when the account's work disabled or hid it:
    // the focus comes back to the block once one of its buttons can take it.
    QPushButton *m_owed = nullptr;
};
