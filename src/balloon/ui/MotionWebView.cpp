/*
 * Shows an animation page that another process draws into a native child window, the socket.
 * Content is stored by setContent, and a page is attached only while the view is visible; hiding
 * or destroying the view gives the page back. m_id is the page held, 0 for none, and m_loaded is
 * the key of the document last sent to it. Since the socket sits directly on the top-level window,
 * placeSocket has to follow moves, scrolling and masks itself. On failure fallBack switches for
 * good to a painted still picture.
 */
#include "balloon/ui/MotionWebView.h"

#include "balloon/ui/BlockContext.h"
#include "balloon/ui/MotionHost.h"
#include "motion/MotionDocument.h"
#include "platform/AnswerFonts.h"
#include "platform/Log.h"
#include "platform/Symbols.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QAbstractScrollArea>
#include <QPainter>
#include <QWindow>

#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>

namespace {

const Logger &motionLogger()
{
    static const Logger logger(QStringLiteral("motion"));
    return logger;
}

xcb_connection_t *x11Connection()
{
    // Null on a platform other than X11, and the callers then skip their X11 work.
    if (auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        return x11->connection();
    return nullptr;
}

// Hands the windows inside `window` (the animation process's page) back to the
// root, unmapped: the page's own process closes it, and it is not destroyed with
// our window under that process's feet.
void releaseChildren(quintptr window)
{
    xcb_connection_t *connection = x11Connection();
    if (!connection || window == 0)
        return;
    // Waits for the server's answer; the reply is null if the window no longer exists, and
    // otherwise has to be freed.
    auto *tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, xcb_window_t(window)), nullptr);
    if (!tree)
        return;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        // Unmapped first, because the server maps a mapped window again after reparenting, and the
        // page would appear on the desktop as a window of its own.
        xcb_unmap_window(connection, children[i]);
        xcb_reparent_window(connection, children[i], tree->root, 0, 0);
    }
    std::free(tree);
    // Sent out now, before the caller tells the host to close the page.
    xcb_flush(connection);
}

} // namespace

MotionWebView::MotionWebView(const BlockContext &context, qreal opacity, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_opacity(opacity)
{
    setAttribute(Qt::WA_NoSystemBackground);
    MotionHost &host = MotionHost::shared();
    // The host's signals reach every view, so each handler compares the id with its own. After a
    // detach m_id is 0 and late replies match nothing.
    connect(&host, &MotionHost::loaded, this, [this](qint64 id, const QString &key, bool ok) {
        if (id == m_id)
            Q_EMIT pageLoaded(key, ok);
    });
    connect(&host, &MotionHost::sized, this, [this](qint64 id, QSize size) {
        if (id == m_id)
            Q_EMIT pageSized(size);
    });
    connect(&host, &MotionHost::failed, this, [this](qint64 id) {
        if (id == m_id)
            fallBack();
    });
}

MotionWebView::~MotionWebView()
{
    // Must happen here, while the socket still exists: the QWidget destructor deletes it, and a
    // page still inside would be destroyed with it.
    detach();
}

void MotionWebView::setContent(const QString &html, int replay, bool dark)
{
    m_html = html;
    m_replay = replay;
    m_dark = dark;
    m_hasContent = true;
    // With a page open the content goes to it at once; a visible view without one attaches first.
    // A hidden view just stores it for showEvent, and a failed one does not try again.
    if (m_id)
        apply();
    else if (isVisible() && !m_failed)
        attach();
}

void MotionWebView::setShape(const QRegion &shape)
{
    m_shape = shape;
    setMask(shape);
    placeSocket();
}

void MotionWebView::followAncestors()
{
    // Moving a widget sends no move event to its children, so scrolling is noticed only by
    // watching the ancestors, up to and including the window.
    for (QWidget *ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        ancestor->installEventFilter(this);
        m_ancestors << ancestor;
        if (ancestor->isWindow())
            break;
    }
}

bool MotionWebView::eventFilter(QObject *watched, QEvent *event)
{
    if (m_socket && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        placeSocket();
    // Events are observed and not consumed, so the ancestors still handle them.
    return QWidget::eventFilter(watched, event);
}

void MotionWebView::placeSocket()
{
    if (!m_socket || !m_socket->internalWinId() || m_failed)
        return;
    // The native window sits on the balloon's window: put it where this widget is,
    // and show only the part inside the scrolling area (and the card's corners).
    QRegion visible(rect());
    // Each scroll area above cuts the region down to its viewport. If a view 300 high has its
    // first 50 rows scrolled out at the top, the viewport starts at y 50 in this widget's
    // coordinates and 250 rows stay visible.
    for (QWidget *ancestor = parentWidget(); ancestor && !ancestor->isWindow(); ancestor = ancestor->parentWidget())
        if (auto *area = qobject_cast<QAbstractScrollArea *>(ancestor))
            visible &= QRect(mapFrom(area->viewport(), QPoint(0, 0)), area->viewport()->size());
    if (!m_shape.isEmpty())
        visible &= m_shape;
    if (QWindow *handle = m_socket->windowHandle()) {
        // The socket's native parent is the top-level window, so its position is given in that
        // window's coordinates, not in this widget's.
        const QPoint at = mapTo(window(), QPoint());
        if (handle->position() != at)
            handle->setPosition(at);
    }
    // Scrolled out completely: the page stays attached, and a later call shows the socket again.
    if (visible.isEmpty()) {
        m_socket->hide();
        return;
    }
    m_socket->setMask(visible);
    if (isVisible() && m_id)
        m_socket->show();
}

void MotionWebView::restyle()
{
    update();
}

void MotionWebView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_hasContent && !m_failed && !m_id)
        attach();
}

