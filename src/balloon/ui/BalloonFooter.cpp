/*
 * Builds the balloon's bottom area once and afterwards only switches which of its rows are
 * visible. showCard() picks the row from the card, while the follow-up field looks after itself:
 * each edit updates the send button, and Return and the button both end in send(). What the user
 * does leaves through the std::function members, which may be unset, and a press in the field
 * leaves as the keyboardWanted signal.
 */
#include "balloon/ui/BalloonFooter.h"

#include "balloon/ui/BalloonStyle.h"
#include "balloon/ui/FilledBox.h"
#include "balloon/ui/PillButton.h"
#include "balloon/ui/PillRow.h"
#include "balloon/ui/SendButton.h"
#include "balloon/ui/Spinner.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace BalloonViewModel;

BalloonFooter::BalloonFooter(QWidget *parent)
    : QWidget(parent)
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);

    auto *divider = new FilledBox(Palette::hairline(), 0, 1.0, this);
    divider->setFixedHeight(1);
    stack->addWidget(divider);

    m_stopRow = new QWidget(this);
    auto *stopLayout = new QHBoxLayout(m_stopRow);
    stopLayout->setContentsMargins(12, 0, 12, 0);
    stopLayout->addWidget(new Spinner(m_stopRow));
    auto *answering = BalloonStyle::label(BalloonStyle::systemFont(11.5), m_stopRow);
    answering->setText(tr("Answering…"));
    BalloonStyle::tint(answering, Palette::muted());
    stopLayout->addWidget(answering);
    stopLayout->addStretch(1);
    m_stop = new PillButton(m_stopRow);
    m_stop->set(tr("Stop"), QStringLiteral("stop.fill"), false);
    // onStop is looked up at the click, not here, so the owner can set or replace it after
    // construction. The same holds for onPill and onFollowUp.
    connect(m_stop, &QAbstractButton::clicked, this, [this] {
        if (onStop)
            onStop();
    });
    stopLayout->addWidget(m_stop);
    // Both this row and the pills start hidden, until showCard() has a card to choose by.
    m_stopRow->hide();
    stack->addWidget(m_stopRow);

    m_pills = new PillRow(this);
    m_pills->onPill = [this](Pill pill) {
        if (onPill)
            onPill(pill);
    };
    m_pills->hide();
    stack->addWidget(m_pills);

    auto *followRow = new QHBoxLayout;
    followRow->setContentsMargins(12, 0, 12, 10);
    followRow->setSpacing(6);
    m_fieldBox = new FilledBox(Palette::raised(), 9, 1.0, this);
    auto *fieldLayout = new QHBoxLayout(m_fieldBox);
    fieldLayout->setContentsMargins(10, 6, 10, 6);
    m_field = new QLineEdit(m_fieldBox);
    m_field->setFrame(false);
    m_field->setFont(BalloonStyle::systemFont(12.5));
    m_field->setPlaceholderText(tr("Ask a follow-up…"));
    m_field->setAccessibleName(tr("Ask a follow-up…"));
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette fieldPalette = m_field->palette();
    // The line edit paints no background of its own, so the box around it shows through.
    fieldPalette.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(fieldPalette);
    BalloonStyle::tint(m_field, Palette::ink());
    // The field's presses and focus changes are needed here without subclassing QLineEdit;
    // eventFilter() receives them.
    m_field->installEventFilter(this);
    connect(m_field, &QLineEdit::textChanged, this, &BalloonFooter::updateSend);
    // Return does not pass through the send button, so its disabled state stops nothing here:
    // send() has to check the text itself.
    connect(m_field, &QLineEdit::returnPressed, this, &BalloonFooter::send);
    fieldLayout->addWidget(m_field);
    followRow->addWidget(m_fieldBox, 1);
    m_send = new SendButton(this);
    connect(m_send, &QAbstractButton::clicked, this, &BalloonFooter::send);
    followRow->addWidget(m_send);
    stack->addLayout(followRow);
    // An empty new field has emitted no textChanged yet, so the button's first state is set by
    // hand.
    updateSend();
}

void BalloonFooter::showCard(const Card &card, bool openAIKind, bool copied)
{
    m_row = BalloonViewModel::actionRow(card);
    // The pills first: a row shown before its buttons exist shows for a frame without them.
    if (m_row == ActionRow::Pills)
        m_pills->setPills(pills(openAIKind), copied);
    // At most one of the two rows shows. For any other value of m_row both are hidden and the
    // field follows the divider directly.
    m_stopRow->setVisible(m_row == ActionRow::Stop);
    m_pills->setVisible(m_row == ActionRow::Pills);
}

void BalloonFooter::updateSend()
{
    m_send->setEnabled(sendEnabled(m_field->text()));
    m_send->update();
}

void BalloonFooter::send()
{
    const std::optional<QString> question = followUpToSend(m_field->text());
    if (!question)
        return;
    // The question is already held in its own string, so the field can be emptied first. Clearing
    // emits textChanged, which updates the send button, and a callback that looks at the field or
    // calls send() again does not find the old question there.
    m_field->clear();
    if (onFollowUp)
        onFollowUp(*question);
}

bool BalloonFooter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::MouseButtonPress)
        Q_EMIT keyboardWanted();
    // A frameless field shows its focus only by a blinking cursor: its backing shows a steady ring.
    if (watched == m_field && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        m_fieldBox->setFocusRing(event->type() == QEvent::FocusIn);
    // The events are only observed: the base class returns false, so the field still places its
    // cursor and takes the focus as usual.
    return QWidget::eventFilter(watched, event);
}
