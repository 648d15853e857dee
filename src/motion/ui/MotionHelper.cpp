/*
 * Hosts web pages inside windows of another process, steered by messages read from one descriptor
 * and answered on another. After start(), the notifier calls readChannel(), which drains the
 * descriptor into m_frames and passes each whole message to handle(). Pages live in m_views under
 * the id the other side chose, from open() until close() or the destructor. A failed read or write
 * and a broken stream all end in closeChannel(), after which nothing more is sent.
 */
#include "motion/ui/MotionHelper.h"

#include "motion/ui/MotionPage.h"

#include <QCborValue>
#include <QSocketNotifier>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QQuickWidget>
#include <QWindow>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// A missing or non-integer field reads as 0 and becomes 1; 20000 becomes 16384. Clamping happens
// in 64 bits, before the narrowing to int.
QSize sizeIn(const QCborMap &message)
{
    return QSize(int(qBound(qint64(1), message.value(QLatin1String("w")).toInteger(), qint64(16384))),
                 int(qBound(qint64(1), message.value(QLatin1String("h")).toInteger(), qint64(16384))));
}

// A missing or unreadable colour falls back to transparent.
QColor colourIn(const QCborMap &message)
{
    const QColor colour = QColor::fromString(message.value(QLatin1String("bg")).toString());
    return colour.isValid() ? colour : QColor(Qt::transparent);
}

} // namespace

MotionHelper::MotionHelper(int readFd, int writeFd, QObject *parent)
    : QObject(parent)
    , m_in(readFd)
    , m_out(writeFd)
{
    ::fcntl(m_in, F_SETFL, ::fcntl(m_in, F_GETFL) | O_NONBLOCK);
}

MotionHelper::~MotionHelper()
{
    // close() erases the entry it is given, which is what ends this loop.
    while (!m_views.empty())
        close(m_views.begin()->first);
}

void MotionHelper::start()
{
    m_notifier = new QSocketNotifier(m_in, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &MotionHelper::readChannel);
    send(QCborMap{{QLatin1String("do"), QLatin1String("ready")}});
}

void MotionHelper::readChannel()
{
    char buffer[64 * 1024];
    // Reads until the descriptor has no more to give. This relies on the O_NONBLOCK set in the
    // constructor: without it the last read would block the event loop.
    for (;;) {
        const ssize_t got = ::read(m_in, buffer, sizeof buffer);
        if (got > 0) {
            m_frames.append(QByteArray(buffer, qsizetype(got)));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        closeChannel(); // end of the channel, or an error on it
        return;
    }
    // One pass may have brought several messages, or only part of one, which then waits in
    // m_frames for the next activation.
    while (const std::optional<QCborMap> message = m_frames.next()) {
        handle(*message);
        // Handling a message can send an answer, and a failed write closes the channel in the
        // middle of this loop.
        if (m_closed)
            return;
    }
    if (m_frames.broken())
        closeChannel();
}

void MotionHelper::handle(const QCborMap &message)
{
    const QString what = message.value(QLatin1String("do")).toString();
    const qint64 id = message.value(QLatin1String("id")).toInteger();
    if (what == QLatin1String("open"))
        open(id, quintptr(message.value(QLatin1String("parent")).toInteger()), sizeIn(message), colourIn(message));
    else if (what == QLatin1String("load"))
        load(id, message.value(QLatin1String("document")).toString(), message.value(QLatin1String("key")).toString(),
             colourIn(message));
    else if (what == QLatin1String("size"))
        resize(id, sizeIn(message));
    else if (what == QLatin1String("close"))
        close(id);
}

void MotionHelper::send(const QCborMap &message)
{
    if (m_closed)
        return;
    const QByteArray frame = MotionFrames::encode(message);
    qsizetype written = 0;
    // A write may take only part of the frame; the rest must follow before any other frame, or the
    // reader loses the message boundaries.
    while (written < frame.size()) {
        const ssize_t done = ::write(m_out, frame.constData() + written, size_t(frame.size() - written));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            closeChannel();
            return;
        }
        written += done;
    }
}

