#include "app/HostedAccountAdapter.h"

#include "service/BrindlarkAccount.h"

HostedAccountAdapter::HostedAccountAdapter(BrindlarkAccount &account, QObject *parent)
    : AccountService(parent)
    , m_account(account)
{
    connect(&m_account, &BrindlarkAccount::changed, this, &AccountService::changed);
    m_account.onChange = [this] {
        if (onChange)
            onChange();
    };
}

std::optional<QUrl> HostedAccountAdapter::apiBaseURL() const
{
    return m_account.service().apiBaseURL();
}

std::optional<QUrl> HostedAccountAdapter::siteURL() const
{
    return m_account.service().siteURL();
}

bool HostedAccountAdapter::hostedAnswersEnabled() const
{
    return m_account.service().hostedAnswersEnabled();
}

bool HostedAccountAdapter::isSignedIn() const
{
    return m_account.isSignedIn();
}

bool HostedAccountAdapter::hasInfo() const
{
    return m_account.info().has_value();
}

std::optional<QString> HostedAccountAdapter::email() const
{
    return m_account.info() ? m_account.info()->email : std::nullopt;
}

bool HostedAccountAdapter::isBusy() const
{
    return m_account.isBusy();
}

bool HostedAccountAdapter::browserSignInAvailable() const
{
    return m_account.browserSignInAvailable();
}

std::optional<QString> HostedAccountAdapter::notice() const
{
    return m_account.notice();
}

QString HostedAccountAdapter::statusLine() const
{
    return m_account.statusLine();
}

std::optional<QString> HostedAccountAdapter::storedToken() const
{
    return m_account.storedToken();
}

bool HostedAccountAdapter::tokenUnreadable() const
{
    return m_account.tokenUnreadable();
}

void HostedAccountAdapter::refresh()
{
    m_account.refresh();
}

void HostedAccountAdapter::checkSignInProviders(ProviderCheck check)
{
    m_account.checkSignInProviders([check] { return check.isCancelled(); });
}

void HostedAccountAdapter::startBrowserSignIn()
{
    m_account.startBrowserSignIn();
}

void HostedAccountAdapter::completeSignIn(const QString &code, std::function<void(bool)> done)
{
    m_account.completeSignIn(code, std::move(done));
}

void HostedAccountAdapter::signOut()
{
    m_account.signOut();
}

void HostedAccountAdapter::handleSignedOut()
{
    m_account.handleSignedOut();
}
