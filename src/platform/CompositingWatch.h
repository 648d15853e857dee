#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <optional>

// Whether a compositing manager composites the desktop now, and when that
// changes (a compositor is started or ended, kwin suspends or resumes its
// compositing). A compositing manager owns its selection
// (FloatingWindow::compositingManagerSelection()), watched on the program's
// own X11 connection; kwin keeps that selection while its compositing is
// suspended, so its own word on the session bus counts too. Without X11 one is
// taken to run. Main thread only.
class CompositingWatch final : public QObject, private QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    // The process-wide instance, made on first use and owned by the application object.
    static CompositingWatch &shared();
    ~CompositingWatch() override;

    // Whether a compositing manager composites now: a translucent window shows as such.
    bool runs() const;

    static constexpr const char *kwinService = "org.kde.KWin";
    static constexpr const char *kwinPath = "/Compositor";
    static constexpr const char *kwinInterface = "org.kde.kwin.Compositing";

Q_SIGNALS:
    void changed(bool runs);

private Q_SLOTS:
    void kwinToggled(bool active);

private:
    explicit CompositingWatch(QObject *parent);
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;
    void recheck();
    // Whether the window manager's own connection owns the selection.
    bool selectionHeldByWindowManager() const;

    quint32 m_selection = 0;
    int m_firstEvent = -1;
    // What kwin said of its compositing; none where kwin does not answer.
    std::optional<bool> m_kwinActive;
    bool m_runs = true;
};
