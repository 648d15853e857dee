#include "settings/ShareArt.h"

#include "platform/Appearance.h"
#include "settings/ArtShapes.h"
#include "settings/SettingsLook.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QSequentialAnimationGroup>
#include <QTextLayout>
#include <QVariantAnimation>

#include <cmath>

using SettingsLook::localized;

namespace {

// A move into a phase: the wait before it, then the eased change.
struct Move
{
    ShareArt::Phase into;
    int delayMs;
    int durationMs;
    QEasingCurve::Type curve;
};

// Into cleared, into marked, back into answered.
constexpr Move moves[] = {
    {ShareArt::Phase::Cleared, 2600, 200, QEasingCurve::InQuad},
    {ShareArt::Phase::Marked, 500, 450, QEasingCurve::OutQuad},
    {ShareArt::Phase::Answered, 350, 250, QEasingCurve::OutQuad},
};

constexpr qreal screenWidth = 140;
constexpr qreal screenHeight = 88;
constexpr qreal captionGap = 6;
constexpr QPointF windowOffset(30, 38);
constexpr qreal shrunk = 0.92;

QFont captionFont()
{
    return SettingsLook::font(11.5, QFont::Medium);
}

// The caption wrapped to the screen's width, at most two lines, the second cut
// with an ellipsis when more would follow.
QStringList captionLines(const QString &text, const QFont &font)
{
    QStringList lines;
    QTextLayout layout(text, font);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(screenWidth);
        if (lines.size() == 1) {
            const QString rest = text.mid(line.textStart());
            lines << QFontMetricsF(font).elidedText(rest, Qt::ElideRight, screenWidth);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

// One screen with its caption. The shared one shows the outline of the window
// instead of the window while windows are left out.
class SharePanel final : public QWidget
{
public:
    SharePanel(const ShareArt &art, const QString &caption, bool shared)
        : m_art(art)
        , m_caption(caption)
        , m_shared(shared)
    {
        setAccessibleName(caption);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        relayCaption();
    }

protected:
    void changeEvent(QEvent *event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange)
            relayCaption();
        QWidget::changeEvent(event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPalette &pal = palette();
        const ShareArt::Frame frame = m_art.frame();

        const QRectF screen(0, 0, screenWidth, screenHeight);
        ArtShapes::fill(painter, screen, 9, ArtShapes::primary(pal, 0.05));
        ArtShapes::strokeInside(painter, screen, 9, ArtShapes::primary(pal, 0.1), 1);
        const QColor grey = ArtShapes::primary(pal, 0.18);
        qreal y = 12;
        int index = 0;
        for (const qreal width : {112.0, 88.0, 100.0, 70.0}) {
            const QColor color = index == 1 ? ArtShapes::blend(grey, ArtShapes::yellow(0.85), frame.highlight) : grey;
            ArtShapes::fill(painter, QRectF(12, y, width, 6), 3, color);
            y += 6 + 7;
            ++index;
        }

        if (frame.windowOpacity > 0) {
            painter.save();
            painter.translate(windowOffset);
            painter.scale(frame.windowScale, frame.windowScale);
            painter.setOpacity(frame.windowOpacity);
            if (m_shared && m_art.windowsLeftOut()) {
                ArtShapes::strokeInside(painter, QRectF(0, 0, 78, 37), 7, ArtShapes::primary(pal, 0.28), 1, true);
            } else {
                const QRectF window(0, 0, 62 + 16, ArtShapes::answerLinesHeight(4) + 16);
                ArtShapes::shadow(painter, window, 7, 0.2, 4, {0, 2});
                ArtShapes::fill(painter, window, 7, pal.color(QPalette::Window));
                ArtShapes::strokeInside(painter, window, 7, ArtShapes::primary(pal, 0.28), 1);
                ArtShapes::answerLines(painter, pal, {8, 8}, {48, 62, 42}, 4);
            }
            painter.restore();
        }

        painter.setFont(captionFont());
        painter.setPen(SettingsLook::toneColor(pal, SettingsLook::Tone::Secondary));
        const QFontMetricsF metrics(captionFont());
        const Qt::Alignment leading =
            layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
        qreal top = screenHeight + captionGap;
        for (const QString &line : std::as_const(m_lines)) {
            painter.drawText(QRectF(0, top, screenWidth, metrics.height()), int(leading | Qt::AlignVCenter), line);
            top += metrics.lineSpacing();
        }
    }

private:
    void relayCaption()
    {
        m_lines = captionLines(m_caption, captionFont());
        const QFontMetricsF metrics(captionFont());
        const qreal captionHeight = m_lines.isEmpty() ? 0 : metrics.lineSpacing() * qreal(m_lines.size() - 1) + metrics.height();
        setFixedSize(int(screenWidth), int(std::ceil(screenHeight + captionGap + captionHeight)));
        update();
    }

    const ShareArt &m_art;
    QString m_caption;
    bool m_shared;
    QStringList m_lines;
};

qreal eased(QEasingCurve::Type curve, qreal progress)
{
    return QEasingCurve(curve).valueForProgress(std::clamp<qreal>(progress, 0, 1));
}

} // namespace

ShareArt::Frame ShareArt::frameAt(qint64 ms)
{
    qint64 t = ms < 0 ? 0 : ms % cycleMs;
    Frame frame;
    for (const Move &move : moves) {
        if (t < move.delayMs)
            return frame;
        t -= move.delayMs;
        const qreal p = eased(move.curve, qreal(t) / move.durationMs);
        frame.phase = move.into;
        switch (move.into) {
        case Phase::Cleared:
            frame.highlight = 1 - p;
            frame.windowOpacity = 1 - p;
            frame.windowScale = 1 - (1 - shrunk) * p;
            break;
        case Phase::Marked:
            frame.highlight = p;
            break;
        case Phase::Answered:
            frame.windowOpacity = p;
            frame.windowScale = shrunk + (1 - shrunk) * p;
            break;
        }
        if (t < move.durationMs)
            return frame;
        t -= move.durationMs;
    }
    return frame;
}

ShareArt::ShareArt(bool windowsLeftOut, QWidget *parent)
    : QWidget(parent)
    , m_loop(new QSequentialAnimationGroup(this))
    , m_leftOut(windowsLeftOut)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    m_panels << new SharePanel(*this, localized("You see"), false)
             << new SharePanel(*this, localized("Example screen share"), true);
    for (QWidget *panel : std::as_const(m_panels))
        layout->addWidget(panel, 0, Qt::AlignTop);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);

