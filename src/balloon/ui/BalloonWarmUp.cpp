#include "balloon/ui/BalloonWarmUp.h"

#include "balloon/MarkdownParser.h"
#include "balloon/Palette.h"
#include "balloon/SyntaxHighlighter.h"
#include "platform/AnswerFonts.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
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

    // Matching a family and opening its face is the slow part of a font's first use;
    // drawing once fills the glyph cache of the common letters.
    const QString sample = QStringLiteral("The quick brown fox jumps over the lazy dog 0123456789.,;:()");
    QImage canvas(8, 8, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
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
    for (const auto &face : faces) {
        const QFont font = AnswerFonts::font(face.points, face.weight, face.design);
        static_cast<void>(QFontMetricsF(font).horizontalAdvance(sample));
        painter.setFont(font);
        painter.drawText(QPointF(0, 6), sample);
    }
}
