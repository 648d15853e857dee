/*
 * Lays out topics and cards as a graph, paints it, and lets pointer, keyboard and assistive
 * technology reach the same nodes. setData() keeps the input; relayout() builds m_layout from it
 * and the widget's size, and painting and hit tests read the nodes from there. Pointer and
 * keyboard both write m_hovered, the id whose node and neighbours are lit, while m_focused is the
 * index the keyboard is on. Clicks, Return or Space and the accessible press action end in
 * activate(), which calls onTopic or onCard. Ids stay meaningful across a relayout; an index
 * belongs to one layout.
 */
#include "library/GraphView.h"

#include "balloon/ui/BalloonStyle.h"
#include "library/LibraryListModel.h"
#include "platform/Symbols.h"
#include "platform/TextUnits.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCursor>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSet>
#include <QTextLayout>
#include <QToolTip>

#include <cmath>

namespace {

// Used both to measure a topic in nodeRect() and to draw it in paintEvent(); with two different
// fonts the label would not fit its capsule.
QFont topicFont(double size)
{
    return BalloonStyle::systemFont(size, QFont::DemiBold);
}

QFont captionFont()
{
    return AnswerFonts::font(12.5, QFont::Medium, AnswerFonts::Design::Serif);
}

// The square that takes the pointer and carries the focus ring, wider than the drawn dot by (21 -
// 9) / 2 = 6 pixels on each side, so a small dot is easy to hit.
constexpr double dotPadded = 21;
// Diameter of the dot as drawn.
constexpr double dotSide = 9;

// The tip would take text with a tag at its start for markup, and plain text
// shows entities as written; escaped inside a paragraph that keeps its white
// space, any label reads exactly as it is.
QString tipShowingAsIs(const QString &text)
{
    return QStringLiteral("<p style=\"white-space:pre-wrap\">") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

// One node of the map, which has no widget of its own. Known by its id, it stays
// the same object while the layout moves it, and is invalid once it leaves.
class NodeAccessible final : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    NodeAccessible(GraphView *map, const QString &id)
        : m_map(map), m_id(id)
    {
    }

    // Looked up by id on each call, since a relayout may move the node to another place in the
    // list. Gives -1 once the map is destroyed or the node has left, and the other methods take
    // that as "nothing here".
    qsizetype index() const
    {
        if (!m_map)
            return -1;
        const QList<GraphLayout::Node> &nodes = m_map->layoutShown().nodes;
        for (qsizetype i = 0; i < nodes.size(); ++i)
            if (nodes.at(i).id == m_id)
                return i;
        return -1;
    }

    bool isValid() const override { return index() >= 0; }
    // With no QObject behind a node, its window and parent have to come from the map.
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_map ? m_map->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return m_map ? QAccessible::queryAccessibleInterface(m_map.data()) : nullptr;
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override
    {
        const qsizetype at = index();
        if (at < 0)
            return {};
        const GraphLayout::Node &node = m_map->layoutShown().nodes.at(at);
        // A topic by its name, what it holds in its description; an answer by its selection.
        if (kind == QAccessible::Name)
            return node.isTopic() ? node.label : m_map->tooltipFor(node);
        if (kind == QAccessible::Description && node.isTopic())
            return m_map->tooltipFor(node);
        return {};
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override
    {
        const qsizetype at = index();
        if (at < 0)
            return {};
        // Rounded outwards to whole pixels, then moved to screen coordinates, which accessibility
        // clients expect.
        const QRect local = m_map->nodeRect(m_map->layoutShown().nodes.at(at)).toAlignedRect();
        return {m_map->mapToGlobal(local.topLeft()), local.size()};
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        const qsizetype at = index();
        if (at < 0) {
            state.invalid = true;
            return state;
        }
        state.focusable = true;
        // The map keeps the widget focus while the keyboard walks its nodes, so a node counts as
        // focused only when both conditions hold.
        state.focused = m_map->hasFocus() && m_map->focusedNode() == at;
        state.invisible = !m_map->isVisible();
        state.disabled = !m_map->isEnabled();
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast matters: with two base classes the action part lies at another address than the
        // object, and the caller reads the returned pointer as that part.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &name) override
    {
        // Looked up before acting, so a press on a node that has left does nothing.
        const qsizetype at = index();
        if (name == pressAction() && at >= 0)
            m_map->activate(at);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // Becomes null when the map is destroyed, as a client may still hold this object then.
    QPointer<GraphView> m_map;
    QString m_id;
};

// The map with its nodes as children, in the layout's order (the keyboard's order).
class MapAccessible final : public QAccessibleWidget
{
public:
    explicit MapAccessible(GraphView *map)
        : QAccessibleWidget(map)
    {
    }

    ~MapAccessible() override
    {
        // The node objects were registered by child(), and Qt's registry holds them until they are
        // deleted by id.
        for (const QAccessible::Id id : std::as_const(m_nodes))
            QAccessible::deleteAccessibleInterface(id);
    }

    // A drawing of connected objects, each reachable as a child.
    QAccessible::Role role() const override { return QAccessible::Canvas; }

    int childCount() const override { return int(map()->layoutShown().nodes.size()); }

    // Makes a node's object on first request and returns the same one afterwards, found by node
    // id. An index outside the layout gives null.
    QAccessibleInterface *child(int index) const override
    {
        const QList<GraphLayout::Node> &nodes = map()->layoutShown().nodes;
        if (index < 0 || index >= nodes.size())
            return nullptr;
        // Before the lookup, so that a node which left and came back gets a new object instead of
        // one from before.
        prune();
        const QString &id = nodes.at(index).id;
        auto it = m_nodes.constFind(id);
        if (it == m_nodes.constEnd())
            it = m_nodes.insert(id, QAccessible::registerAccessibleInterface(new NodeAccessible(map(), id)));
        return QAccessible::accessibleInterface(*it);
    }

    // Compares against the registered objects first: only a match is known to be a NodeAccessible,
    // which makes the cast below valid. The index then comes from the current layout.
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (const QAccessible::Id id : std::as_const(m_nodes))
            if (QAccessible::accessibleInterface(id) == child)
                return int(static_cast<const NodeAccessible *>(child)->index());
        return -1;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        // The point comes in screen coordinates, while nodeAt() works in the map's own.
        const std::optional<qsizetype> at = map()->nodeAt(QPointF(map()->mapFromGlobal(QPoint(x, y))));
        return at ? child(int(*at)) : nullptr;
    }

    QAccessibleInterface *focusChild() const override
    {
        const std::optional<qsizetype> at = map()->focusedNode();
        return map()->hasFocus() && at ? child(int(*at)) : nullptr;
    }

private:
    GraphView *map() const { return static_cast<GraphView *>(widget()); }

    // The objects of nodes that left the layout go once it is laid out again.
    void prune() const
    {
        if (m_prunedAt == map()->relayoutCount())
            return;
        m_prunedAt = map()->relayoutCount();
        QSet<QString> present;
        for (const GraphLayout::Node &node : map()->layoutShown().nodes)
            present.insert(node.id);
        for (auto it = m_nodes.begin(); it != m_nodes.end();) {
            if (present.contains(it.key())) {
                ++it;
            } else {
                // Deleted from the registry before the entry goes, since the entry holds the only
                // id kept for it.
                QAccessible::deleteAccessibleInterface(it.value());
                it = m_nodes.erase(it);
            }
        }
    }

    // Node id to registered object. Mutable because child(), const in Qt's interface, fills it on
    // demand.
    mutable QHash<QString, QAccessible::Id> m_nodes;
    mutable int m_prunedAt = -1;
};

// Qt offers each installed factory the class name and the object; null means "not mine", and Qt
// goes on looking.
QAccessibleInterface *mapAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String(GraphView::staticMetaObject.className()) && object && object->isWidgetType())
        return new MapAccessible(static_cast<GraphView *>(object));
    return nullptr;
}

} // namespace

