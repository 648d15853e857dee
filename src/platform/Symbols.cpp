/*
 * Turns a symbol's name into a pixmap of one colour. The name picks an entry in a table, the
 * entry's picture is resolved to an SVG file for the writing direction, and the file is rendered,
 * recoloured and kept in QPixmapCache. Symbols::icon wraps only the name and tint in an icon
 * engine, which walks that path again at every paint, so palette, direction and table changes show
 * up without new icons; Symbols::pixmap walks it once. The table, the theme's file list and the
 * results of picture checks are function-local statics, filled on first use and shared without a
 * lock.
 */
#include "platform/Symbols.h"

#include "platform/Log.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmapCache>
#include <QSet>
#include <QStandardPaths>
#include <QSvgRenderer>

namespace {

struct Entry
{
    // Either a path starting with ':' or '/', or a bare theme icon name with its "-symbolic" part.
    // fileForPicture tells them apart by that first character alone.
    QString picture;
    // The slash is painted by render over the plain picture, so no second SVG is needed for it.
    bool slashed = false;
};

const Logger &symbolsLogger()
{
    static const Logger logger(QStringLiteral("symbols"));
    return logger;
}

// Pictures without an "-symbolic" theme name are drawn for Brindlark (src/platform/icons).
QString own(const char *file)
{
    // own("pencil") gives ":/symbols/pencil.svg"; the leading ':' is what makes fileForPicture
    // take it as a path and not look it up in the theme.
    return QStringLiteral(":/symbols/") + QLatin1String(file) + QStringLiteral(".svg");
}

// Handed out as a mutable reference because Symbols::add writes into it. An insert can invalidate
// iterators, so look an entry up and use it before anything is added.
QHash<QString, Entry> &table()
{
    static QHash<QString, Entry> symbols = [] {
        QHash<QString, Entry> t;
        // Appends the suffix itself, so the rows below give "view-pin" and the entry holds
        // "view-pin-symbolic".
        auto theme = [&t](const char *name, const char *icon) {
            t.insert(QLatin1String(name), {QLatin1String(icon) + QStringLiteral("-symbolic"), false});
        };
        auto drawn = [&t](const char *name, const char *file) { t.insert(QLatin1String(name), {own(file), false}); };
        // Takes the picture exactly as stored, unlike the two helpers above: a theme icon passed
        // here must already carry "-symbolic".
        auto slashed = [&t](const char *name, const QString &picture) { t.insert(QLatin1String(name), {picture, true}); };

        // The application and its modes.
        drawn("highlighter", "highlighter");
        slashed("pencil.slash", own("pencil"));
        drawn("sparkle", "sparkle");
        drawn("sparkles", "sparkles");
        drawn("text.magnifyingglass", "text.magnifyingglass");
        drawn("checkmark.bubble", "checkmark.bubble");
        drawn("lightbulb", "lightbulb");
        drawn("lightbulb.fill", "lightbulb.fill");
        theme("text.alignleft", "format-justify-left");
        drawn("character.bubble", "character.bubble");
        drawn("text.bubble", "text.bubble");
        drawn("slider.horizontal.3", "slider.horizontal.3");
        drawn("square.stack.3d.up", "square.stack.3d.up");

        // Built-in modes.
        drawn("moon", "moon");
        drawn("graduationcap", "graduationcap");

        // Answer callouts.
        drawn("pin.fill", "pin.fill");
        drawn("arrow.right.circle.fill", "arrow.right.circle.fill");
        drawn("questionmark.circle.fill", "questionmark.circle.fill");
        drawn("text.quote", "text.quote");
        drawn("checkmark.circle.fill", "checkmark.circle.fill");

        // Window buttons and actions.
        theme("xmark", "window-close");
        drawn("xmark.circle", "xmark.circle");
        theme("pin", "view-pin");
        theme("checkmark", "object-select");
        drawn("checkmark.circle", "checkmark.circle");
        theme("doc.on.doc", "edit-copy");
        theme("doc.on.clipboard", "edit-paste");
        theme("arrow.clockwise", "view-refresh");
        theme("arrow.counterclockwise", "object-rotate-left");
        theme("stop.fill", "media-playback-stop");
        drawn("paperplane", "paperplane");
        drawn("paperplane.fill", "paperplane.fill");
        theme("arrow.up", "go-up");
        theme("arrow.down.circle", "software-update-available");
        theme("exclamationmark.arrow.circlepath", "software-update-urgent");
        theme("exclamationmark.triangle.fill", "dialog-warning");
        drawn("arrow.left.and.right", "arrow.left.and.right");
        drawn("arrow.up.arrow.down", "arrow.up.arrow.down");
        theme("text.append", "view-wrapped");
        theme("arrow.down.right.and.arrow.up.left", "view-restore");
        theme("arrow.up.left.and.arrow.down.right", "view-fullscreen");
        theme("chevron.forward", "go-next");
        theme("ellipsis", "view-more-horizontal");
        drawn("minus.circle", "minus.circle");
        theme("trash", "user-trash");
        drawn("link", "link");
        theme("magnifyingglass", "edit-find");
        theme("text.cursor", "insert-text");
        theme("largecircle.fill.circle", "radio-checked");
        drawn("circle", "circle");
        theme("square.and.pencil", "document-edit");
        drawn("play.rectangle", "play.rectangle");

        // Settings rows and notices.
        theme("gearshape", "emblem-system");
        theme("power", "system-shutdown");
        theme("arrow.up.forward.app", "go-jump");
        drawn("globe", "globe");
        theme("menubar.rectangle", "focus-top-bar");
        theme("accessibility", "preferences-desktop-accessibility");
        theme("keyboard", "input-keyboard");
        drawn("bubble.left.and.bubble.right", "bubble.left.and.bubble.right");
        theme("timer", "preferences-system-time");
        drawn("cpu", "cpu");
        theme("speedometer", "power-profile-performance");
        drawn("bolt", "bolt");
        theme("textformat", "font-x-generic");
        theme("textformat.size", "preferences-desktop-font");
        theme("eye", "view-reveal");
        // Has a theme icon of its own, so it is not marked slashed; render would otherwise paint a
        // second stroke across it.
        theme("eye.slash", "view-conceal");
        theme("macwindow.on.rectangle", "focus-windows");
        drawn("cursorarrow.rays", "cursorarrow.rays");
        drawn("cursorarrow.click", "cursorarrow.click");
        theme("clock.arrow.circlepath", "document-open-recent");
        drawn("tray.full", "tray.full");
        theme("rectangle.on.rectangle", "view-dual");
        slashed("rectangle.on.rectangle.slash", QStringLiteral("view-dual-symbolic"));
        theme("square.grid.2x2", "view-app-grid");
        theme("hand.raised.fill", "preferences-system-privacy");
        theme("key.fill", "dialog-password");
        theme("wifi.exclamationmark", "network-wireless-no-route");
        drawn("megaphone", "megaphone");
        drawn("point.3.connected.trianglepath.dotted", "point.3.connected.trianglepath.dotted");
        drawn("ipad.and.iphone", "ipad.and.iphone");
        slashed("ipad.and.iphone.slash", own("ipad.and.iphone"));
        drawn("hand.tap", "hand.tap");
        return t;
    }();
    return symbols;
}

// Adwaita's symbolic icons by name, from every data folder that holds the theme.
const QHash<QString, QString> &adwaitaFiles()
{
    // The folders are walked once, at the first theme lookup. Icons installed after that are not
    // seen until the program restarts.
    static const QHash<QString, QString> files = [] {
        QHash<QString, QString> found;
        QStringList roots = QStandardPaths::locateAll(QStandardPaths::GenericDataLocation,
                                                      QStringLiteral("icons/Adwaita/scalable"),
                                                      QStandardPaths::LocateDirectory);
        // Covers an environment whose data folders leave out /usr/share. If the folder was already
        // located it is walked twice, which changes nothing because the first file found for a
        // name stays.
        roots << QStringLiteral("/usr/share/icons/Adwaita/scalable");
        for (const QString &root : std::as_const(roots)) {
            QDirIterator it(root, {QStringLiteral("*.svg")}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QFileInfo info(it.next());
                const QString base = info.completeBaseName();
                // Earlier roots win. Qt lists the user's own data folder before the system ones,
                // so a copy of the theme there takes precedence.
                if (!found.contains(base))
                    found.insert(base, info.filePath());
            }
        }
        return found;
    }();
    return files;
}

// Gives the file to render, or an empty string when there is none; render and resolves both treat
// the empty string as "no picture". A missing mirrored variant is no failure: the plain picture is
// used.
QString fileForPicture(const QString &picture, Qt::LayoutDirection direction)
{
    if (picture.startsWith(u':') || picture.startsWith(u'/')) {
        if (direction == Qt::RightToLeft) {
            QString rtl = picture;
            // The 4 is the length of ".svg": ":/symbols/link.svg" becomes
            // ":/symbols/link-rtl.svg". A path given to Symbols::add needs an extension of that
            // length for its variant to be found.
            rtl.insert(rtl.size() - 4, QStringLiteral("-rtl"));
            if (QFileInfo::exists(rtl))
                return rtl;
        }
        return QFileInfo::exists(picture) ? picture : QString();
    }
    const auto &files = adwaitaFiles();
    if (direction == Qt::RightToLeft) {
        // The theme spells its mirrored variants two ways.
        QString inner = picture;
        // For "go-next-symbolic" the names tried are "go-next-symbolic-rtl", then
        // "go-next-rtl-symbolic".
        inner.replace(QStringLiteral("-symbolic"), QStringLiteral("-rtl-symbolic"));
        for (const QString &variant : {picture + QStringLiteral("-rtl"), inner}) {
            const auto found = files.constFind(variant);
            if (found != files.cend())
                return *found;
        }
    }
    return files.value(picture);
}

// An invalid tint means "follow the palette". A valid one wins over the palette and, when
// disabled, keeps 40% of its alpha: 1.0 becomes 0.4 and 0.5 becomes 0.2. Modes other than Disabled
// all look the same.
QColor effectiveTint(const QColor &tint, QIcon::Mode mode, const QPalette &palette = QGuiApplication::palette())
{
    if (tint.isValid()) {
        if (mode != QIcon::Disabled)
            return tint;
        QColor faded = tint;
        faded.setAlphaF(tint.alphaF() * 0.4f);
        return faded;
    }
    return palette.color(mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active, QPalette::WindowText);
}

// Renders a picture at an exact pixel size in one colour.
QPixmap render(const QString &file, bool slashed, const QSize &pixels, const QColor &colour)
{
    if (file.isEmpty() || pixels.isEmpty())
        return QPixmap();
    // Everything that changes the pixels belongs in this key. With the colour in it, a theme
    // switch asks for a new pixmap and never gets one in the old colour. The device pixel ratio is
    // left out because sizes here are already real pixels; callers set the ratio on their own
    // copy, which detaches from the cached one.
    const QString key = QStringLiteral("brindlark-symbol:%1:%2x%3:%4:%5")
                            .arg(file)
                            .arg(pixels.width())
                            .arg(pixels.height())
                            .arg(colour.rgba(), 8, 16)
                            .arg(slashed ? 1 : 0);
    QPixmap cached;
    if (QPixmapCache::find(key, &cached))
        return cached;

    QSvgRenderer renderer(file);
    // This result is not cached, so an unreadable file is parsed again at each call.
    if (!renderer.isValid())
        return QPixmap();
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the recolouring below depends on the alpha of the
    // untouched ones being zero.
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is moved into the pixmap.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Keep the picture's proportions, centred in the square.
        QSizeF drawn = renderer.viewBoxF().size();
        // Without a usable view box the scaling below would have no proportions to keep, so the
        // SVG's default size stands in.
        if (drawn.isEmpty())
            drawn = QSizeF(renderer.defaultSize());
        // A 24x12 view box in 16x16 pixels becomes 16x8, and the target then starts at (0, 4).
        drawn.scale(QSizeF(pixels), Qt::KeepAspectRatio);
        const QRectF target((pixels.width() - drawn.width()) / 2.0, (pixels.height() - drawn.height()) / 2.0,
                            drawn.width(), drawn.height());
        renderer.render(&painter, target);

        if (slashed) {
            // A gap cut along the diagonal, then the slash itself inside it.
            const qreal unit = pixels.width() / 16.0;
            const QLineF line(target.left() + 1.5 * unit, target.top() + 1.5 * unit, target.right() - 1.5 * unit,
                              target.bottom() - 1.5 * unit);
            // The gap has to be cut before the slash is drawn, or it would erase the slash. Clear
            // ignores the pen's colour; only the stroke's shape counts.
            painter.setCompositionMode(QPainter::CompositionMode_Clear);
            painter.setPen(QPen(Qt::black, 3.6 * unit, Qt::SolidLine, Qt::RoundCap));
            // Shifted upwards, so the gap is wider above the slash than below it: on a square
            // picture about 1.7 units stay clear above and 0.4 below.
            painter.drawLine(line.translated(0, -0.9 * unit));
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            painter.setPen(QPen(Qt::black, 1.5 * unit, Qt::SolidLine, Qt::RoundCap));
            painter.drawLine(line);
        }

        // One colour: keep the shape's coverage, replace its colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // Comes last so that the black slash is recoloured along with the picture. The colour's
        // alpha multiplies the coverage: an edge pixel at 0.5 under a tint of 0.4 ends at 0.2.
        painter.fillRect(image.rect(), colour);
    }
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

// Keeps no pixels and no table entry, only what is needed to look them up again. All drawing goes
// through drawn(), and the cache in render keeps repeated paints cheap.
class SymbolEngine final : public QIconEngine
{
public:
    SymbolEngine(QString name, QColor tint)
        : m_name(std::move(name))
        , m_tint(tint)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override
    {
        QPaintDevice *device = painter->device();
        const qreal ratio = device ? device->devicePixelRatioF() : 1.0;
        // On a widget the widget's own palette decides, as it is when painted; the
        // widget is reached as an object, this layer knowing no widget classes.
        QPalette palette = QGuiApplication::palette();
        // QWidget derives from both QPaintDevice and QObject, so the dynamic_cast can cross from
        // one base to the other. For other devices the application palette stays in use.
        if (device && device->devType() == QInternal::Widget)
            if (const auto *widget = dynamic_cast<const QObject *>(device))
                palette = widget->property("palette").value<QPalette>();
        // Rendered in real pixels to stay sharp: a 16x16 rect at ratio 2.0 asks for 32x32, and
        // drawPixmap fits it back into the rect.
        QPixmap pm = drawn(rect.size() * ratio, mode, palette);
        pm.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, pm);
    }

