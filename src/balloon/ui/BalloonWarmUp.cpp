#include "balloon/ui/BalloonWarmUp.h"

#include "balloon/MarkdownParser.h"
#include "balloon/Palette.h"
#include "balloon/SyntaxHighlighter.h"
#include "platform/AnswerFonts.h"

#include <QFontDatabase>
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
}

void BalloonWarmUp::warmFonts()
{
    static bool done = false;
    if (done)
        return;
    done = true;

    // Reading the font database is half of a font's first use. Opening the answer
    // faces, shaping and drawing them would save the first balloon a few more
    // milliseconds but keep their files, layout tables and glyph images mapped for
    // good: megabytes of a program that mostly waits in the tray.
    static_cast<void>(QFontDatabase::families());
    static_cast<void>(AnswerFonts::font(17, QFont::Normal, AnswerFonts::Design::Default));
}
