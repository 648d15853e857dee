#include "settings/Separated.h"

#include "settings/SettingsLook.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

Separated::Separated(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void Separated::add(QWidget *child)
{
    insert(m_children.size(), child);
}

void Separated::insert(qsizetype index, QWidget *child)
{
    if (index < 0 || index > m_children.size())
        index = m_children.size();
    auto *cell = new QWidget(this);
    auto *cellLayout = new QVBoxLayout(cell);
    cellLayout->setContentsMargins(14, 11, 14, 11);
    cellLayout->setSpacing(0);
    cellLayout->addWidget(child);
    cell->setVisible(!child->isHidden());
    child->installEventFilter(this);
    m_children.insert(index, child);
    m_cells.insert(index, cell);
    static_cast<QVBoxLayout *>(layout())->insertWidget(int(index), cell);
}

void Separated::remove(QWidget *child)
{
    const qsizetype index = m_children.indexOf(child);
    if (index < 0)
        return;
    child->removeEventFilter(this);
    QWidget *cell = m_cells.takeAt(index);
    m_children.removeAt(index);
    layout()->removeWidget(cell);
    cell->hide();
    // The child may be the sender of what led here (its own button).
    cell->deleteLater();
    update();
}

bool Separated::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) {
        const qsizetype index = m_children.indexOf(static_cast<QWidget *>(watched));
        if (index >= 0) {
            m_cells[index]->setVisible(!m_children[index]->isHidden());
            update();
        }
    }
    return QWidget::eventFilter(watched, event);
}

QList<int> Separated::dividerPositions() const
{
    QList<int> shown;
    for (qsizetype i = 0; i < m_cells.size(); ++i)
        if (!m_children[i]->isHidden())
            shown.append(int(i));
    QList<int> positions;
    for (qsizetype i = 0; i + 1 < shown.size(); ++i)
        positions.append(m_cells[shown[i]]->geometry().bottom() + 1);
    return positions;
}

std::pair<int, int> Separated::dividerSpan() const
{
    if (layoutDirection() == Qt::RightToLeft)
        return {width() - 14, 0};
    return {14, width()};
}

void Separated::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QPen(SettingsLook::textColor(palette(), 0.1), 1));
    const auto [from, to] = dividerSpan();
    for (int y : dividerPositions())
        painter.drawLine(QPointF(from, y - 0.5), QPointF(to, y - 0.5));
}
