#include "core/KeyNames.h"

namespace {

QStringView modifierName(QChar symbol)
{
    switch (symbol.unicode()) {
    case u'⌃':
        return u"Ctrl";
    case u'⌥':
        return u"Alt";
    case u'⇧':
        return u"Shift";
    case u'⌘':
        return u"Super";
    default:
        return {};
    }
}

// A modifier joins the next key with "+" only when a key (or another modifier)
// follows directly; before a space, punctuation or the end it stands alone.
bool joinsNext(QStringView text, qsizetype next)
{
    if (next >= text.size())
        return false;
    const QChar c = text.at(next);
    if (c.isSpace())
        return false;
    switch (c.unicode()) {
    case u',':
    case u'.':
    case u';':
    case u':':
    case u')':
    case u'"':
    case u'\'':
        return false;
    default:
        return true;
    }
}

} // namespace

QString KeyNames::desktopText(QStringView text)
{
    QString out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QStringView name = modifierName(text.at(i));
        if (name.isEmpty()) {
            out.append(text.at(i));
            continue;
        }
        out.append(name);
        if (joinsNext(text, i + 1))
            out.append(u'+');
    }
    return out;
}
