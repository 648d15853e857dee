#pragma once

#include "history/Card.h"
#include "history/GraphLayout.h"
#include "history/MemoryIndex.h"

#include <QFont>
#include <QWidget>

#include <functional>
#include <optional>

// The Map tab of the history window: the most used topics as capsules, recent
// answers filed under them as dots, and a line from each dot to its topics.
// Pointing at a node lights it, its lines and the nodes it is joined to; a dot
// also shows its selection in a caption. A click on a topic lists it, a click on
// a dot opens that answer. The keyboard walks the nodes (Tab, arrows) and
// Return opens the focused one. Assistive technologies see each node as a button
// of its own, named by its topic or its selection, and hear the keyboard's node.
//
// The layout is built only while the map is visible: when it is shown, resized
// or given a new memory revision. Pointer movement only repaints. The map is
// never mirrored for right-to-left languages: it has no reading direction.
class GraphView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int tooltipLimit = 300;

    explicit GraphView(QWidget *parent = nullptr);

    // The store's cards, the memory's topics and its revision; a new revision lays out again.
    void setData(const QList<Card> &cards, const QList<MemoryIndex::Topic> &topics, int revision);

    std::function<void(const QString &topicKey)> onTopic;
    std::function<void(const QUuid &card)> onCard;

    const GraphLayout &layoutShown() const { return m_layout; }
    std::optional<QString> hovered() const { return m_hovered; }
    int relayoutCount() const { return m_relayouts; }
    // Lit: the hovered (or focused) node and the nodes joined to it.
    bool isLit(const QString &id) const;
    // The pointer entered or left a node (in either order).
    void enterNode(const QString &id);
    void leaveNode(const QString &id);
    // The node drawn at a point (the topmost), none when the point is on no node.
    std::optional<qsizetype> nodeAt(const QPointF &point) const;
    // The rectangle a node is drawn in (the padded circle of a dot).
    QRectF nodeRect(const GraphLayout::Node &node) const;
    // The caption's text: a hovered dot's selection; empty otherwise.
    QString caption() const;
    // Where the caption is drawn: its box and its lines, none when there is no caption.
    struct CaptionLayout
    {
        QRectF box;
        QStringList lines;
        QFont font;
    };
    CaptionLayout captionLayout() const;
    QString tooltipFor(const GraphLayout::Node &node) const;
    // The keyboard's node; none when the map's own focus is on no node.
    std::optional<qsizetype> focusedNode() const { return m_focused; }
    void relayout();
    // Opens a node as a click does: its topic's list, or its answer.
    void activate(qsizetype index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    bool event(QEvent *event) override;

private:
    void hoverAt(const QPointF &point);
    void focusNode(std::optional<qsizetype> index);
    // Tells assistive technologies which node has the keyboard.
    void announceFocus();
    void paintEmpty(QPainter &painter);

    QList<Card> m_cards;
    QList<MemoryIndex::Topic> m_topics;
    int m_revision = -1;
    GraphLayout m_layout;
    std::optional<QString> m_hovered;
    std::optional<qsizetype> m_focused;
    std::optional<qsizetype> m_pressed;
    // The map took the focus from a click or with its window: it shows no ring of
    // its own then, only a node's.
    bool m_focusUnasked = false;
    int m_relayouts = 0;
};