    for (const Move &move : moves) {
        m_loop->addPause(move.delayMs);
        auto *change = new QVariantAnimation(m_loop);
        change->setStartValue(0.0);
        change->setEndValue(1.0);
        change->setDuration(move.durationMs);
        change->setEasingCurve(move.curve);
        connect(change, &QVariantAnimation::valueChanged, this, &ShareArt::step);
        m_loop->addAnimation(change);
    }
    m_loop->setLoopCount(-1);
    connect(&Appearance::shared(), &Appearance::reducesMotionChanged, this, [this] { updateRunning(false); });
}

void ShareArt::setWindowsLeftOut(bool leftOut)
{
    if (m_leftOut == leftOut)
        return;
    m_leftOut = leftOut;
    m_panels.last()->update();
}

bool ShareArt::isRunning() const
{
    return m_loop->state() == QAbstractAnimation::Running;
}

void ShareArt::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateRunning(true);
}

void ShareArt::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    updateRunning(false);
}

void ShareArt::updateRunning(bool restart)
{
    const bool wanted = isVisible() && !Appearance::shared().reducesMotion();
    if (!wanted || restart) {
        m_loop->stop();
        applyFrame(Frame());
    }
    if (wanted && !isRunning())
        m_loop->start();
}

void ShareArt::step()
{
    // The moves' curves drive the clock; the picture is read off the one timing
    // function, so a loop that wraps or jumps never shows a stale value.
    applyFrame(frameAt(m_loop->currentLoopTime()));
}

void ShareArt::applyFrame(const Frame &frame)
{
    if (m_frame == frame)
        return;
    m_frame = frame;
    for (QWidget *panel : std::as_const(m_panels))
        panel->update();
}
