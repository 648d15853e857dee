#include "engines/DirectiveParser.h"

#include "platform/TextUnits.h"

#include <QLatin1StringView>
#include <QStringView>

namespace {

// Topic names shorter or longer than these (in characters as the user sees
// them) are not names but noise.
constexpr qsizetype kTopicMinLength = 2;
constexpr qsizetype kTopicMaxLength = 48;
constexpr qsizetype kMaxTopics = 4;
constexpr qsizetype kRememberMinLength = 3;
// The longest marker is "[[remember:" with a 300-scalar body and "]]"; a tail
// that has grown past this can no longer become one.
constexpr qsizetype kMaxHeldTail = 320;

} // namespace

const QRegularExpression &DirectiveParser::markerPattern()
{
    // Bodies are bounded in Unicode scalars (the engine runs in UTF mode).
    static const QRegularExpression pattern = [] {
        QRegularExpression re(QStringLiteral(
            "[ \\t]*\\[\\[(animate|topics:[^\\]\\n]{0,300}|remember:[^\\]\\n]{0,300}|forget:[^\\]\\n]{0,40})\\]\\][ \\t]*\\n?"));
        if (!re.isValid())
            qFatal("marker pattern does not compile: %s", qPrintable(re.errorString()));
        re.optimize();
        return re;
    }();
    return pattern;
}

QString DirectiveParser::consume(const QString &piece)
{
    QString buffer = pending + piece;
    pending.clear();

    const QRegularExpression &pattern = markerPattern();
    for (;;) {
        const QRegularExpressionMatch match = pattern.match(buffer);
        if (!match.hasMatch())
            break;
        const QString body = match.captured(1);
        if (body == QLatin1StringView("animate")) {
            animate = true;
        } else if (body.startsWith(QLatin1StringView("topics:"))) {
            addTopics(body.mid(7));
        } else if (body.startsWith(QLatin1StringView("remember:"))) {
            const QString note = TextUnits::trimSpacesAndTabs(body.mid(9));
            if (TextUnits::graphemeCount(note) >= kRememberMinLength)
                remember.append(note);
        } else {
            forget.append(TextUnits::trimSpacesAndTabs(body.mid(7)).toLower());
        }
        // Removing the match can join the text around it into a new marker,
        // so the search starts over on the whole buffer.
        buffer.remove(match.capturedStart(0), match.capturedLength(0));
    }

    const qsizetype opening = buffer.lastIndexOf(QLatin1StringView("[["));
    if (opening >= 0) {
        const QString tail = buffer.mid(opening);
        if (isPossibleMarkerStart(tail)) {
            pending = tail;
            buffer.truncate(opening);
            return buffer;
        }
    }
    if (buffer.endsWith(QLatin1Char('[')) && !buffer.endsWith(QLatin1StringView("[["))) {
        pending = QStringLiteral("[");
        buffer.chop(1);
    }
    return buffer;
}

void DirectiveParser::discardPending()
{
    pending.clear();
}

void DirectiveParser::addTopics(const QString &body)
{
    for (const QString &piece : splitTopics(body)) {
        const QString name = TextUnits::trimSpacesAndTabs(piece);
        const qsizetype length = TextUnits::graphemeCount(name);
        if (length < kTopicMinLength || length > kTopicMaxLength)
            continue;
        if (topics.size() >= kMaxTopics)
            continue;
        if (topics.contains(name, Qt::CaseInsensitive))
            continue;
        topics.append(name);
    }
}

QStringList DirectiveParser::splitTopics(const QString &text)
{
    QStringList pieces;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text.at(i) == QLatin1Char(';') || text.at(i) == QLatin1Char(',')) {
            if (i > start)
                pieces.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    return pieces;
}

bool DirectiveParser::isPossibleMarkerStart(const QString &text)
{
    if (text.contains(QLatin1StringView("]]")) || text.contains(QLatin1Char('\n')))
        return false;
    // Cheap bound first: no more characters than UTF-16 units.
    if (text.size() > kMaxHeldTail && TextUnits::graphemeCount(text) > kMaxHeldTail)
        return false;
    if (QLatin1StringView("[[animate]]").startsWith(text))
        return true;
    for (const QLatin1StringView opening :
         {QLatin1StringView("[[topics:"), QLatin1StringView("[[remember:"), QLatin1StringView("[[forget:")}) {
        if (opening.startsWith(text) || text.startsWith(opening))
            return true;
    }
    return false;
}
