/*
 * Keeps text in a QTextDocument, draws it, and adds selection, links, copying and a name for
 * screen readers. setContent() and setColoredText() store the text and fill() rebuilds the
 * document from it; coloured text that has only grown goes through fillColored() and applyColors()
 * instead. Layout is lazy: painting, measuring and hit testing call layOutFor() first, which
 * compares the width with m_laidOutWidth, so a rebuild has to reset that field. The selection is
 * two document positions, m_anchor and m_position, from which cursors are made when needed.
 */
#include "balloon/ui/RichTextView.h"

#include "platform/OwnClipboard.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <cmath>

namespace {

// Its name is its text, asked for when read rather than set with every change.
class RichTextAccessible final : public QAccessibleWidget
{
public:
    explicit RichTextAccessible(RichTextView *view) : QAccessibleWidget(view) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return static_cast<const RichTextView *>(widget())->spokenName();
        return QAccessibleWidget::text(t);
    }
};

// A null result lets Qt go on asking, with other factories and with the names of the base classes.
QAccessibleInterface *richTextAccessible(const QString &className, QObject *object)
{
    if (className != QLatin1String("RichTextView"))
        return nullptr;
    auto *view = qobject_cast<RichTextView *>(object);
    return view ? new RichTextAccessible(view) : nullptr;
}

} // namespace

RichTextView::RichTextView(const BlockContext &context, qreal opacity, QWidget *parent)
    : BlockWidget(context, opacity, parent)
{
    // Factories are registered for the whole process, so the static lets only the first view add
    // this one.
    static const bool installed = [] {
        QAccessible::installFactory(richTextAccessible);
        return true;
    }();
    Q_UNUSED(installed);
    // The text is replaced and appended by the program, and an undo stack would keep a record of
    // every such edit.
    m_document.setUndoRedoEnabled(false);
    // With no margin of its own the document starts exactly at textOrigin(), which hit testing and
    // painting both rely on.
    m_document.setDocumentMargin(0);
    // Moves must arrive with no button held, or mouseMoveEvent() could not show the hand over a
    // link.
    setMouseTracking(true);
    connect(this, &RichTextView::linkActivated, this, [this](const QString &href) {
        // Without an openLink handler a click still emits linkActivated() and does nothing more
        // here. The plain name context would mean the constructor's parameter, hence this->.
        if (this->context().openLink)
            this->context().openLink(QUrl(href));
    });
}

// Rebuilds even when the text is the same, so the selection is lost on each call. Clearing
// m_colored before fill() makes it take the branch that inserts the styled ranges.
void RichTextView::setContent(const StyledText &text, const Options &options)
{
    m_text = text;
    m_options = options;
    m_colored = false;
    m_colors.clear();
    m_anchor = m_position = 0;
    setFocusPolicy(options.selectable ? Qt::ClickFocus : Qt::NoFocus);
    setCursor(options.selectable ? Qt::IBeamCursor : Qt::ArrowCursor);
    setSpokenName(text.text);
    fill();
}

void RichTextView::setColoredText(const QString &text, const QTextCharFormat &format,
                                  const QList<HighlightedCode::Run> &colors, const Options &options)
{
    // Has to be worked out before the members below are overwritten, since it compares them with
    // the new values. Text equal to the old also counts as grown: nothing is appended and only the
    // colours are looked at. In this case the selection survives, as the old positions still point
    // at the same characters.
    const bool grows = m_colored && options == m_options && format == m_baseFormat && !m_text.text.isEmpty()
        && text.startsWith(m_text.text);
    const QString previous = std::exchange(m_text.text, text);
    m_text.formats.clear();
    m_options = options;
    m_baseFormat = format;
    setFocusPolicy(options.selectable ? Qt::ClickFocus : Qt::NoFocus);
    setCursor(options.selectable ? Qt::IBeamCursor : Qt::ArrowCursor);
    setSpokenName(text);
    if (!grows) {
        m_colored = true;
        m_colors = colors;
        m_anchor = m_position = 0;
        fill();
        return;
    }
    // Only the colours from the first one that changed are laid over again.
    qsizetype same = 0;
    while (same < m_colors.size() && same < colors.size() && m_colors[same] == colors[same])
        ++same;
    // Takes the start of the first old run that differs, else of the first added run, else the end
    // of the text. With old runs 0-3 and 4-6 and new runs 0-3 and 4-9, one run is the same and the
    // start is 4.
    const int firstChanged = same < m_colors.size() ? m_colors[same].start
                                                    : (same < colors.size() ? colors[same].start : int(text.size()));
    m_colors = colors;
    // The new text goes in first, because colours are set on the blocks that exist at that moment.
    fillColored(previous);
    // The cap brings in the block where the added text begins even if no colour changed: growing
    // from 10 to 15 characters with equal runs gives 15 above, and 10 here.
    applyColors(qMin(firstChanged, int(previous.size())));
    // The document keeps its text width through an insertion, so m_laidOutWidth still holds; only
    // the cached natural width is out of date.
    m_naturalWidth = -1;
    contentChanged();
    update();
}

