#pragma once

#include "balloon/BalloonHost.h"
#include "balloon/BalloonState.h"
#include "history/Card.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class BalloonContent;
class BalloonFooter;
class BalloonHeader;
class CardStore;
class Clock;
class MemoryIndex;
class QScrollArea;
class QVariantAnimation;
class Timer;
class TimerSource;

// What one balloon shows of its card, in all three presentations: the header
// with the panel's buttons, under a divider the scrolling column (selection,
// turns, connected answers), and the footer with Stop or the action pills and
// the follow-up field. It holds no card: it looks the card up in the history on
// every change of the history, the topic memory or the balloon's state, so
// streamed text, finished turns and deletions show at once. It reports the
// height of its fixed parts and of its content to the panel, and scrolls a newly
// added turn to the top. Tab goes through its controls in the order they show,
// whatever order they were made in (turns, blocks and connected answers come and go).
class BalloonView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maxAnswerHeight = 330;
    static constexpr qreal cornerRadius = 14;
    static constexpr qint64 scrollDelayMs = 100;
    static constexpr int scrollAnimationMs = 250;
    static constexpr qint64 copiedMs = 1500;
    // More than the balloon's widgets are deep.
    static constexpr int maxLayoutPasses = 32;

    BalloonView(BalloonState &state, CardStore &store, MemoryIndex &memory, const BalloonHost &host,
                TimerSource &timers, const Clock &clock, QWidget *parent = nullptr);
    ~BalloonView() override;

    // Looks the card up again and shows what it holds now.
    void refresh();

    BalloonState &state() const { return m_state; }
    std::optional<Card> shownCard() const;
    int firstShownTurnIndex() const;
    double textScale() const;
    // The answer area the keyboard scrolls.
    QScrollArea *answerArea() const { return m_scroll; }
    BalloonHeader *header() const { return m_header; }
    BalloonContent *content() const { return m_content; }
    // Null while the card is gone.
    BalloonFooter *footer() const;
    bool snippetOpen() const { return m_snippetOpen; }
    bool copied() const { return m_copied; }
    // The last heights reported: chrome (header and footer) and content.
    double chromeHeight() const { return m_chrome; }
    double contentHeight() const { return m_contentHeight; }
    // The turn the view is scrolling to, or scrolled to last.
    std::optional<QUuid> scrollTarget() const { return m_scrollTarget; }

    // The footer's actions, also reachable here for tests.
    void toggleSnippet();
    void copyAnswer();

Q_SIGNALS:
    // The follow-up field was clicked: the window must take the keyboard.
    void keyboardWanted();
    // A newly added turn was scrolled to (after the delay).
    void scrolledToTurn(const QUuid &turnID);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Tab and Shift+Tab go through the controls in the order they show.
    bool focusNextPrevChild(bool next) override;

private:
    // Where a control would lie in the view if the whole answer showed, unscrolled.
    QRect unscrolledPlace(const QWidget *widget) const;
    // The controls Tab stops at, top to bottom and, on one line, left to right.
    QList<QWidget *> tabStops() const;
    void measure();
    // Keeps a part of the stack off the border line, which it would otherwise paint over.
    void keepInsideBorder(QWidget *part);
    // Lays every nested level out now instead of one level per turn of the event loop.
    void settleLayouts();
    void styleScrollBar();
    void pillClicked(int pill);
    void turnCountChanged(int count);
    void scrollToNewest();

    BalloonState &m_state;
    CardStore &m_store;
    MemoryIndex &m_memory;
    const BalloonHost &m_host;
    TimerSource &m_timers;
    const Clock &m_clock;

    BalloonHeader *m_header;
    QWidget *m_divider;
    QScrollArea *m_scroll;
    BalloonContent *m_content;
    BalloonFooter *m_footer;
    QVariantAnimation *m_scrollAnimation;

    bool m_snippetOpen = false;
    bool m_copied = false;
    std::vector<std::unique_ptr<Timer>> m_copyResets;
    std::optional<int> m_turnCount;
    std::vector<std::unique_ptr<Timer>> m_scrollTasks;
    std::optional<QUuid> m_scrollTarget;
    double m_chrome = 0;
    double m_contentHeight = 0;
    bool m_measured = false;
    bool m_refreshing = false;
};
