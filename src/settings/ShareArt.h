#pragma once

#include <QList>
#include <QWidget>

class QSequentialAnimationGroup;

// The screen-sharing picture: two small screens side by side, what the user sees
// and what an example screen share shows. A short loop lets the answer window go
// and come back while the text is highlighted again. With the answer windows left
// out of sharing, the shared screen shows only a dashed outline where the window is.
//
// The loop runs only while the picture is shown, starts again from the answered
// picture at every show, and stands still in that picture while the desktop asks
// for reduced motion (followed live).
class ShareArt : public QWidget
{
    Q_OBJECT

public:
    // The pictures the loop moves between, in loop order.
    enum class Phase { Answered, Cleared, Marked };
    static QList<Phase> allPhases() { return {Phase::Answered, Phase::Cleared, Phase::Marked}; }

    // What one moment of the loop shows. `highlight` runs from the grey line (0) to
    // the highlighted one (1); the window layer is drawn at `windowOpacity` and
    // scaled by `windowScale` about its top-left corner.
    struct Frame
    {
        Phase phase = Phase::Answered;
        qreal highlight = 1;
        qreal windowOpacity = 1;
        qreal windowScale = 1;
        friend bool operator==(const Frame &, const Frame &) = default;
    };

    // One pass of the loop, in milliseconds.
    static constexpr int cycleMs = 4350;
    // The picture `ms` milliseconds after the picture was shown.
    static Frame frameAt(qint64 ms);

    explicit ShareArt(bool windowsLeftOut, QWidget *parent = nullptr);

    // Whether answer windows are left out of sharing (the shared screen shows the outline).
    bool windowsLeftOut() const { return m_leftOut; }
    void setWindowsLeftOut(bool leftOut);

    Frame frame() const { return m_frame; }
    bool isRunning() const;
    // The loop's clock: a looping group of pauses and eased moves.
    QSequentialAnimationGroup *loop() const { return m_loop; }
    // The two panels, "You see" first.
    QList<QWidget *> panels() const { return m_panels; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updateRunning(bool restart);
    void step();
    void applyFrame(const Frame &frame);

    QSequentialAnimationGroup *m_loop;
    QList<QWidget *> m_panels;
    Frame m_frame;
    bool m_leftOut;
};
