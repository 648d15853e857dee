#pragma once

#include <QObject>
#include <QUuid>

#include <functional>
#include <optional>

// How a balloon is shown: beside the selection, pinned above other windows, or as
// an ordinary resizable window. Never stored or sent.
enum class BalloonMode { Balloon, Pinned, Window };

// What one balloon window and its view share: the card it shows, how it is shown,
// and the view's buttons. The view redraws when mode or bar changes.
class BalloonState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(BalloonMode mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(bool bar READ bar WRITE setBar NOTIFY barChanged)

public:
    explicit BalloonState(const QUuid &cardID, QObject *parent = nullptr)
        : QObject(parent), m_cardID(cardID)
    {
    }

    QUuid cardID() const { return m_cardID; }

    BalloonMode mode() const { return m_mode; }
    void setMode(BalloonMode mode)
    {
        if (m_mode == mode)
            return;
        m_mode = mode;
        Q_EMIT modeChanged();
    }

    // True while the balloon is shrunk to a bar.
    bool bar() const { return m_bar; }
    void setBar(bool bar)
    {
        if (m_bar == bar)
            return;
        m_bar = bar;
        Q_EMIT barChanged();
    }

    // The first turn the view shows; none means from the card's first turn.
    std::optional<QUuid> fromTurn;

    // The view's close, pin and expand buttons (Esc in a balloon closes too).
    std::function<void()> onClose;
    std::function<void()> onPin;
    std::function<void()> onExpand;
    // The view reports the height of its fixed parts and of its scrolling content.
    std::function<void(double chrome, double content)> onMeasure;

Q_SIGNALS:
    void modeChanged();
    void barChanged();

private:
    const QUuid m_cardID;
    BalloonMode m_mode = BalloonMode::Balloon;
    bool m_bar = false;
};
