#include "settings/Row.h"

#include "settings/SymbolTile.h"
#include "settings/ToneLabel.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

Row::Row(const QString &label, const QString &symbol, QWidget *parent)
    : QWidget(parent)
    , m_layout(new QHBoxLayout(this))
    , m_label(new ToneLabel(13))
    , m_hint(new ToneLabel(11.5, SettingsLook::Tone::Secondary))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(12);
    if (!symbol.isEmpty()) {
        m_tile = new SymbolTile(symbol, this);
        m_layout->addWidget(m_tile, 0, Qt::AlignVCenter);
    }
    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(3);
    m_label->setText(label);
    m_hint->hide();
    texts->addWidget(m_label);
    texts->addWidget(m_hint);
    m_layout->addLayout(texts, 1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

QString Row::label() const
{
    return m_label->text();
}

void Row::setHint(const std::optional<QString> &hint, SettingsLook::Tone tone)
{
    m_hint->setTone(tone);
    if (hint) {
        m_hint->setTextIfChanged(*hint);
        m_hint->show();
    } else {
        m_hint->hide();
    }
}

std::optional<QString> Row::hint() const
{
    if (m_hint->isHidden())
        return std::nullopt;
    return m_hint->text();
}

void Row::setControl(QWidget *control)
{
    if (m_control == control)
        return;
    if (m_control)
        delete m_control.data();
    m_control = control;
    if (!control)
        return;
    // A plain container (several controls in one) is no control of its own: the
    // controls inside it carry their names.
    const bool container = control->metaObject() == &QWidget::staticMetaObject;
    auto *button = qobject_cast<QAbstractButton *>(control);
    if (button && !button->text().isEmpty())
        button->setAccessibleDescription(label());
    else if (!container && control->accessibleName().isEmpty())
        control->setAccessibleName(label());
    m_layout->addWidget(control, 0, Qt::AlignVCenter);
}
