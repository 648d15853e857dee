#pragma once

#include <QWidget>

class QVariantAnimation;
struct BlockContext;

// What an animation shows while it is still being written: a short bar sweeping
// to and fro along a track over "Drawing the animation…". With reduced motion
// the bar rests at the leading end.
class MotionPlaceholder : public QWidget
{
    Q_OBJECT

public:
    MotionPlaceholder(const BlockContext &context, qreal opacity, QWidget *parent = nullptr);

    // How far the bar has moved along the track, 0 to 76 pixels.
    qreal offset() const { return m_offset; }
    bool isSweeping() const;

    static constexpr int trackWidth = 120;
    static constexpr int barWidth = 44;
    static constexpr int thickness = 6;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void followMotionSetting();

    const BlockContext &m_context;
    qreal m_opacity;
    qreal m_offset = 0;
    QVariantAnimation *m_sweep = nullptr;
};
