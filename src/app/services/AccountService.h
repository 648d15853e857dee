#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// The account of Brindlark's hosted answer service, as the controller and the
// windows use it: whether this build offers hosted answers, whether the user is
// signed in, the stored token, what the windows show of the account, and the few
// operations that change it. Main thread only; the asynchronous operations report
// through their callbacks, `changed` and `onChange`.
class AccountService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool signedIn READ isSignedIn NOTIFY changed)

public:
    using QObject::QObject;

    // A started check for browser sign-in providers. The window that started it keeps
    // a copy and cancels it when it goes or the signed-in state changes; a cancelled
    // check's answer changes nothing. Copies share one flag.
    class ProviderCheck
    {
    public:
        void cancel() { *m_cancelled = true; }
        bool isCancelled() const { return *m_cancelled; }

    private:
        std::shared_ptr<bool> m_cancelled = std::make_shared<bool>(false);
    };

    // The hosted service's base address; none when this build has none.
    virtual std::optional<QUrl> apiBaseURL() const = 0;
    // The service's web site (support pages); none when this build has none.
    virtual std::optional<QUrl> siteURL() const = 0;
    // A base address exists and the build switches hosted answers on.
    virtual bool hostedAnswersEnabled() const = 0;
    // A token is stored.
    virtual bool isSignedIn() const = 0;
    // The account's details came back from the service.
    virtual bool hasInfo() const = 0;
    // The account's e-mail address, when the details carry one.
    virtual std::optional<QString> email() const = 0;
    // A sign-in code is being exchanged (and the account read that follows it).
    virtual bool isBusy() const = 0;
    // The service's last answer named a browser sign-in provider.
    virtual bool browserSignInAvailable() const = 0;
    // The last sentence for the user about the account; none when there is nothing to say.
    virtual std::optional<QString> notice() const = 0;
    // One line on the account's state for the Settings window ("Signed in", …).
    virtual QString statusLine() const = 0;
    // The token for the current base address; none when there is none.
    virtual std::optional<QString> storedToken() const = 0;
    // The keyring could not be asked for the token (locked or unavailable): not
    // signed in, but not signed out either.
    virtual bool tokenUnreadable() const { return false; }

    // Reads the account's details; a refused token signs out locally. Calls onChange.
    virtual void refresh() = 0;
    // Asks the service which browser sign-in providers it offers; a cancelled check
    // changes nothing when its answer arrives.
    virtual void checkSignInProviders(ProviderCheck check) = 0;
    // Opens the service's sign-in page in the user's browser.
    virtual void startBrowserSignIn() = 0;
    // Exchanges a browser sign-in's code for a token; `done` gets whether it did.
    virtual void completeSignIn(const QString &code, std::function<void(bool exchanged)> done) = 0;
    // Signs out at the service and here.
    virtual void signOut() = 0;
    // The service refused the token: sign out here and tell the user. Calls onChange.
    virtual void handleSignedOut() = 0;

    // After every change of the account.
    std::function<void()> onChange;

Q_SIGNALS:
    // Published state changed (the windows redraw).
    void changed();
};
