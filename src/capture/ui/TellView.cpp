#include "capture/ui/TellView.h"

#include "core/AccentColors.h"
#include "platform/Symbols.h"
#include "platform/TextUnits.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {

QFont sizedFont(QFont font, int pixels, QFont::Weight weight = QFont::Normal)
{
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

// The highlighter on a yellow rounded square.
QPixmap badge(qreal devicePixelRatio)
{
    constexpr int side = 30;
    constexpr int symbol = 15;
    QPixmap pixmap(QSize(side, side) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(markerYellow());
    painter.drawRoundedRect(QRectF(0, 0, side, side), 8, 8);
    painter.drawPixmap(QPoint((side - symbol) / 2, (side - symbol) / 2),
                       Symbols::pixmap(QStringLiteral("highlighter"), QSize(symbol, symbol), devicePixelRatio,
                                       markerInk()));
    return pixmap;
}

} // namespace

TellView::TellView(QWidget *parent)
    : QWidget(parent)
    , m_field(new QLineEdit(this))
    , m_notes(new QLabel(this))
{
    auto *icon = new QLabel(this);
    icon->setPixmap(badge(devicePixelRatioF()));
    icon->setFixedSize(30, 30);

    m_field->setFrame(false);
    m_field->setFont(sizedFont(font(), 16));
    m_field->setPlaceholderText(tr("Ask, or tell Brindlark what you're working on…"));
    m_field->setAccessibleName(tr("Ask, or tell Brindlark what you're working on…"));
    QPalette fieldPalette = m_field->palette();
    fieldPalette.setColor(QPalette::Base, Qt::transparent);
    m_field->setPalette(fieldPalette);
    connect(m_field, &QLineEdit::returnPressed, this, &TellView::submit);

    m_notes->setFont(sizedFont(font(), 12));
    m_notes->setWordWrap(false);
    m_notes->setTextFormat(Qt::PlainText);
    tintNotes();

    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addWidget(m_field, 1, Qt::AlignVCenter);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(padding, padding, padding, padding);
    stack->setSpacing(8);
    stack->addLayout(row);
    stack->addWidget(m_notes);

    setFixedWidth(width);
    setNotes({});
    m_field->setFocus(Qt::OtherFocusReason);
}

QString TellView::notesLine(const QStringList &notes)
{
    if (!notes.isEmpty())
        return tr("Noted so far: ") + notes.join(QStringLiteral(" \u00B7 "));
    return tr("For example: ") + u'"'
        + tr("I'm solving practice problems. Give me the solution in Python with comments.") + u'"'
        + tr(" It is kept until you say otherwise.");
}

QString TellView::cutToLines(const QString &text, const QFont &font, int width, int lines)
{
    QString flat = text;
    flat.replace(u'\n', u' ');
    QTextLayout layout(flat, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList out;
    layout.beginLayout();
    for (int i = 0; i < lines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        const int end = line.textStart() + line.textLength();
        if (i == lines - 1 && end < flat.size()) {
            const QFontMetrics metrics(font);
            out << metrics.elidedText(flat.mid(line.textStart()), Qt::ElideRight, width);
            break;
        }
        out << TextUnits::trimTrailingWhitespace(flat.mid(line.textStart(), line.textLength()));
    }
    layout.endLayout();
    return out.join(u'\n');
}

void TellView::setNotes(const QStringList &notes)
{
    const QString line = notesLine(notes);
    m_notes->setText(cutToLines(line, m_notes->font(), width - 2 * padding, 2));
    m_notes->setToolTip(line);
}

void TellView::tintNotes()
{
    QPalette notesPalette = m_notes->palette();
    QColor secondary = palette().color(QPalette::WindowText);
    secondary.setAlphaF(0.55f);
    notesPalette.setColor(QPalette::WindowText, secondary);
    m_notes->setPalette(notesPalette);
}

void TellView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The notes' fainter text is made from the panel's: made again when the appearance switches.
    if (event->type() == QEvent::PaletteChange)
        tintNotes();
}

void TellView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        Q_EMIT cancelled();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TellView::submit()
{
    const QString text = TextUnits::trimWhitespace(m_field->text());
    if (text.isEmpty())
        Q_EMIT cancelled();
    else
        Q_EMIT submitted(text);
}
