#include "settings/ToneLabel.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLine>

#include <cmath>
#include <utility>

ToneLabel::ToneLabel(qreal points, SettingsLook::Tone tone, QFont::Weight weight, QWidget *parent)
    : QLabel(parent)
    , m_tone(tone)
{
    setFont(SettingsLook::font(points, weight));
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    applyTone();
}

void ToneLabel::setTone(SettingsLook::Tone tone)
{
    if (tone == m_tone)
        return;
    m_tone = tone;
    applyTone();
}

void ToneLabel::setTextIfChanged(const QString &value)
{
    if (text() != value)
        setText(value);
}

QSize ToneLabel::fit(int width) const
{
    const Look look{contentsMargins(), indent(), margin(), alignment(), wordWrap(), textFormat(), sizePolicy(),
                    maximumWidth()};
    if (m_fitLook != look) {
        m_fitLook = look;
        m_fits.clear();
    }
    const QString shown = text();
    for (const Fit &known : std::as_const(m_fits))
        if (known.width == width && known.text == shown)
            return known.size;
    QSize size;
    if (width == preferredFit)
        size = QLabel::sizeHint();
    else if (width == minimumFit)
        size = QLabel::minimumSizeHint();
    else
        size = QSize(width, QLabel::heightForWidth(width));
    // A few texts at a few widths each; the oldest answer goes first.
    constexpr qsizetype kept = 16;
    if (m_fits.size() == kept)
        m_fits.removeFirst();
    m_fits.append({shown, width, size});
    return size;
}

int ToneLabel::heightForWidth(int width) const
{
    // No width means the label picks one; rare, and kept apart from the hints.
    if (width < 0)
        return QLabel::heightForWidth(width);
    return fit(width).height();
}

QSize ToneLabel::sizeHint() const
{
    return fit(preferredFit);
}

QSize ToneLabel::minimumSizeHint() const
{
    return fit(minimumFit);
}

void ToneLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    // A new font or style lays the text out differently.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_fits.clear();
        m_drawn.clear();
    }
    if (event->type() == QEvent::PaletteChange && !m_applying)
        applyTone();
}

void ToneLabel::applyTone()
{
    // The text colour comes from the inherited palette; only the label's own
    // foreground is set, so a later palette change still reaches it.
    m_applying = true;
    QPalette own = palette();
    const QColor color = SettingsLook::toneColor(own, m_tone);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        own.setColor(group, QPalette::WindowText, color);
    QColor disabled = color;
    disabled.setAlphaF(color.alphaF() * 0.5f);
    own.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    setPalette(own);
    m_applying = false;
}

bool ToneLabel::paintsOwnText() const
{
    const QString shown = text();
    if (shown.isEmpty() || textFormat() != Qt::PlainText || !wordWrap() || !isEnabled() || frameWidth() != 0
        || indent() > 0 || buddy() || shown.isRightToLeft())
        return false;
    if (textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard))
        return false;
    if (QStyle::visualAlignment(Qt::LeftToRight, alignment()) & (Qt::AlignRight | Qt::AlignJustify))
        return false;
    const QFont &own = font();
    if (own.underline() || own.overline() || own.strikeOut())
        return false;
    // The style known to draw a label's text with the painter alone, in its foreground
    // role (a style sheet or another style may change either).
    if (QByteArrayView(style()->metaObject()->className()) != "QFusionStyle")
        return false;
    // Characters the painter would first replace or treat specially.
    for (const QChar c : shown)
        if (c == u'\r' || c == u'\t' || c == QChar(0x9c))
            return false;
    return true;
}

void ToneLabel::paintEvent(QPaintEvent *event)
{
    if (!paintsOwnText()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const int align = int(QStyle::visualAlignment(Qt::LeftToRight, alignment()));
    const QString shown = text();
    const QFont drawnFont = painter.font();
    // Fonts compare equal across resolutions; their glyphs do not measure the same.
    const QPair<int, qreal> dpi(painter.device()->logicalDpiY(), painter.device()->devicePixelRatio());

    qsizetype found = -1;
    for (qsizetype i = 0; i < m_drawn.size(); ++i) {
        const Drawn &known = m_drawn.at(i);
        if (known.size == area.size() && known.alignment == align && known.dpi == dpi && known.text == shown
            && known.font == drawnFont) {
            found = i;
            break;
        }
    }
    if (found < 0) {
        // Lines as the painter breaks a wrapped text in a rectangle: each on a whole
        // pixel below the last, leading between them, none after the one that
        // reaches the bottom; the block placed by the vertical alignment.
        QString laid = shown;
        laid.replace(u'\n', QChar::LineSeparator);
        auto layout = std::make_shared<QTextLayout>(laid, drawnFont);
        QTextOption option;
        option.setTextDirection(Qt::LeftToRight);
        option.setAlignment(Qt::AlignLeft);
        layout->setTextOption(option);
        layout->setCacheEnabled(true);
        const QRectF bounds(area);
        const qreal leading = QFontMetricsF(drawnFont).leading();
        qreal height = -leading;
        qreal width = 0;
        layout->beginLayout();
        for (;;) {
            QTextLine line = layout->createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(std::max<qreal>(0, bounds.width()));
            height = std::ceil(height + leading);
            line.setPosition(QPointF(0, height));
            height += line.ascent() + line.descent();
            width = std::max(width, line.naturalTextWidth());
            if (height >= bounds.height())
                break;
        }
        layout->endLayout();
        qreal top = 0;
        if (align & Qt::AlignBottom)
            top = bounds.height() - height;
        else if (align & Qt::AlignVCenter)
            top = (bounds.height() - height) / 2;
        const qreal left = (align & Qt::AlignHCenter) ? (bounds.width() - width) / 2 : 0;
        const bool clipped = !bounds.contains(QRectF(bounds.x() + left, bounds.y() + top, width, height));
        if (m_drawn.size() == 2)
            m_drawn.removeLast();
        m_drawn.prepend({shown, drawnFont, dpi, area.size(), align, layout, QPointF(0, top), clipped});
        found = 0;
    }
    const Drawn &drawn = m_drawn.at(found);
    painter.setPen(QPen(palette().brush(foregroundRole()), painter.pen().widthF()));
    if (drawn.clipped)
        painter.setClipRect(area, Qt::IntersectClip);
    const QTextLayout &layout = *drawn.layout;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        const qreal left = (align & Qt::AlignHCenter) ? (area.width() - line.horizontalAdvance()) / 2 : 0;
        line.draw(&painter, QPointF(area.x() + left, area.y() + drawn.offset.y()));
    }
}