    // No paint device is known here, so a palette set on a single widget has no effect on this
    // path; `size` is used as pixels.
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State) override
    {
        return drawn(size, mode, QGuiApplication::palette());
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // 16x16 at scale 2.0 yields 32x32 pixels marked with ratio 2, which still lays out as
        // 16x16.
        QPixmap pm = pixmap(size * scale, mode, state);
        pm.setDevicePixelRatio(scale);
        return pm;
    }

    // An SVG can be rendered at any size, so the requested one is always granted.
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }
    QString key() const override { return QStringLiteral("brindlark-symbol"); }
    QString iconName() override { return m_name; }
    bool isNull() override { return !Symbols::resolves(m_name); }
    // QIcon calls this when a shared icon must detach; the caller owns the new engine.
    QIconEngine *clone() const override { return new SymbolEngine(m_name, m_tint); }

private:
    QPixmap drawn(const QSize &size, QIcon::Mode mode, const QPalette &palette) const
    {
        const auto entry = table().constFind(m_name);
        // An unknown name gives a null pixmap, and so does an empty file name in render.
        if (entry == table().cend())
            return QPixmap();
        const QString file = fileForPicture(entry->picture, QGuiApplication::layoutDirection());
        return render(file, entry->slashed, size, effectiveTint(m_tint, mode, palette));
    }

    QString m_name;
    QColor m_tint;
};

} // namespace

