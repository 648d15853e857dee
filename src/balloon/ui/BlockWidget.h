#pragma once

#include "balloon/MDBlock.h"
#include "balloon/ui/BlockContext.h"

#include <QWidget>

class QPainter;

// The base of every widget that draws part of an answer. Its height follows its
// width (height-for-width); the height is measured once per width and content and
// kept, because a streamed answer asks all its blocks for their heights at every
// piece and only the last one or two have changed.
//
// Containers place their children themselves (no QLayout): when a block's content
// changes it calls contentChanged(), which forgets the measured heights of the
// block and of every block around it and asks them to place their children again.
class BlockWidget : public QWidget
{
    Q_OBJECT

public:
    BlockWidget(const BlockContext &context, qreal opacity, QWidget *parent = nullptr);

    // Takes a new value of the block this widget draws and keeps its own state
    // (wrap, replay count, …). False when the block needs a widget of another kind.
    virtual bool take(const MDBlock &block);
    // The text scale or the appearance changed: draw again with the context's values.
    virtual void restyle();
    // Distance from the top to the first line's baseline (list markers align to it).
    virtual int firstBaseline() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The width it would take without wrapping anything.
    virtual int naturalWidth() const;

    const BlockContext &context() const { return m_context; }
    qreal opacity() const { return m_opacity; }
    QColor color(const Palette::Color &color) const { return m_context.color(color, m_opacity); }

    // The cards of answers: a rounded box with a fill, and a 1-pixel outline drawn inside its edge.
    static void fillRoundedBox(QPainter &painter, const QRectF &box, qreal radius, const QColor &fill);
    static void outlineRoundedBox(QPainter &painter, const QRectF &box, qreal radius, const QColor &border);

protected:
    // The height the widget needs at `width`.
    virtual int measureHeight(int width) const = 0;
    // Places the children at the current size.
    virtual void layoutChildren() {}

    // The content changed size: measure again here and in every enclosing block.
    void contentChanged();
    void forgetHeight() const { m_measuredWidth = -1; }

    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void requestLayout();

    const BlockContext &m_context;
    bool m_layoutPending = false;
    qreal m_opacity = 1.0;
    mutable int m_measuredWidth = -1;
    mutable int m_measuredHeight = 0;
};