GraphView::GraphView(QWidget *parent)
    : QWidget(parent)
{
    // A function-local static, so the factory is installed once per process however many maps are
    // made.
    static const bool accessibleInstalled = [] {
        QAccessible::installFactory(mapAccessible);
        return true;
    }();
    Q_UNUSED(accessibleInstalled);
    setObjectName(QStringLiteral("GraphView"));
    setAccessibleName(tr("Map"));
    // Without tracking, move events arrive only while a button is held, and hovering would light
    // nothing.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // The map has no reading direction.
    setLayoutDirection(Qt::LeftToRight);
    // Holds because paintEvent() fills the whole widget first; Qt then skips clearing the
    // background.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The revision decides whether to lay out again: with the same number the new lists are only
// stored. A hidden map is laid out later, by showEvent().
void GraphView::setData(const QList<Card> &cards, const QList<MemoryIndex::Topic> &topics, int revision)
{
    m_cards = cards;
    m_topics = topics;
    if (revision == m_revision)
        return;
    m_revision = revision;
    if (isVisible())
        relayout();
}

void GraphView::relayout()
{
    // Replaces the node list, so references and indexes taken from the old one must not be used
    // after this.
    m_layout = GraphLayout::build(m_topics, m_cards, QSizeF(size()));
    // Tells MapAccessible that its cached nodes may be out of date.
    ++m_relayouts;
    // The keyboard's place is an index: with 10 nodes cut to 4, place 6 no longer exists and is
    // dropped.
    if (m_focused && *m_focused >= m_layout.nodes.size())
        m_focused.reset();
    // What lies under the pointer now, after the nodes moved.
    if (underMouse())
        hoverAt(mapFromGlobal(QCursor::pos()));
    else if (m_hovered && !m_focused)
        m_hovered.reset();
    update();
}

void GraphView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Makes up for data and size changes that came while the map was hidden.
    relayout();
}