QIcon Symbols::icon(const QString &name, const QColor &tint)
{
    if (!resolves(name)) {
        // Logs each missing name once, however often its icon is asked for.
        static QSet<QString> reported;
        if (!reported.contains(name)) {
            reported.insert(name);
            symbolsLogger().error(QStringLiteral("no picture for the symbol %1"), {Logger::pub(name)});
        }
        return QIcon();
    }
    // QIcon takes ownership of the engine.
    return QIcon(new SymbolEngine(name, tint));
}

// Does not go through resolves, so an unknown name or missing file gives a null pixmap without a
// log line. Size 20x20 at ratio 1.5 renders 30x30 pixels. The tint is applied as for an enabled
// icon.
QPixmap Symbols::pixmap(const QString &name, const QSize &size, qreal devicePixelRatio, const QColor &tint)
{
    const auto entry = table().constFind(name);
    if (entry == table().cend())
        return QPixmap();
    const QString file = fileForPicture(entry->picture, QGuiApplication::layoutDirection());
    QPixmap pm = render(file, entry->slashed, size * devicePixelRatio, effectiveTint(tint, QIcon::Normal));
    pm.setDevicePixelRatio(devicePixelRatio);
    return pm;
}

bool Symbols::contains(const QString &name)
{
    return table().contains(name);
}

