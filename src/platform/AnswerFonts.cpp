#include "platform/AnswerFonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

namespace {

// Qt turns point sizes into pixels with the screen's logical dots per inch; with
// high-DPI scaling that is 96 on X11 whatever the physical density, but read it
// rather than assume it.
qreal logicalDpi()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInchY() : 0.0;
    return dpi > 0 ? dpi : 96.0;
}

const QStringList &families(AnswerFonts::Design design)
{
    static const QStringList serif = {QStringLiteral("Noto Serif"), QStringLiteral("DejaVu Serif")};
    static const QStringList mono = {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Sans Mono")};
    static const QStringList general = [] {
        QStringList list = QFontDatabase::systemFont(QFontDatabase::GeneralFont).families();
        list << QStringLiteral("Noto Sans") << QStringLiteral("DejaVu Sans");
        return list;
    }();
    switch (design) {
    case AnswerFonts::Design::Serif:
        return serif;
    case AnswerFonts::Design::Monospaced:
        return mono;
    case AnswerFonts::Design::Default:
        break;
    }
    return general;
}

} // namespace

QFont AnswerFonts::font(qreal points, QFont::Weight weight, Design design)
{
    QFont font;
    font.setFamilies(families(design));
    switch (design) {
    case Design::Serif:
        font.setStyleHint(QFont::Serif);
        break;
    case Design::Monospaced:
        font.setStyleHint(QFont::TypeWriter);
        font.setFixedPitch(true);
        break;
    case Design::Default:
        font.setStyleHint(QFont::SansSerif);
        break;
    }
    font.setPointSizeF(pointSizeForPixels(qMax<qreal>(points, 1.0)));
    font.setWeight(weight);
    return font;
}

qreal AnswerFonts::pixelSize(const QFont &font)
{
    if (font.pixelSize() > 0)
        return font.pixelSize();
    return font.pointSizeF() * logicalDpi() / 72.0;
}

qreal AnswerFonts::pointSizeForPixels(qreal pixels)
{
    return pixels * 72.0 / logicalDpi();
}
