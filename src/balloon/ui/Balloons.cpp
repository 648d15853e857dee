#include "balloon/ui/Balloons.h"

#include "balloon/BalloonController.h"
#include "balloon/CaptureHiding.h"
#include "balloon/ui/AnswerAnnouncer.h"
#include "balloon/ui/BalloonView.h"
#include "balloon/ui/BalloonWarmUp.h"
#include "balloon/ui/BalloonWindow.h"
#include "balloon/ui/DesktopBalloonEnvironment.h"
#include "core/Nudge.h"
#include "platform/CompositingWatch.h"
#include "platform/Log.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QInputEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

namespace {

// The X time of the user's last press (a key or a button) in the program's windows.
// A window manager weighs a request for the keyboard by the time of the act that
// asked for it, and Qt's accessibility bridge hands keys on without their time once
// a screen reader listens: the time is read from the server's event itself.
class LastPress final : public QObject, public QAbstractNativeEventFilter
{
public:
    static LastPress &shared()
    {
        static LastPress *recorder = [] {
            auto *made = new LastPress(qApp);
            qApp->installNativeEventFilter(made);
            qApp->installEventFilter(made);
            return made;
        }();
        return *recorder;
    }

    quint32 time() const { return m_time; }
    // A window of the program has the keyboard: the active one, or a pop-up (the menu
    // window is one), which takes the keyboard without becoming the active window.
    static bool hasKeyboard(const QWidget *window)
    {
        return window && (window == QApplication::activeWindow() || window == QApplication::activePopupWidget());
    }
    // Whether the event being handled now is a key or button that the window with the
    // keyboard received, a window of the program: true only until the event loop turns.
    bool actInActiveWindow() const { return m_actInActiveWindow; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        switch (event->response_type & 0x7f) {
        case XCB_KEY_PRESS:
            m_time = reinterpret_cast<const xcb_key_press_event_t *>(event)->time;
            break;
        case XCB_BUTTON_PRESS:
            m_time = reinterpret_cast<const xcb_button_press_event_t *>(event)->time;
            break;
        default:
            break;
        }
        return false;
    }

protected:
    // Qt reads the pointer through XInput 2, which the filter above does not decode;
    // a press's own time comes with its event.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::KeyPress:
            if (const quint64 time = static_cast<QInputEvent *>(event)->timestamp(); time != 0)
                m_time = quint32(time);
            [[fallthrough]];
        case QEvent::MouseButtonRelease:
        case QEvent::KeyRelease:
            // A window that closes as its control acts (the menu window) no longer has
            // the keyboard by the time the act arrives: it is noted as it comes in.
            if (auto *widget = qobject_cast<QWidget *>(watched); widget && !m_actInActiveWindow
                && hasKeyboard(widget->window())) {
                m_actInActiveWindow = true;
                QTimer::singleShot(0, this, [this] { m_actInActiveWindow = false; });
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    using QObject::QObject;

    quint32 m_time = 0;
    bool m_actInActiveWindow = false;
};

// Asks for the keyboard for a card's window once the window manager has mapped it:
// before that, the request would be for a window it does not manage yet.
class KeyboardOnceShown final : public QObject
{
public:
    KeyboardOnceShown(BalloonWindow *window, quint32 actTime)
        : QObject(window->windowHandle()), m_window(window), m_actTime(actTime)
    {
        window->windowHandle()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *handle = static_cast<QWindow *>(watched);
        if (event->type() == QEvent::Expose && handle->isExposed()) {
            if (m_window)
                m_window->takeKeyboard(m_actTime);
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<BalloonWindow> m_window;
    const quint32 m_actTime;
};

} // namespace

Balloons::Balloons(TimerSource &timers, const Clock &clock, QObject *parent)
    : QObject(parent), m_timers(timers), m_clock(clock)
{
}

Balloons::~Balloons()
{
    // Windows first: their views hold the host and the environment.
    m_controller.reset();
}

void Balloons::attach(CardStore &store, MemoryIndex &memory, BalloonHost host)
{
    m_controller.reset();
    m_host = std::move(host);
    m_host.openAsWindow = [this](const QUuid &card) { openAsWindow(card); };
    m_environment = std::make_unique<DesktopBalloonEnvironment>(store, m_host);
    auto makeSurface = [this, &store, &memory](BalloonState &state) -> std::unique_ptr<BalloonSurface> {
        auto window = std::make_unique<BalloonWindow>(state);
        // Made inside the window: a screen reader hears nothing of its making (ReaderQuiet).
        auto *view = new BalloonView(state, store, memory, m_host, m_timers, m_clock, window.get());
        window->setView(view, view->answerArea());
        QObject::connect(view, &BalloonView::keyboardWanted, window.get(),
                         [target = window.get()] { target->takeKeyboard(); });
        new AnswerAnnouncer(state, store, window.get());
        CaptureHiding::registerWindow(window.get());
        return window;
    };
    m_controller = std::make_unique<BalloonController>(*m_environment, makeSurface, m_timers, m_clock);
    LastPress::shared();
    // A compositing manager that comes or goes while a balloon is faded changes how it shows.
    connect(&CompositingWatch::shared(), &CompositingWatch::changed, m_controller.get(),
            &BalloonController::followTranslucency);
}

void Balloons::detach()
{
    m_controller.reset();
    m_environment.reset();
}

BalloonView *Balloons::currentView() const
{
    if (!m_controller || !m_controller->current())
        return nullptr;
    auto *window = dynamic_cast<BalloonWindow *>(&m_controller->current()->surface());
    return window ? window->findChild<BalloonView *>() : nullptr;
}

void Balloons::show(const QUuid &card, const std::optional<QUuid> &turn, const std::optional<QRectF> &anchor)
{
    if (!m_controller) {
        appLogger().info(QStringLiteral("balloon asked for before the balloons were attached: not shown"));
        return;
    }
    m_controller->show(card, turn, anchor);
}

void Balloons::prepare()
{
    BalloonWarmUp::run();
}

void Balloons::prepareForSelection()
{
    BalloonWarmUp::warmFonts();
}

bool Balloons::hasCurrent() const
{
    return m_controller && m_controller->current();
}

bool Balloons::isCurrentFaded() const
{
    return hasCurrent() && m_controller->current()->isFaded;
}

void Balloons::closeCurrent()
{
    if (m_controller)
        m_controller->closeCurrent();
}

void Balloons::forget(const QList<QUuid> &cards)
{
    if (m_controller)
        m_controller->forget(cards);
}

void Balloons::closeAll()
{
    if (m_controller)
        m_controller->closeAll();
}

void Balloons::clickedElsewhere()
{
    if (m_controller)
        m_controller->clickedElsewhere();
}

void Balloons::toggle()
{
    if (m_controller)
        m_controller->toggle();
}

void Balloons::scroll(int direction)
{
    // Only the four scrolling nudges move the balloon.
    if (m_controller && direction >= Nudge::Down && direction <= Nudge::Bottom)
        m_controller->scroll(Nudge(Nudge::Value(direction)));
}

void Balloons::unfade(bool peek)
{
    if (!m_controller || !m_controller->current())
        return;
    m_controller->unfade(m_controller->current(), peek);
}

void Balloons::openAsWindow(const QUuid &card)
{
    if (!m_controller)
        return;
    // Asked from a window of ours that has the keyboard (History's "Open in a window",
    // a recent answer in the menu window), the user works in Brindlark, not in another
    // application: the card's window takes the keyboard, and a screen reader reads it.
    // Asked while another application has the keyboard (a balloon beside a selection),
    // the keyboard stays there.
    // Qt's own word on the active window can lag behind the server's: the act that
    // asked is what counts.
    const bool fromOwnWindow = LastPress::shared().actInActiveWindow();
    m_controller->openAsWindow(card);
    BalloonPanel *panel = m_controller->kept(card);
    auto *window = panel ? dynamic_cast<BalloonWindow *>(&panel->surface()) : nullptr;
    if (!fromOwnWindow || !window || !window->windowHandle())
        return;
    if (window->windowHandle()->isExposed())
        window->takeKeyboard(LastPress::shared().time());
    else
        new KeyboardOnceShown(window, LastPress::shared().time());
}

void Balloons::applyCaptureHiding(bool hidden)
{
    CaptureHiding::apply(hidden);
}