QString RichTextView::spokenName() const
{
    // The flag is mutable so that this const read can switch on the announcements in
    // setSpokenName().
    m_nameRead = true;
    return m_spokenName;
}

void RichTextView::setSpokenName(const QString &text)
{
    // Once a growing text is past 2000 characters its name stays the same, and the comparison
    // below ends the updates.
    const QString name = text.left(2000);
    if (name == m_spokenName)
        return;
    m_spokenName = name;
    // Announced only once a reader holds the old name: a streamed answer changes its
    // last paragraph with every piece, and a change per piece floods a screen reader
    // that never looked (Orca 43 drops the answer's notice in a flood).
    if (m_nameRead) {
        QAccessibleEvent event(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

// Text, colours and selection stay: fill() puts the same characters back, so the positions remain
// valid.
void RichTextView::setOptions(const Options &options)
{
    if (options == m_options)
        return;
    m_options = options;
    setFocusPolicy(options.selectable ? Qt::ClickFocus : Qt::NoFocus);
    fill();
}

QTextOption RichTextView::textOption(Qt::Alignment alignment) const
{
    QTextOption option;
    // A word too long for a line is broken inside rather than run past the edge.
    option.setWrapMode(m_options.wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setAlignment(alignment);
    if (m_options.tabWidth > 0)
        option.setTabStopDistance(m_options.tabWidth);
    return option;
}

// `previous` must be the beginning of m_text.text, which setColoredText() has checked. Line feeds
// in the added part start new blocks that take over the alignment and line spacing of the last
// one.
void RichTextView::fillColored(const QString &previous)
{
    QTextCursor cursor(&m_document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(m_text.text.mid(previous.size()), m_baseFormat);
}

// Colours the block that holds `from` and all blocks after it. The colours are set on the block
// layouts, not in the document's character formats, so neither text nor positions change.
void RichTextView::applyColors(int from) const
{
    QTextBlock block = m_document.findBlock(from);
    if (!block.isValid())
        return;
    // The colour runs are in order; find the first that reaches into the block.
    qsizetype run = std::lower_bound(m_colors.cbegin(), m_colors.cend(), block.position(),
                                     [](const HighlightedCode::Run &r, int position) {
                                         // A run's end is exclusive: for a block at 10, a run of 4
                                         // + 6 = 10 is passed over and one of 4 + 7 = 11 is kept.
                                         // The search needs the run ends in rising order.
                                         return r.start + r.length <= position;
                                     })
        - m_colors.cbegin();
    const int firstPosition = block.position();
    for (; block.isValid(); block = block.next()) {
        const int start = block.position();
        const int end = start + block.length() - 1;  // without the block's separator
        QList<QTextLayout::FormatRange> ranges;
        // `run` only moves forward, which makes this one pass over runs and blocks together. A run
        // over several lines, such as a long comment, stays current until a block starts at or
        // after its end.
        while (run < m_colors.size() && m_colors[run].start + m_colors[run].length <= start)
            ++run;
        // A separate index looks ahead, so a run that reaches into the next block is met again
        // there.
        for (qsizetype r = run; r < m_colors.size() && m_colors[r].start < end; ++r) {
            const int from = qMax(m_colors[r].start, start);
            const int to = qMin(m_colors[r].start + m_colors[r].length, end);
            // Nothing is left of a run that has no length or that crosses an empty block.
            if (to <= from)
                continue;
            QTextLayout::FormatRange range;
            // Layout formats count from the start of their block: a run from 8 to 14 in a block
            // from 10 to 20 becomes start 0, length 4.
            range.start = from - start;
            range.length = to - from;
            range.format.setForeground(m_colors[r].color());
            ranges.append(range);
        }
        // Set even when the list is empty, to remove colours the block had before.
        block.layout()->setFormats(ranges);
    }
    // New formats throw away the lines of a block that is already laid out, and
    // the document would only lay it out again at its next edit: until then the
    // block draws nothing. Ask for that layout now.
    m_document.markContentsDirty(firstPosition, m_document.characterCount() - firstPosition);
}

// Returns an invalid colour where no range or run covers the position; the first one that covers
// it wins.
QColor RichTextView::colorAt(int position) const
{
    if (!m_colored) {
        for (const QTextLayout::FormatRange &range : m_text.formats)
            if (position >= range.start && position < range.start + range.length)
                return range.format.foreground().color();
        return {};
    }
    for (const HighlightedCode::Run &run : m_colors)
        if (position >= run.start && position < run.start + run.length)
            return run.color();
    return {};
}

// Does not touch the selection: callers that replace the text set both positions to 0 first, and
// the others keep the text, so the positions still fit.
void RichTextView::fill()
{
    m_document.clear();
    // No target in layOutFor() is ever -2, as they are -1 or at least 1, so the next call is sure
    // to lay out.
    m_laidOutWidth = -2;
    m_naturalWidth = -1;

    // The answer's direction decides the side text stands on; each paragraph
    // still takes its own reading direction from its first strong letter.
    const Qt::Alignment alignment = Qt::AlignAbsolute | (isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft);
    m_document.setDefaultTextOption(textOption(alignment));

    QTextCursor cursor(&m_document);
    QTextBlockFormat blockFormat;
    // The alignment is absolute because Qt otherwise swaps left and right in a paragraph that
    // reads the other way.
    blockFormat.setAlignment(alignment);
    if (m_options.lineSpacing > 0)
        blockFormat.setLineHeight(m_options.lineSpacing, QTextBlockFormat::LineDistanceHeight);
    cursor.setBlockFormat(blockFormat);

    if (m_colored) {
        m_document.setDefaultFont(m_baseFormat.font());
        cursor.setBlockCharFormat(m_baseFormat);
        cursor.insertText(m_text.text, m_baseFormat);
        applyColors(0);
        contentChanged();
        update();
        return;
    }
    // An empty text keeps the height of one line of its font.
    if (!m_text.formats.isEmpty()) {
        m_document.setDefaultFont(m_text.formats.first().format.font());
        cursor.setBlockCharFormat(m_text.formats.first().format);
    }
    // Only text inside a range reaches the document. The ranges must cover the text in order and
    // without gaps, or document positions would no longer match those colorAt() compares.
    for (const QTextLayout::FormatRange &range : std::as_const(m_text.formats))
        cursor.insertText(m_text.text.mid(range.start, range.length), range.format);
    contentChanged();
    update();
}

void RichTextView::layOutFor(int textWidth) const
{
    // -1 means no width limit to the document. A wrapped text in a widget narrower than its
    // margins is therefore held at 1, as a width of -1 would stop the wrapping.
    const int target = m_options.wrap ? qMax(textWidth, 1) : -1;
    if (target == m_laidOutWidth)
        return;
    m_document.setTextWidth(target);
    m_laidOutWidth = target;
}

// Reads the size of the last layout, so layOutFor() must have run for the wanted width.
int RichTextView::documentHeight() const
{
    qreal height = m_document.size().height();
    // Line spacing goes between lines; the document also adds it under the last one.
    if (m_options.lineSpacing > 0 && !m_text.text.isEmpty())
        height -= m_options.lineSpacing;
    // The small allowance absorbs rounding noise: 40.004 gives 40, while 40.3 still gives 41.
    return int(std::ceil(height - 0.01));
}

int RichTextView::measureHeight(int width) const
{
    const QMargins margins = contentsMargins();
    layOutFor(width - margins.left() - margins.right());
    return documentHeight() + margins.top() + margins.bottom();
}

// The width is measured with no limit and cached until the text or options change, since this
// means laying out the whole document.
int RichTextView::naturalWidth() const
{
    if (m_naturalWidth < 0) {
        const int before = m_laidOutWidth;
        if (m_laidOutWidth != -1) {
            m_document.setTextWidth(-1);
            m_laidOutWidth = -1;
        }
        m_naturalWidth = int(std::ceil(m_document.idealWidth() - 0.01));
        // Puts the wrapped layout back. The test leaves out -1 and -2, which stand for an
        // unlimited layout and none at all.
        if (m_options.wrap && before > 0)
            layOutFor(before);
    }
    const QMargins margins = contentsMargins();
    return m_naturalWidth + margins.left() + margins.right();
}

int RichTextView::firstBaseline() const
{
    layOutFor(contentsRect().width());
    const QTextBlock first = m_document.firstBlock();
    const QTextLayout *layout = first.layout();
    if (!layout || layout->lineCount() == 0)
        return contentsMargins().top();
    const QTextLine line = layout->lineAt(0);
    const QRectF blockRect = m_document.documentLayout()->blockBoundingRect(first);
    return contentsMargins().top() + int(std::lround(blockRect.top() + line.y() + line.ascent()));
}

QPoint RichTextView::textOrigin() const
{
    return contentsRect().topLeft();
}

int RichTextView::positionAt(const QPoint &point) const
{
    layOutFor(contentsRect().width());
    // A fuzzy hit finds the nearest position, so a drag may leave the text and still select; a
    // miss of -1 becomes 0 below.
    const int position = m_document.documentLayout()->hitTest(point - textOrigin(), Qt::FuzzyHit);
    return qMax(position, 0);
}

QString RichTextView::anchorAt(const QPoint &point) const
{
    layOutFor(contentsRect().width());
    return m_document.documentLayout()->anchorAt(point - textOrigin());
}

QString RichTextView::selectedText() const
{
    if (!hasSelection())
        return {};
    QTextCursor cursor(&m_document);
    cursor.setPosition(m_anchor);
    // The position may lie before the anchor: 8 then 3 selects the same text as 3 then 8.
    cursor.setPosition(m_position, QTextCursor::KeepAnchor);
    QString text = cursor.selectedText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

void RichTextView::selectAll()
{
    if (!m_options.selectable)
        return;
    QTextCursor cursor(&m_document);
    cursor.movePosition(QTextCursor::End);
    m_anchor = 0;
    m_position = cursor.position();
    update();
}

void RichTextView::clearSelection()
{
    if (!hasSelection())
        return;
    // Collapses onto the moving end, from which a later Shift-click extends.
    m_anchor = m_position;
    update();
}

void RichTextView::copySelection() const
{
    if (!hasSelection())
        return;
    // Through the program's own clipboard when it has one, so the copy watcher
    // never takes the reader's copy for a new question.
    if (context().clipboard)
        context().clipboard->setText(selectedText());
    else
        QGuiApplication::clipboard()->setText(selectedText());
}

void RichTextView::paintEvent(QPaintEvent *event)
{
    layOutFor(contentsRect().width());
    QPainter painter(this);
    const QPoint origin = textOrigin();
    painter.translate(origin);
    QAbstractTextDocumentLayout::PaintContext paint;
    paint.palette = palette();
    paint.palette.setColor(QPalette::Text, color(Palette::ink()));
    // The clip is in document coordinates, so the exposed rectangle is moved back by the origin.
    paint.clip = QRectF(event->rect().translated(-origin));
    if (hasSelection()) {
        QAbstractTextDocumentLayout::Selection selection;
        selection.cursor = QTextCursor(&m_document);
        selection.cursor.setPosition(m_anchor);
        selection.cursor.setPosition(m_position, QTextCursor::KeepAnchor);
        // The active colours are used even in a window behind others, as focusOutEvent() keeps the
        // selection there.
        selection.format.setBackground(palette().brush(QPalette::Active, QPalette::Highlight));
        selection.format.setForeground(palette().brush(QPalette::Active, QPalette::HighlightedText));
        paint.selections.append(selection);
    }
    m_document.documentLayout()->draw(&painter, paint);
}

void RichTextView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint point = event->position().toPoint();
    m_pressedLink = anchorAt(point);
    m_pressPoint = point;
    // A press on a link is accepted even in text that can't be selected, because Qt sends the
    // release to the widget that took the press.
    if (!m_options.selectable) {
        if (m_pressedLink.isEmpty())
            event->ignore();
        return;
    }
    const int position = positionAt(point);
    // With Shift the anchor stays: anchor 5 and a click at 12 select 5 to 12. A plain click puts
    // both ends together, which drops the selection.
    if (!(event->modifiers() & Qt::ShiftModifier))
        m_anchor = position;
    m_position = position;
    m_selecting = true;
    setFocus(Qt::MouseFocusReason);
    update();
}

void RichTextView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    if (m_selecting && (event->buttons() & Qt::LeftButton)) {
        const int position = positionAt(point);
        if (position != m_position) {
            m_position = position;
            update();
        }
        return;
    }
    if (!anchorAt(point).isEmpty())
        setCursor(Qt::PointingHandCursor);
    else
        setCursor(m_options.selectable ? Qt::IBeamCursor : Qt::ArrowCursor);
    event->ignore();
}

void RichTextView::mouseReleaseEvent(QMouseEvent *event)
{
    m_selecting = false;
    const QPoint point = event->position().toPoint();
    const bool click = (point - m_pressPoint).manhattanLength() < QApplication::startDragDistance();
    // Taking the link out here means a double click, whose second press does not reach
    // mousePressEvent(), can't open it again.
    const QString link = std::exchange(m_pressedLink, QString());
    // Press and release must be on the same link and close together. With a drag distance of 10, a
    // move of 4 and 5 is a click, and one of 6 and 5 is a selection.
    if (event->button() == Qt::LeftButton && click && !link.isEmpty() && anchorAt(point) == link) {
        // A slight move during the click may have selected a character or two.
        clearSelection();
        Q_EMIT linkActivated(link);
        return;
    }
    if (!m_options.selectable)
        event->ignore();
}

void RichTextView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!m_options.selectable || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    QTextCursor cursor(&m_document);
    cursor.setPosition(positionAt(event->position().toPoint()));
    cursor.select(QTextCursor::WordUnderCursor);
    m_anchor = cursor.anchor();
    m_position = cursor.position();
    // Keeps a move with the button still down from replacing the selected word with a dragged
    // range.
    m_selecting = false;
    update();
}

void RichTextView::keyPressEvent(QKeyEvent *event)
{
    // The key is used up even when nothing is selected, and the clipboard then stays as it was.
    if (m_options.selectable && event->matches(QKeySequence::Copy)) {
        copySelection();
        return;
    }
    if (m_options.selectable && event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    BlockWidget::keyPressEvent(event);
}

void RichTextView::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_options.selectable) {
        event->ignore();
        return;
    }
    QMenu menu(this);
    QAction *copy = menu.addAction(tr("Copy"), this, &RichTextView::copySelection);
    copy->setShortcut(QKeySequence::Copy);
    copy->setEnabled(hasSelection());
    QAction *all = menu.addAction(tr("Select All"), this, &RichTextView::selectAll);
    all->setShortcut(QKeySequence::SelectAll);
    // The menu takes the focus as a popup, which focusOutEvent() lets pass; otherwise Copy would
    // find no selection.
    menu.exec(event->globalPos());
}

void RichTextView::focusOutEvent(QFocusEvent *event)
{
    // The selection stays while a menu is open or another window is in front.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        clearSelection();
    BlockWidget::focusOutEvent(event);
}

void RichTextView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange)
        fill();
    BlockWidget::changeEvent(event);
}