void MotionHelper::open(qint64 id, quintptr parent, QSize size, const QColor &background)
{
    // An id already in use keeps its page, and the request is dropped without an answer.
    if (m_views.count(id) || parent == 0)
        return;
    View view;
    auto *filter = new MotionPage::RequestFilter();
    view.filter = filter;
    view.profile = MotionPage::makeProfile(filter);
    // The page gets no parent, so that close() alone decides when it is deleted.
    view.page = new MotionPage(view.profile, nullptr);
    // The page sits in another process's window and cannot be see-through: it is
    // drawn over the colour of the card behind it.
    view.page->setBackgroundColor(background);
    view.view = new QWebEngineView();
    view.view->setWindowFlags(Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    view.view->setAttribute(Qt::WA_ShowWithoutActivating);
    view.view->setAttribute(Qt::WA_X11DoNotAcceptFocus);
    view.view->setContextMenuPolicy(Qt::NoContextMenu);
    view.view->setFocusPolicy(Qt::NoFocus);
    view.view->setAcceptDrops(false);
    view.view->setPage(view.page);
    view.view->resize(size);
    // The engine draws through a texture: say so before the window exists, or Qt makes
    // the window again when the engine's drawing widget arrives, as a top-level one.
    auto *primer = new QQuickWidget(view.view);
    primer->setAttribute(Qt::WA_DontShowOnScreen);
    primer->hide();
    // Asking for the id forces the native window into being; until then windowHandle() would be
    // null and could not be given a parent.
    view.view->winId();
    view.parent = QWindow::fromWinId(WId(parent));
    view.view->windowHandle()->setParent(view.parent);
    view.view->move(0, 0);
    view.view->show();

    connect(view.page, &QWebEnginePage::loadFinished, this, [this, id](bool ok) {
        // Looks the page up by id instead of capturing the view, since the entry may be gone by
        // the time the signal comes.
        const auto found = m_views.find(id);
        if (found == m_views.end())
            return;
        send(QCborMap{{QLatin1String("do"), QLatin1String("loaded")},
                      {QLatin1String("id"), id},
                      {QLatin1String("key"), found->second.key},
                      {QLatin1String("ok"), ok}});
    });
    connect(view.page, &QWebEnginePage::renderProcessTerminated, this,
            [this, id](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                if (status != QWebEnginePage::NormalTerminationStatus)
                    send(QCborMap{{QLatin1String("do"), QLatin1String("gone")}, {QLatin1String("id"), id}});
            });
    m_views.emplace(id, view);
}

void MotionHelper::load(qint64 id, const QString &document, const QString &key, const QColor &background)
{
    const auto found = m_views.find(id);
    if (found == m_views.end())
        return;
    // The key is stored before the load starts, because the loadFinished handler reads it from
    // here.
    found->second.key = key;
    found->second.page->setBackgroundColor(background);
    found->second.page->show(document);
}

void MotionHelper::resize(qint64 id, QSize size)
{
    const auto found = m_views.find(id);
    if (found == m_views.end())
        return;
    found->second.view->resize(size);
    // Reports the size the widget really has, which its own size limits may have kept from the
    // requested one.
    const QSize now = found->second.view->size();
    send(QCborMap{{QLatin1String("do"), QLatin1String("sized")},
                  {QLatin1String("id"), id},
                  {QLatin1String("w"), now.width()},
                  {QLatin1String("h"), now.height()}});
}

void MotionHelper::close(qint64 id)
{
    const auto found = m_views.find(id);
    if (found == m_views.end())
        return;
    View view = found->second;
    // The entry goes first, so a signal raised during the deletions below finds no view and sends
    // nothing.
    m_views.erase(found);
    // The page goes before its profile.
    delete view.view;
    delete view.page;
    delete view.profile;
    // The profile uses the filter without owning it, so the filter has to outlast it.
    delete view.filter;
    // Last, because a QWindow deletes its child windows, and the view's window was made a child of
    // this one.
    delete view.parent;
}

void MotionHelper::closeChannel()
{
    if (m_closed)
        return;
    // Set before the signal, so that channelClosed() is emitted at most once.
    m_closed = true;
    // The notifier must be silenced: a descriptor at its end stays readable and would fire again
    // and again. It is null when start() was never called.
    if (m_notifier)
        m_notifier->setEnabled(false);
    Q_EMIT channelClosed();
}
