#pragma once

#include "app/services/AccountService.h"


// The account blocks' check for browser sign-in providers: started while the block
// shows and the user is signed out, started again when the signed-in state changes,
// cancelled when the block goes or hides.
class ProviderCheckKeeper
{
public:
    explicit ProviderCheckKeeper(AccountService &account)
        : m_account(account)
    {
    }
    ~ProviderCheckKeeper() { stop(); }
    ProviderCheckKeeper(const ProviderCheckKeeper &) = delete;
    ProviderCheckKeeper &operator=(const ProviderCheckKeeper &) = delete;

    // Call at every refresh with whether the block shows.
    void update(bool shown)
    {
        if (!shown) {
            stop();
            return;
        }
        const bool signedIn = m_account.isSignedIn();
        if (m_running && m_signedIn == signedIn)
            return;
        stop();
        m_running = true;
        m_signedIn = signedIn;
        // Signed in: nothing to check, but a later sign-out starts a new check.
        if (signedIn)
            return;
        m_check = AccountService::ProviderCheck();
        m_checking = true;
        m_account.checkSignInProviders(m_check);
    }

    void stop()
    {
        if (m_checking)
            m_check.cancel();
        m_checking = false;
        m_running = false;
    }

private:
    AccountService &m_account;
    AccountService::ProviderCheck m_check;
    bool m_checking = false;
    bool m_running = false;
    bool m_signedIn = false;
};