void GraphView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The layout is built for one size, so a visible map needs a new one at once.
    if (isVisible())
        relayout();
}

// Lights the hovered node and those directly joined to it, one step and no further. A node without
// an entry in neighbours lights alone.
bool GraphView::isLit(const QString &id) const
{
    if (!m_hovered)
        return false;
    if (*m_hovered == id)
        return true;
    const auto it = m_layout.neighbours.constFind(*m_hovered);
    return it != m_layout.neighbours.constEnd() && it->contains(id);
}

void GraphView::enterNode(const QString &id)
{
    // Mouse moves within one node come here again and again; this keeps them from repainting.
    if (m_hovered == id)
        return;
    m_hovered = id;
    update();
}

void GraphView::leaveNode(const QString &id)
{
    // A leave that arrives after the next node's enter leaves that node lit.
    if (m_hovered != id)
        return;
    // Callers pass *m_hovered itself, so id may refer to the string destroyed here and must not be
    // read afterwards.
    m_hovered.reset();
    update();
}

// The one source of a node's box for painting, hit tests, tooltips and accessibility. Node
// coordinates are centres: a card at x = 50 spans 39.5 to 60.5.
QRectF GraphView::nodeRect(const GraphLayout::Node &node) const
{
    if (node.isTopic()) {
        // Leaves 9 pixels on each side of the label for the capsule's round ends.
        const double width = QFontMetricsF(topicFont(node.fontSize)).horizontalAdvance(node.label) + 18;
        const double height = node.halfHeight * 2;
        return {node.x - width / 2, node.y - height / 2, width, height};
    }
    return {node.x - dotPadded / 2, node.y - dotPadded / 2, dotPadded, dotPadded};
}

std::optional<qsizetype> GraphView::nodeAt(const QPointF &point) const
{
    // Topmost first: the reverse of the painting order.
    for (qsizetype i = m_layout.nodes.size() - 1; i >= 0; --i) {
        const GraphLayout::Node &node = m_layout.nodes.at(i);
        // A node that is neither topic nor card is not drawn, so it takes no pointer either.
        if ((node.isTopic() || node.isCard()) && nodeRect(node).contains(point))
            return i;
    }
    return std::nullopt;
}

void GraphView::hoverAt(const QPointF &point)
{
    const std::optional<qsizetype> index = nodeAt(point);
    if (index) {
        enterNode(m_layout.nodes.at(*index).id);
        setCursor(Qt::PointingHandCursor);
    } else {
        // Over empty space the light goes out, and the cursor returns to the inherited one.
        if (m_hovered)
            leaveNode(*m_hovered);
        unsetCursor();
    }
}

QString GraphView::caption() const
{
    // Only ids with this prefix have a caption; a hovered node with any other id gives an empty
    // text, and no box is drawn.
    if (!m_hovered || !m_hovered->startsWith(QStringLiteral("c:")))
        return {};
    for (const GraphLayout::Node &node : m_layout.nodes)
        if (node.id == *m_hovered)
            return LibraryListModel::oneLine(node.label, 600);
    return {};
}

