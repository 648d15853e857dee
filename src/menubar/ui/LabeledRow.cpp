/*
 * Arranges a wrapping label and a caller-supplied control side by side, with an optional hint
 * beneath them.
 */
#include "menubar/ui/LabeledRow.h"

#include "menubar/ui/MenuLook.h"
#include "menubar/ui/WrappedText.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

// The content must not be null: it is reparented here, so the row then owns and deletes it.
LabeledRow::LabeledRow(const QString &label, const std::optional<QString> &hint, QWidget *content, QWidget *parent)
    : QWidget(parent)
    , m_label(new WrappedText(this))
    , m_content(content)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    MenuLook::setFont(m_label, 12);
    m_label->setText(label);
    // Stretch 1 against the control's 0 gives spare width to the label.
    row->addWidget(m_label, 1, Qt::AlignVCenter);
    row->addSpacing(8);
    content->setParent(this);
    row->addWidget(content, 0, Qt::AlignVCenter);
    column->addLayout(row);
    // An empty but present hint still adds its text widget and the spacing above it.
    if (hint) {
        auto *hintText = new WrappedText(this);
        MenuLook::setFont(hintText, 10.5);
        hintText->setLevel(MenuLook::Level::Secondary);
        hintText->setText(*hint);
        column->addWidget(hintText);
    }
}

QString LabeledRow::label() const
{
    return m_label->text();
}
