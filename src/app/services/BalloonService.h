#pragma once

#include <QList>
#include <QRectF>
#include <QUuid>

#include <optional>

// The answer balloons as the controller drives them: one balloon beside the
// selection ("current"), kept balloons (pinned or answer windows), and the last
// closed balloon that the show-or-hide key reopens. Also the switch that keeps
// every floating window of the program out of screen capture. Main thread only;
// nothing here fails.
class BalloonService
{
public:
    virtual ~BalloonService() = default;

    // Opens a balloon for the card beside the anchor (desktop coordinates; none:
    // beside the pointer), from `turn` on (none: the first turn), closing the
    // current one (remembered as the last closed).
    virtual void show(const QUuid &card, const std::optional<QUuid> &turn, const std::optional<QRectF> &anchor) = 0;
    // A balloon beside a selection is open.
    virtual bool hasCurrent() const = 0;
    // The open balloon is faded (see-through or a bar).
    virtual bool isCurrentFaded() const = 0;
    // Closes the open balloon, remembering it as the last closed; pinned and
    // windowed balloons stay.
    virtual void closeCurrent() = 0;
    // Closes every balloon that shows one of the cards and forgets the last closed one if it does.
    virtual void forget(const QList<QUuid> &cards) = 0;
    // Closes the current balloon (remembered) and every kept one.
    virtual void closeAll() = 0;
    // A press outside the balloon: close or fade it as the click-elsewhere setting says.
    virtual void clickedElsewhere() = 0;
    // The show-or-hide key.
    virtual void toggle() = 0;
    // 0 down, 1 up, 2 top, 3 bottom; other numbers move nothing.
    virtual void scroll(int direction) = 0;
    // Brings a faded balloon back; `peek` shows it only while the pointer rests on it.
    virtual void unfade(bool peek) = 0;
    // Opens the card in an answer window, or brings its window forward.
    virtual void openAsWindow(const QUuid &card) = 0;
    // Keeps every registered floating window out of screen capture (true) or not.
    virtual void applyCaptureHiding(bool hidden) = 0;
    // Loads, ahead of time, what the first balloon needs (tables, colours), so that it
    // opens as fast as later ones. Called once in idle time after start-up.
    virtual void prepare() {}
    // The rest of it, the fonts, which would weigh on an idle program: called at each
    // press that may begin a selection, and loaded at the first.
    virtual void prepareForSelection() {}
};