void MotionWebView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // The page is given up, not paused; the next show attaches a new one and the animation begins
    // again.
    detach();
}

void MotionWebView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (!m_socket)
        return;
    m_socket->setGeometry(rect());
    placeSocket();
    if (m_id)
        MotionHost::shared().resize(m_id, size());
}

void MotionWebView::attach()
{
    if (!MotionHost::canEmbed()) {
        fallBack();
        return;
    }
    if (!m_socket) {
        m_socket = new QWidget(this);
        // Only this one window is native: making the balloon's widgets native would
        // clip it to their own, looser, geometry. Its place and visible part follow
        // the widgets above it instead (placeSocket).
        m_socket->setAttribute(Qt::WA_DontCreateNativeAncestors);
        m_socket->setAttribute(Qt::WA_NativeWindow);
        m_socket->setAttribute(Qt::WA_NoSystemBackground);
        m_socket->setAutoFillBackground(false);
        followAncestors();
    }
    // The socket needs its size and place before its window id is handed over, since the page is
    // put inside it.
    m_socket->setGeometry(rect());
    m_socket->show();
    placeSocket();
    const quintptr window = quintptr(m_socket->winId());
    // The animation process must find the window on the server.
    if (xcb_connection_t *connection = x11Connection())
        xcb_flush(connection);
    // At least 1 by 1, because X11 has no windows of zero size and the view may not be laid out
    // yet.
    m_id = MotionHost::shared().attach(window, size().expandedTo(QSize(1, 1)), background());
    // A new page holds no document, so the key is forgotten; otherwise apply would skip unchanged
    // content and leave the page empty.
    m_loaded.clear();
    apply();
}

void MotionWebView::detach()
{
    if (!m_id)
        return;
    const qint64 id = m_id;
    // Cleared first, so that signals about the old page are ignored and a nested detach returns at
    // once. The page's window is taken out of the socket before the host is told to close it.
    m_id = 0;
    m_loaded.clear();
    if (m_socket)
        releaseChildren(quintptr(m_socket->winId()));
    MotionHost::shared().detach(id);
}

void MotionWebView::apply()
{
    if (!m_id || !m_hasContent)
        return;
    // The key stands for document, replay count and appearance. Repeated calls with the same three
    // send nothing, while a replay from 0 to 1 changes the key and loads again.
    const QString key = MotionDocument::loadKey(m_html, m_replay, m_dark);
    if (key == m_loaded)
        return;
    m_loaded = key;
    QString page = MotionDocument::build(m_html, m_dark);
    if (!MotionDocument::fitsEngine(page)) {
        motionLogger().error(QStringLiteral("animation document too large for the web engine: %1 bytes"),
                             {Logger::pub(qint64(page.toUtf8().size()))});
        // An empty page is sent under the same key, so the oversized document is not built and
        // logged again on the next call.
        page.clear();
    }
    MotionHost::shared().load(m_id, page, key, background());
    // Tells that the document was handed over; pageLoaded follows when the process answers.
    Q_EMIT documentLoaded(key);
}

void MotionWebView::fallBack()
{
    if (m_failed)
        return;
    // Detached while the socket is still in place, so that the page's window can be released from
    // it. The flag set next keeps placeSocket and showEvent from bringing the socket back.
    detach();
    m_failed = true;
    if (m_socket)
        m_socket->hide();
    update();
    Q_EMIT fellBack();
}

QColor MotionWebView::background() const
{
    // The card's surface, as the page would have shown it through a transparent background.
    QColor colour = m_context.color(Palette::surface());
    // Made opaque, as the colour is sent by name in the form #rrggbb, which carries no alpha.
    colour.setAlpha(255);
    return colour;
}

void MotionWebView::paintEvent(QPaintEvent *)
{
    // Nothing is painted while a page is shown or awaited, so the card's own surface shows
    // through.
    if (!m_failed)
        return;
    // The still picture: the animation's symbol over a short line, in the muted colour.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor muted = m_context.color(Palette::muted(), m_opacity);
    const QFont font = AnswerFonts::font(13, QFont::Medium);
    const QFontMetricsF metrics(font);
    const QString text = tr("This animation cannot be shown.");
    const int symbol = 36;
    const int gap = 12;
    const int total = symbol + gap + int(std::ceil(metrics.height()));
    // Symbol, gap and text are centred together: at height 300 with a 16 pixel line the total is
    // 64 and the top is 118.
    const int top = (height() - total) / 2;
    painter.drawPixmap(QRect((width() - symbol) / 2, top, symbol, symbol),
                       Symbols::pixmap(QStringLiteral("sparkles"), QSize(symbol, symbol), devicePixelRatioF(), muted));
    painter.setFont(font);
    painter.setPen(muted);
    painter.drawText(QRect(0, top + symbol + gap, width(), int(std::ceil(metrics.height()))),
                     Qt::AlignHCenter | Qt::AlignVCenter, text);
}
