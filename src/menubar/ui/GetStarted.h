#pragma once

#include <QFrame>

#include <optional>

class AccountService;
class QPushButton;
class WrappedText;

// The first-run panel: shown while no answer source is set up. It offers the
// user's own key or a browser sign-in to the hosted service, and shows what the
// account last said (a failed sign-in) under the buttons.
class GetStarted : public QFrame
{
    Q_OBJECT

public:
    explicit GetStarted(AccountService &account, QWidget *parent = nullptr);

    // Reads the account's notice again.
    void refresh();
    QPushButton *ownKeyButton() const { return m_ownKey; }
    QPushButton *signInButton() const { return m_signIn; }
    // The notice shown under the buttons; none when hidden.
    std::optional<QString> shownNotice() const;

Q_SIGNALS:
    void useOwnKey();
    void signIn();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AccountService &m_account;
    WrappedText *m_intro;
    QPushButton *m_ownKey;
    QPushButton *m_signIn;
    WrappedText *m_notice;
};