// The caption: two centred lines at most, at the bottom, on a rounded fill.
GraphView::CaptionLayout GraphView::captionLayout() const
{
    CaptionLayout shown;
    const QString text = caption();
    if (text.isEmpty())
        return shown;
    const QFont font = captionFont();
    // Leaves 20 pixels on each side of the box, and 12 inside it on each side of the text. A map
    // 800 wide gives 520 and 496; one 50 wide gives 10 and then, by the lower bound, 10 instead of
    // -14.
    const double maxWidth = std::min(double(width()) - 40, 520.0);
    const double textWidth = std::max(10.0, maxWidth - 24);
    QTextLayout layout(text, font);
    QTextOption option(Qt::AlignHCenter);
    // Breaks between words where possible, and inside a word that is wider than the whole line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (int n = 0; n < 2; ++n) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(textWidth);
        // Trimmed because the space at a line break would count in the width and push the centred
        // text aside.
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    const QFontMetricsF metrics(font);
    // A third valid line means text is left over, so the second gets an ellipsis and is cut again
    // if that makes it too wide. Must come before endLayout(), as lines can be created only until
    // then.
    if (layout.createLine().isValid() && !lines.isEmpty())
        lines.last() = metrics.elidedText(lines.last() + QStringLiteral(" …"), Qt::ElideRight, textWidth);
    layout.endLayout();
    // The box is as wide as the lines drawn, measured once any cut is made, and a
    // line never wider than the box holds.
    double used = 0;
    for (QString &line : lines) {
        if (metrics.horizontalAdvance(line) > textWidth)
            line = metrics.elidedText(line, Qt::ElideRight, textWidth);
        used = std::max(used, metrics.horizontalAdvance(line));
    }
    // Padding is 12 at each side and 7 above and below, which paintEvent() takes off again. Text
    // 200.3 wide gives 201 + 24 = 225.
    const double boxWidth = std::ceil(std::min(used, textWidth)) + 24;
    const double boxHeight = lines.size() * metrics.height() + 14;
    shown.font = font;
    shown.lines = lines;
    // Centred 30 pixels above the bottom edge: a box 50 high reaches from 55 to 5 pixels above it.
    shown.box = QRectF(width() / 2.0 - boxWidth / 2, height() - 30 - boxHeight / 2, boxWidth, boxHeight);
    return shown;
}

QString GraphView::tooltipFor(const GraphLayout::Node &node) const
{
    // Both values go into one arg() call, which fills the places in a single pass; chained calls
    // would replace a "%2" that is part of the label.
    if (node.isTopic())
        return tr("Answers about %1: %2. Click to list them.").arg(node.label, QString::number(node.weight));
    // A selection may be tens of thousands of characters: the tip shows its start.
    if (TextUnits::graphemeCount(node.label) > tooltipLimit)
        return TextUnits::graphemePrefix(node.label, tooltipLimit) + QStringLiteral("…");
    return node.label;
}

bool GraphView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const std::optional<qsizetype> index = nodeAt(help->pos());
        if (index) {
            const GraphLayout::Node &node = m_layout.nodes.at(*index);
            // With the node's box given, Qt hides the tip as soon as the pointer leaves that node.
            QToolTip::showText(help->globalPos(), tipShowingAsIs(tooltipFor(node)), this,
                               nodeRect(node).toAlignedRect());
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

void GraphView::mouseMoveEvent(QMouseEvent *event)
{
    hoverAt(event->position());
}

void GraphView::mousePressEvent(QMouseEvent *event)
{
    // Remembers the node under a left press; any other button clears it, so a mixed press cannot
    // activate.
    m_pressed = event->button() == Qt::LeftButton ? nodeAt(event->position()) : std::nullopt;
}

void GraphView::mouseReleaseEvent(QMouseEvent *event)
{
    // Cleared before anything else, so each press counts for one release at most.
    const std::optional<qsizetype> pressed = std::exchange(m_pressed, std::nullopt);
    if (event->button() != Qt::LeftButton || !pressed)
        return;
    // Dragging off the node before letting go cancels the click.
    if (nodeAt(event->position()) == pressed)
        activate(*pressed);
}

void GraphView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    // With the keyboard on a node, the light stays when the pointer leaves the map.
    if (m_hovered && !m_focused)
        leaveNode(*m_hovered);
}

void GraphView::activate(qsizetype index)
{
    if (index < 0 || index >= m_layout.nodes.size())
        return;
    // A copy, not a reference: a handler may bring in new data, and the relayout would destroy the
    // node while its key or id is in use.
    const GraphLayout::Node node = m_layout.nodes.at(index);
    if (node.topicKey && onTopic)
        onTopic(*node.topicKey);
    else if (node.cardID && onCard)
        onCard(*node.cardID);
}

// Moves the keyboard to a node, or to none, and lets the light follow. The index must be within
// the current layout, since at() does not accept any other.
void GraphView::focusNode(std::optional<qsizetype> index)
{
    m_focused = index;
    if (index)
        enterNode(m_layout.nodes.at(*index).id);
    else if (m_hovered)
        leaveNode(*m_hovered);
    update();
    announceFocus();
}

