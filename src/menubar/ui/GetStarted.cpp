/*
 * Stacks an introduction, two buttons and a notice on a tinted rounded panel. Clicks are only
 * passed on as the signals useOwnKey and signIn, so the receiver does the actual work. The notice
 * is copied from the account at construction and on each refresh(); nothing here listens to the
 * account, so a changed notice appears only after another refresh().
 */
#include "menubar/ui/GetStarted.h"

#include "app/services/AccountService.h"
#include "core/AccentColors.h"
#include "menubar/ui/MenuLook.h"
#include "menubar/ui/WrappedText.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

// The account is held by reference and must outlive the panel.
GetStarted::GetStarted(AccountService &account, QWidget *parent)
    : QFrame(parent)
    , m_account(account)
    , m_intro(new WrappedText(this))
    , m_ownKey(new QPushButton(QCoreApplication::translate("Brindlark", "Use my own key"), this))
    , m_signIn(new QPushButton(QCoreApplication::translate("Brindlark", "Sign in with your browser"), this))
    , m_notice(new WrappedText(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(9);
    MenuLook::setFont(m_intro, 12, QFont::Medium);
    m_intro->setText(QCoreApplication::translate("Brindlark", "Select text in any app and the answer opens beside it."));
    column->addWidget(m_intro);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    m_ownKey->setObjectName(QStringLiteral("useOwnKey"));
    MenuLook::setFont(m_ownKey, 11.5);
    row->addWidget(m_ownKey);
    // The stretch takes up the spare width and keeps the button at the leading edge.
    row->addStretch(1);
    column->addLayout(row);
    m_signIn->setObjectName(QStringLiteral("signIn"));
    m_signIn->setFlat(true);
    m_signIn->setCursor(Qt::PointingHandCursor);
    QFont link = MenuLook::font(11.5);
    link.setUnderline(true);
    m_signIn->setFont(link);
    // A fixed policy holds the flat button to its text's size, so the empty space beside the link
    // does not react to clicks.
    m_signIn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    column->addWidget(m_signIn, 0, Qt::AlignLeading);
    MenuLook::setFont(m_notice, 11);
    m_notice->setLevel(MenuLook::Level::Secondary);
    column->addWidget(m_notice);
    connect(m_ownKey, &QPushButton::clicked, this, &GetStarted::useOwnKey);
    connect(m_signIn, &QPushButton::clicked, this, &GetStarted::signIn);
    // Comes last because it works on the notice and the sign-in button, which must be set up by
    // then.
    refresh();
}

void GetStarted::refresh()
{
    const std::optional<QString> notice = m_account.notice();
    m_notice->setVisible(notice.has_value());
    m_notice->setText(notice.value_or(QString()));
    // Derived from the palette as it is now, so a changed palette reaches the link at the next
    // refresh.
    MenuLook::setTextLevel(m_signIn, palette(), MenuLook::Level::Secondary);
}

std::optional<QString> GetStarted::shownNotice() const
{
    // isHidden() looks at the notice's own flag, where isVisible() would also be false while the
    // panel itself is not on screen.
    if (m_notice->isHidden())
        return std::nullopt;
    return m_notice->text();
}

void GetStarted::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = markerYellow();
    fill.setAlphaF(0.18f);
    QPainterPath back;
    back.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(back, fill);
}
