#include "settings/SettingsGroup.h"

#include "settings/Separated.h"
#include "settings/SettingsLook.h"
#include "settings/ToneLabel.h"

#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The box behind the rows: filled at 0.045, outlined inside its edge at 0.07.
class GroupBox final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        const QColor fill = SettingsLook::textColor(palette(), 0.045);
        // Away from the outline and its rounded corners the box is its fill alone: a
        // row repainted inside it needs no outline traced around the whole box.
        if (insideFill(event->region())) {
            for (const QRect &part : event->region())
                painter.fillRect(part, fill);
            return;
        }
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setBrush(fill);
        painter.setPen(QPen(SettingsLook::textColor(palette(), 0.07), 1));
        painter.drawRoundedRect(box, radius, radius);
    }

private:
    static constexpr int radius = 12;

    bool insideFill(const QRegion &region) const
    {
        // At a fractional scale a logical pixel's edge falls inside a device pixel
        // that the outline shares.
        if (region.isEmpty() || devicePixelRatio() != std::floor(devicePixelRatio()))
            return false;
        // The outline is the outermost pixel all round; each rounded corner stays
        // within the square of its radius.
        const QRect inside = rect().adjusted(1, 1, -1, -1);
        const int corner = radius + 1;
        const QRect corners[] = {
            {0, 0, corner, corner},
            {width() - corner, 0, corner, corner},
            {0, height() - corner, corner, corner},
            {width() - corner, height() - corner, corner, corner},
        };
        for (const QRect &part : region) {
            if (!inside.contains(part))
                return false;
            for (const QRect &square : corners)
                if (square.intersects(part))
                    return false;
        }
        return true;
    }
};

} // namespace

SettingsGroup::SettingsGroup(const QString &title, const std::optional<QString> &footnote, QWidget *parent)
    : QWidget(parent)
    , m_title(new ToneLabel(13, SettingsLook::Tone::Primary, QFont::DemiBold))
    , m_box(new GroupBox)
    , m_rows(new Separated)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_title->setText(title);
    m_title->setAccessibleName(title);
    layout->addWidget(m_title);
    auto *boxLayout = new QVBoxLayout(m_box);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    boxLayout->setSpacing(0);
    boxLayout->addWidget(m_rows);
    layout->addWidget(m_box);
    if (footnote) {
        m_footnote = new ToneLabel(11.5, SettingsLook::Tone::Secondary);
        m_footnote->setText(*footnote);
        m_footnote->setContentsMargins(2, 0, 2, 0);
        layout->addWidget(m_footnote);
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
}

void SettingsGroup::addChild(QWidget *child)
{
    m_rows->add(child);
}

QString SettingsGroup::title() const
{
    return m_title->text();
}

void SettingsGroup::setTitle(const QString &title)
{
    m_title->setTextIfChanged(title);
    m_title->setAccessibleName(title);
}