void GraphView::announceFocus()
{
    // Skips the work when no accessibility client is listening, and says nothing unless the map
    // has the focus and a node is chosen.
    if (!QAccessible::isActive() || !hasFocus() || !m_focused)
        return;
    QAccessibleEvent focus(this, QAccessible::Focus);
    // The child number is the node's index, the same order MapAccessible::child() uses.
    focus.setChild(int(*m_focused));
    QAccessible::updateAccessibility(&focus);
}

// Tab walks the nodes before leaving the map. With 3 nodes, Tab from 2 gives 3, outside the range:
// the node is let go and Qt moves to the next widget. Shift+Tab from 0 gives -1 and leaves the
// other way.
bool GraphView::focusNextPrevChild(bool next)
{
    const qsizetype count = m_layout.nodes.size();
    if (hasFocus() && count > 0) {
        const qsizetype at = m_focused ? *m_focused + (next ? 1 : -1) : (next ? 0 : count - 1);
        if (at >= 0 && at < count) {
            focusNode(at);
            return true;
        }
        focusNode(std::nullopt);
    }
    return QWidget::focusNextPrevChild(next);
}

void GraphView::keyPressEvent(QKeyEvent *event)
{
    const qsizetype count = m_layout.nodes.size();
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Down:
        // Arrows go round, unlike Tab: with 5 nodes, right from 4 gives 5 % 5 = 0. With no node
        // chosen yet, they start at the first.
        if (count > 0)
            focusNode(m_focused ? (*m_focused + 1) % count : 0);
        return;
    case Qt::Key_Left:
    case Qt::Key_Up:
        // Adding count first keeps the left side from going negative: from 0 of 5, (0 + 5 - 1) % 5
        // = 4.
        if (count > 0)
            focusNode(m_focused ? (*m_focused + count - 1) % count : count - 1);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (m_focused)
            activate(*m_focused);
        return;
    default:
        // Passes unused keys to the base class, which ignores them so that the parent can have
        // them.
        QWidget::keyPressEvent(event);
    }
}

void GraphView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Focus from a click, a window coming forward or a closing popup was not a move to the map by
    // keyboard, so ringWhole draws nothing for it.
    m_focusUnasked = event->reason() == Qt::MouseFocusReason || event->reason() == Qt::ActiveWindowFocusReason
        || event->reason() == Qt::PopupFocusReason;
    // Tab into the map lands on its first node, Shift+Tab on its last: the keyboard
    // is on something that shows it.
    const qsizetype count = m_layout.nodes.size();
    // A node chosen already is kept, whatever brought the focus.
    if (!m_focused && count > 0) {
        if (event->reason() == Qt::TabFocusReason)
            focusNode(0);
        else if (event->reason() == Qt::BacktabFocusReason)
            focusNode(count - 1);
    }
    // Qt tells of the whole map once this returns: the node is told after it.
    QMetaObject::invokeMethod(this, &GraphView::announceFocus, Qt::QueuedConnection);
}

void GraphView::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // Also puts out the light that the keyboard had set; nothing is announced, as no node is left
    // to tell of.
    if (m_focused)
        focusNode(std::nullopt);
}

void GraphView::paintEmpty(QPainter &painter)
{
    const QPointF middle = QRectF(rect()).center();
    const int side = 26;
    const QFont title = BalloonStyle::systemFont(14, QFont::Medium);
    const QFont body = BalloonStyle::systemFont(12);
    const QString first = tr("The map fills in as you select text");
    const QString second = tr("Each answer is filed under a few topics. Answers that share a topic are joined here.");
    const QFontMetricsF titleMetrics(title);
    // Measured with the same width, font and wrapping as the drawing below, so the height found
    // here is the height used.
    const QRectF bodyBox = QFontMetricsF(body).boundingRect(QRectF(0, 0, 320, 1000),
                                                            Qt::AlignHCenter | Qt::TextWordWrap, second);
    // Symbol, title and body with gaps of 8, centred as one block: a title 18 high and a body of
    // 32 give 26 + 8 + 18 + 8 + 32 = 92, starting 46 above the middle.
    const double total = side + 8 + titleMetrics.height() + 8 + bodyBox.height();
    double y = middle.y() - total / 2;
    painter.drawPixmap(QPointF(middle.x() - side / 2.0, y),
                       Symbols::pixmap(QStringLiteral("point.3.connected.trianglepath.dotted"), QSize(side, side),
                                       devicePixelRatioF(), BalloonStyle::color(Palette::muted())));
    y += side + 8;
    painter.setFont(title);
    painter.setPen(BalloonStyle::color(Palette::secondary()));
    painter.drawText(QRectF(0, y, width(), titleMetrics.height()), Qt::AlignHCenter | Qt::AlignVCenter, first);
    y += titleMetrics.height() + 8;
    painter.setFont(body);
    painter.setPen(BalloonStyle::color(Palette::muted()));
    painter.drawText(QRectF(middle.x() - 160, y, 320, bodyBox.height()), Qt::AlignHCenter | Qt::TextWordWrap, second);
}

