#include "library/LibraryWindowController.h"

#include "app/AppModel.h"
#include "balloon/CaptureHiding.h"
#include "core/AppLanguage.h"
#include "history/MemoryIndex.h"
#include "library/LibraryView.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDataStream>
#include <QEvent>
#include <QGuiApplication>
#include <QKeySequence>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>
#include <QWidget>

LibraryWindowController::LibraryWindowController(QObject *parent)
    : QObject(parent)
{
    m_frameTimer.setSingleShot(true);
    m_frameTimer.setInterval(frameSaveDelayMs);
    connect(&m_frameTimer, &QTimer::timeout, this, &LibraryWindowController::saveFrame);
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
                &LibraryWindowController::saveFrame);
}

LibraryWindowController::~LibraryWindowController()
{
    delete m_window.data();
}

void LibraryWindowController::attach(AppModel &model, OwnClipboard *clipboard)
{
    m_model = &model;
    m_clipboard = clipboard;
}

void LibraryWindowController::show(const std::optional<QUuid> &card, const std::optional<QString> &topic)
{
    if (!m_model || !m_model->showOnMac()) {
        appLogger().info(QStringLiteral("history window not opened: answers are not shown on this computer"));
        return;
    }
    if (card) {
        m_state.setSelection(*card);
        m_state.setTopic(std::nullopt);
        m_state.setQuery(QString());
        m_state.setTab(LibraryState::Tab::List);
    } else if (topic && !topic->trimmed().isEmpty()) {
        // A display name or a name with stray spaces becomes its key; a key stays as it is.
        m_state.setTopic(MemoryIndex::topicKey(*topic));
        m_state.setQuery(QString());
        m_state.setTab(LibraryState::Tab::List);
    }
    if (!m_window)
        makeWindow();
    if (!m_state.selection() && !m_model->store().cards().isEmpty())
        m_state.setSelection(m_model->store().cards().last().id);

    if (m_window->isMinimized())
        m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    // Day titles are worked out again whenever the window comes forward.
    m_view->refreshNow();
}

void LibraryWindowController::close()
{
    if (m_window && m_window->isVisible())
        m_window->close();
}

void LibraryWindowController::makeWindow()
{
    auto *window = new QWidget(nullptr, Qt::Window);
    window->setObjectName(QStringLiteral("BrindlarkHistory"));
    window->setWindowTitle(tr("Brindlark History"));
    window->setLayoutDirection(AppLanguage::appLayoutDirection(m_model->services().uiLanguages));
    window->setMinimumSize(minimumWidth, minimumHeight);
    window->resize(defaultWidth, defaultHeight);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new LibraryView(m_state, *m_model, m_clipboard, window);
    layout->addWidget(m_view);
    m_window = window;
    placeWindow();
    window->installEventFilter(this);
    CaptureHiding::registerWindow(window);
}

namespace {

// The frame a saveGeometry() record holds (its first rectangle); none when it cannot be read.
std::optional<QRect> savedFrame(const QByteArray &saved)
{
    QDataStream stream(saved);
    stream.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0;
    quint16 minor = 0;
    QRect frame;
    stream >> magic >> major >> minor >> frame;
    if (stream.status() != QDataStream::Ok || magic != 0x1D9D0CB || !frame.isValid())
        return std::nullopt;
    return frame;
}

// Whether enough of the frame lies on some screen to grab and move it.
bool onSomeScreen(const QRect &frame)
{
    for (QScreen *screen : QGuiApplication::screens()) {
        const QRect shared = screen->availableGeometry().intersected(frame);
        if (shared.width() >= 100 && shared.height() >= 50)
            return true;
    }
    return false;
}

} // namespace

void LibraryWindowController::placeWindow()
{
    const std::optional<QByteArray> saved = m_model->services().defaults.dataValue(frameKey);
    const std::optional<QRect> frame = saved ? savedFrame(*saved) : std::nullopt;
    // A frame left on a screen that is gone (or never was) does not count.
    if (frame && onSomeScreen(*frame) && m_window->restoreGeometry(*saved)) {
        if (onSomeScreen(m_window->frameGeometry()) && m_window->width() >= minimumWidth
            && m_window->height() >= minimumHeight)
            return;
    }
    m_window->resize(defaultWidth, defaultHeight);
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect centred(QPoint(0, 0), m_window->size());
    centred.moveCenter(area.center());
    // Never above or left of the screen when the screen is smaller than the window.
    centred.moveTopLeft(QPoint(std::max(centred.left(), area.left()), std::max(centred.top(), area.top())));
    m_window->move(centred.topLeft());
}

void LibraryWindowController::saveFrame()
{
    m_frameTimer.stop();
    if (!m_window || !m_model)
        return;
    m_model->services().defaults.setValue(frameKey, m_window->saveGeometry());
}

bool LibraryWindowController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            if (m_window->isVisible())
                m_frameTimer.start();
            break;
        case QEvent::Close:
            saveFrame();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
