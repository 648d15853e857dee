#include "balloon/ui/BalloonWarmUp.h"

#include "balloon/MarkdownParser.h"
#include "balloon/Palette.h"
#include "balloon/SyntaxHighlighter.h"
#include "platform/AnswerFonts.h"

#include <QFontMetricsF>
#include <QString>

void BalloonWarmUp::run()
{
    static bool done = false;
    if (done)
        return;
    done = true;

    static_cast<void>(Palette::all());
    const QString code = QStringLiteral("def area(r):\n    return 3.14 * r * r  # \"circle\"\n");
    static_cast<void>(SyntaxHighlighter::highlight(code, QStringLiteral("python"), false));
    static_cast<void>(SyntaxHighlighter::highlight(code, QStringLiteral("python"), true));
    const QString markdown = QStringLiteral("# Title\n\nSome **bold** and `code`.\n\n- one\n- two\n\n```python\n")
                             + code + QStringLiteral("```\n");
    static_cast<void>(MarkdownParser::parseText(markdown));

    // Matching a family and opening its face are most of a font's first use (the font
    // database is read then); shaping and drawing would save a few milliseconds more
    // but keep each size's layout tables and glyph images for good, a megabyte of a
    // program that mostly waits in the tray. Asking for the metrics opens the face alone.
    const struct
    {
        qreal points;
        QFont::Weight weight;
        AnswerFonts::Design design;
    } faces[] = {
        {17, QFont::Normal, AnswerFonts::Design::Default},    {17, QFont::Medium, AnswerFonts::Design::Default},
        {17, QFont::Bold, AnswerFonts::Design::Default},      {13, QFont::Medium, AnswerFonts::Design::Default},
        {13.5, QFont::Normal, AnswerFonts::Design::Monospaced}, {12.5, QFont::Medium, AnswerFonts::Design::Serif},
    };
    for (const auto &face : faces)
        static_cast<void>(QFontMetricsF(AnswerFonts::font(face.points, face.weight, face.design)).height());
}
