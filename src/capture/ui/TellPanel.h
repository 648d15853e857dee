#pragma once

#include "app/services/TellPanelService.h"
#include "platform/ScreenArea.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class KeyPanel;
class TellView;
class Timer;
class TimerSource;

// The typed-question panel: a small floating text field that drops in at the
// top third of the screen under the pointer and takes the keyboard. Return
// sends the trimmed text; Escape, an empty Return or the panel losing the
// focus closes it. Under the field it shows the standing notes.
class TellPanel : public QObject, public TellPanelService
{
    Q_OBJECT

public:
    explicit TellPanel(TimerSource &timers, QObject *parent = nullptr);
    ~TellPanel() override;

    // Asks the typed question (the controller's askTyped).
    std::function<void(const QString &text)> onAsk;

    // Closes an open panel and opens a fresh, empty one.
    void show() override;
    void close() override;
    // Closes the panel when it is open, otherwise shows it (the hot key).
    void toggle();
    bool isOpen() const override { return m_panel != nullptr; }

    // The standing notes the line under the field lists; it follows them while open.
    void setStandingNotes(const QStringList &notes);

    KeyPanel *panel() const { return m_panel; }
    TellView *view() const { return m_view; }

    // Where a panel of the given size goes: centred on the screen under the
    // pointer (else the main screen), its lower edge 30% of the available
    // height below the top of the available area.
    static QPoint placement(const QSize &size, const QPoint &pointer, const QList<ScreenArea> &screens);

    static constexpr qint64 secondFocusAttemptMs = 150;

private:
    void focusField();

    QPointer<KeyPanel> m_panel;
    QPointer<TellView> m_view;
    QStringList m_notes;
    std::unique_ptr<Timer> m_secondFocusAttempt;
};
