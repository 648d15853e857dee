#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// The account of Brindlark's hosted answer service, as the controller uses it:
// whether this build offers hosted answers, whether the user is signed in, the
// stored token, and the few operations that change the account. Main thread only;
// the asynchronous operations report through their callbacks and `onChange`.
class AccountService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool signedIn READ isSignedIn NOTIFY changed)

public:
    using QObject::QObject;

    // The hosted service's base address; none when this build has none.
    virtual std::optional<QUrl> apiBaseURL() const = 0;
    // A base address exists and the build switches hosted answers on.
    virtual bool hostedAnswersEnabled() const = 0;
    // A token is stored.
    virtual bool isSignedIn() const = 0;
    // The account's details came back from the service.
    virtual bool hasInfo() const = 0;
    // The token for the current base address; none when there is none.
    virtual std::optional<QString> storedToken() const = 0;

    // Reads the account's details; a refused token signs out locally. Calls onChange.
    virtual void refresh() = 0;
    // Exchanges a browser sign-in's code for a token; `done` gets whether it did.
    virtual void completeSignIn(const QString &code, std::function<void(bool exchanged)> done) = 0;
    // The service refused the token: sign out here and tell the user. Calls onChange.
    virtual void handleSignedOut() = 0;

    // After every change of the account.
    std::function<void()> onChange;

Q_SIGNALS:
    // Published state changed (the windows redraw).
    void changed();
};
