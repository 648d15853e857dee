#include "balloon/ui/MarkdownView.h"

#include "balloon/TextScale.h"
#include "balloon/ui/MarkdownBlocks.h"
#include "engines/CalloutLabels.h"
#include "platform/Appearance.h"
#include "platform/Log.h"

#include <QDesktopServices>
#include <QEvent>

namespace {

constexpr int kBlockSpacing = 13;

const Logger &viewLogger()
{
    static const Logger logger(QStringLiteral("markdown-view"));
    return logger;
}

} // namespace

MarkdownView::MarkdownView(QWidget *parent)
    : QWidget(parent)
{
    // Only its blocks draw, and a streamed answer grows at its bottom: growing
    // repaints the block that changed and what is new, not the whole answer.
    setAttribute(Qt::WA_StaticContents);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    m_context.dark = Appearance::shared().isDark();
    m_context.scale = TextScale::of(this);
    m_context.openLink = [this](const QUrl &url) {
        if (!opensLink(url)) {
            viewLogger().info(QStringLiteral("link not opened: scheme %1"), {Logger::pub(url.scheme())});
            Q_EMIT linkRefused(url);
            return;
        }
        QDesktopServices::openUrl(url);
    };
    m_blocks = new MarkdownBlocks(kBlockSpacing, m_context, 1.0, this);
    connect(&Appearance::shared(), &Appearance::darkChanged, this, &MarkdownView::followAppearance);
}

MarkdownView::~MarkdownView() = default;

bool MarkdownView::opensLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"));
}

const QList<MDBlock> &MarkdownView::blocks() const
{
    return m_blocks->blocks();
}

void MarkdownView::setText(const QString &text)
{
    const qreal scale = TextScale::of(this);
    // Redraws of an unchanged answer cost nothing.
    if (text == m_text && scale == m_context.scale && !m_blocks->blocks().isEmpty())
        return;
    m_text = text;
    if (scale != m_context.scale) {
        m_context.scale = scale;
        restyleAll();
    }
    const Qt::LayoutDirection direction = isMostlyRightToLeft(text) ? Qt::RightToLeft : Qt::LeftToRight;
    if (direction != layoutDirection())
        setLayoutDirection(direction);
    // Only the blocks from the last one that may have grown on are parsed and compared again.
    const qsizetype changedFrom = m_parse.update(text);
    m_blocks->setBlocks(m_parse.blocks(), changedFrom);
    updateGeometry();
}

void MarkdownView::setTextScale(qreal scale)
{
    TextScale::set(this, scale);
    if (scale == m_context.scale)
        return;
    m_context.scale = scale;
    restyleAll();
}

void MarkdownView::setClipboard(OwnClipboard *clipboard)
{
    m_context.clipboard = clipboard;
    restyleAll();
}

void MarkdownView::setTimerSource(TimerSource *timers)
{
    m_context.timers = timers;
}

void MarkdownView::followAppearance(bool dark)
{
    if (dark == m_context.dark)
        return;
    m_context.dark = dark;
    restyleAll();
}

void MarkdownView::restyleAll()
{
    m_blocks->restyle();
    updateGeometry();
    update();
}

int MarkdownView::heightForWidth(int width) const
{
    return m_blocks->heightForWidth(width);
}

QSize MarkdownView::sizeHint() const
{
    // Text wraps to whatever width it is given; the hint only says how tall it is
    // at the width it has (the width of a balloon before it has one).
    const int w = width() > 0 ? width() : 440;
    return {w, heightForWidth(w)};
}

QSize MarkdownView::minimumSizeHint() const
{
    return {0, 0};
}

void MarkdownView::layoutBlocks()
{
    m_blocks->setGeometry(0, 0, width(), m_blocks->heightForWidth(width()));
}

bool MarkdownView::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest) {
        layoutBlocks();
        updateGeometry();
        return true;
    }
    return QWidget::event(event);
}

void MarkdownView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutBlocks();
}