void GraphView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), BalloonStyle::color(Palette::canvas()));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Focused on no node (Tab with no node to walk, or the focus given from code),
    // the whole map shows the ring.
    const auto ringWhole = [this, &painter] {
        if (!hasFocus() || m_focused || m_focusUnasked)
            return;
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(BalloonStyle::color(Palette::accent()), 2));
        // Inset by half the pen's width, so the 2-pixel line lies wholly inside the widget.
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    };
    if (m_layout.isEmpty()) {
        paintEmpty(painter);
        ringWhole();
        return;
    }
    const QList<GraphLayout::Node> &nodes = m_layout.nodes;
    const QColor litLine = BalloonStyle::color(Palette::marker());
    const QColor faintLine = BalloonStyle::color(Palette::muted(), 0.3);
    // Lines go first, so that the nodes cover their ends. Each edge is a pair of indexes into
    // nodes.
    for (const auto &[a, b] : m_layout.edges) {
        const GraphLayout::Node &from = nodes.at(a);
        const GraphLayout::Node &to = nodes.at(b);
        // One lit end is enough: with A hovered and B its neighbour, a line from B to C is lit
        // although C is not.
        const bool lit = isLit(from.id) || isLit(to.id);
        painter.setPen(QPen(lit ? litLine : faintLine, lit ? 1.5 : 0.8));
        painter.drawLine(QPointF(from.x, from.y), QPointF(to.x, to.y));
    }
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        const GraphLayout::Node &node = nodes.at(i);
        const bool lit = isLit(node.id);
        const QRectF box = nodeRect(node);
        if (node.isTopic()) {
            QPainterPath capsule;
            capsule.addRoundedRect(box, box.height() / 2, box.height() / 2);
            painter.fillPath(capsule, BalloonStyle::color(lit ? Palette::marker() : Palette::surface()));
            QPainterPath border;
            // Half a pixel inwards keeps the 1-pixel border inside the fill instead of straddling
            // its edge.
            const QRectF inner = box.adjusted(0.5, 0.5, -0.5, -0.5);
            border.addRoundedRect(inner, inner.height() / 2, inner.height() / 2);
            painter.setPen(QPen(BalloonStyle::color(Palette::hairline()), 1));
            painter.drawPath(border);
            painter.setFont(topicFont(node.fontSize));
            painter.setPen(BalloonStyle::color(lit ? Palette::onMarker() : Palette::ink()));
            painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, node.label);
        } else if (node.isCard()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(BalloonStyle::color(lit ? Palette::marker() : Palette::secondary()));
            painter.drawEllipse(QPointF(node.x, node.y), dotSide / 2, dotSide / 2);
        }
        if (m_focused == i && hasFocus()) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(BalloonStyle::color(Palette::accent()), 1.5));
            // Two pixels outside the box, with half the grown height as radius: around a dot, 25
            // high with radius 12.5, this is a circle.
            painter.drawRoundedRect(box.adjusted(-2, -2, 2, 2), (box.height() + 4) / 2, (box.height() + 4) / 2);
        }
    }
    ringWhole();
    // Drawn last, so the caption lies over nodes and lines near the bottom.
    const CaptionLayout shown = captionLayout();
    if (shown.lines.isEmpty())
        return;
    const QRectF &box = shown.box;
    const QFontMetricsF metrics(shown.font);
    const QFont &font = shown.font;
    const QStringList &lines = shown.lines;
    QPainterPath path;
    path.addRoundedRect(box, 10, 10);
    painter.fillPath(path, BalloonStyle::color(Palette::raised()));
    painter.setFont(font);
    painter.setPen(BalloonStyle::color(Palette::ink()));
    double y = box.top() + 7;
    for (const QString &line : std::as_const(lines)) {
        painter.drawText(QRectF(box.left() + 12, y, box.width() - 24, metrics.height()),
                         Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += metrics.height();
    }
}
