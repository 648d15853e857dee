/*
 * Holds the fixed dark and light values behind each named colour and picks one by the desktop's
 * appearance. The macro turns each table row into an accessor that returns a reference to one
 * shared pair; resolving that pair is a separate step, so a view can keep the reference while the
 * appearance changes. Palette::all() lists the same pairs with their names.
 */
#include "balloon/Palette.h"

#include "platform/Appearance.h"

namespace {

QColor hex(QRgb value, float alpha = 1.0f)
{
    QColor color = QColor::fromRgb(value);
    // fromRgb() ignores the top byte of the value and makes the colour opaque, so a plain 0xRRGGBB
    // works and translucency comes only from `alpha`.
    color.setAlphaF(alpha);
    return color;
}

} // namespace

QColor Palette::Color::current() const
{
    // Asks for the appearance at every call and stores nothing; a caller that keeps the returned
    // QColor keeps the old value after a switch.
    return resolve(Appearance::shared().isDark());
}

// Each colour is made once, on first use, and shared for the life of the process.
#define BRINDLARK_PALETTE_COLOR(name, darkValue, lightValue)                                                       \
    const Palette::Color &Palette::name()                                                                          \
    {                                                                                                              \
        static const Color color{darkValue, lightValue};                                                           \
        return color;                                                                                              \
    }

// The dark value comes first, then the light one; swapping them still compiles. The marker fill is
// bright in both appearances, which is why onMarker uses the same dark ink twice.
BRINDLARK_PALETTE_COLOR(accent, hex(0xFFD84D), hex(0x7A5C00))
BRINDLARK_PALETTE_COLOR(muted, hex(0x77777D), hex(0x8B8C92))
BRINDLARK_PALETTE_COLOR(secondary, hex(0xB4B2AC), hex(0x505158))
BRINDLARK_PALETTE_COLOR(hairline, hex(0xFFFFFF, 0.1f), hex(0x000000, 0.09f))
BRINDLARK_PALETTE_COLOR(raised, hex(0x1F2024), hex(0xF1EDE5))
BRINDLARK_PALETTE_COLOR(surface, hex(0x16171A), hex(0xFFFFFF))
BRINDLARK_PALETTE_COLOR(ink, hex(0xF3F1EC), hex(0x1A1A1E))
BRINDLARK_PALETTE_COLOR(highlight, hex(0xFFD84D, 0.22f), hex(0xFFE14A, 0.6f))
BRINDLARK_PALETTE_COLOR(onMarker, hex(0x231C00), hex(0x231C00))
BRINDLARK_PALETTE_COLOR(marker, hex(0xFFD84D), hex(0xFFDD3C))
BRINDLARK_PALETTE_COLOR(danger, hex(0xFF7B72), hex(0xC5221F))
BRINDLARK_PALETTE_COLOR(warning, hex(0xFFB454), hex(0xB26A00))
BRINDLARK_PALETTE_COLOR(codeBackground, hex(0x121316), hex(0xF3EFE7))
BRINDLARK_PALETTE_COLOR(canvas, hex(0x0B0B0D), hex(0xFAF7F1))
BRINDLARK_PALETTE_COLOR(codeSpan, hex(0xFFFFFF, 0.11f), hex(0x000000, 0.065f))
BRINDLARK_PALETTE_COLOR(link, hex(0x8AB4F8), hex(0x1558D6))

#undef BRINDLARK_PALETTE_COLOR

QList<std::pair<QString, Palette::Color>> Palette::all()
{
    // The entries are copies, and the list is kept by hand: a new colour needs its declaration, a
    // row in the table above and an entry here, in the header's order.
    return {
        {QStringLiteral("accent"), accent()},
        {QStringLiteral("muted"), muted()},
        {QStringLiteral("secondary"), secondary()},
        {QStringLiteral("hairline"), hairline()},
        {QStringLiteral("raised"), raised()},
        {QStringLiteral("surface"), surface()},
        {QStringLiteral("ink"), ink()},
        {QStringLiteral("highlight"), highlight()},
        {QStringLiteral("onMarker"), onMarker()},
        {QStringLiteral("marker"), marker()},
        {QStringLiteral("danger"), danger()},
        {QStringLiteral("warning"), warning()},
        {QStringLiteral("codeBackground"), codeBackground()},
        {QStringLiteral("canvas"), canvas()},
        {QStringLiteral("codeSpan"), codeSpan()},
        {QStringLiteral("link"), link()},
    };
}