bool Symbols::resolves(const QString &name)
{
    const auto entry = table().constFind(name);
    if (entry == table().cend())
        return false;
    // Keyed by picture, not by name: names that share a picture share one check, and a name given
    // a new picture by Symbols::add is checked afresh. Failures are remembered too, so a file that
    // appears later stays unresolved until restart.
    static QHash<QString, bool> checked;
    const auto known = checked.constFind(entry->picture);
    if (known != checked.cend())
        return *known;
    // Only the plain picture is checked; a mirrored variant is not parsed here.
    const QString file = fileForPicture(entry->picture, Qt::LeftToRight);
    const bool ok = !file.isEmpty() && QSvgRenderer(file).isValid();
    checked.insert(entry->picture, ok);
    return ok;
}

QStringList Symbols::names()
{
    QStringList all = table().keys();
    // QHash returns its keys in no fixed order.
    all.sort();
    return all;
}

void Symbols::add(const QString &name, const QString &picture, bool slashed)
{
    // Icons already handed out draw the new picture at their next paint, since their engine looks
    // the name up each time.
    table().insert(name, {picture, slashed});
}

QString Symbols::pictureFile(const QString &name, Qt::LayoutDirection direction)
{
    // Reports a file that exists, not that it is a readable SVG; resolves checks that.
    const auto entry = table().constFind(name);
    return entry == table().cend() ? QString() : fileForPicture(entry->picture, direction);
}
