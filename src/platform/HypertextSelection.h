#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// The selected text of an element whose text holds an object-replacement character
// (U+FFFC) for each embedded child, as web browsers expose a page: a selection that
// crosses a link or a paragraph sits on their common ancestor. Each embedded
// character stands for the selected part of its child, recursively: a child inside
// the range gives all its text, a child at either edge of the range its own
// selection. Pure logic over a source of elements, so it can be tried without a
// browser.
namespace HypertextSelection {

// One element, named as on the accessibility bus.
struct Object
{
    QString service;
    QString path;
    bool operator==(const Object &) const = default;
};

// A run of plain characters of one element: [start, end) in that element's text.
struct Piece
{
    Object object;
    int start = 0;
    int end = 0;
    bool operator==(const Piece &) const = default;
};

struct Selected
{
    QString text;
    // The runs the text was taken from, in order, to measure it on screen.
    QList<Piece> pieces;
};

// What the expansion asks of the elements. Every failure reads as none.
class Source
{
public:
    virtual ~Source() = default;
    // The characters [start, end) of the element's text; end -1 for the end of its text.
    virtual std::optional<QString> text(const Object &object, int start, int end) = 0;
    // The element's first selection; none when it has none or does not answer.
    virtual std::optional<std::pair<int, int>> selection(const Object &object) = 0;
    // The child that the embedded character at this offset of the element's text stands for.
    virtual std::optional<Object> embedded(const Object &object, int offset) = 0;
    // The child is laid out as a block of its own (a paragraph), not inside a line (a link).
    virtual bool isBlock(const Object &object) = 0;
    // The child is a password field: never read, not even its mask.
    virtual bool isPassword(const Object &object) = 0;
};

// How many embedded children one expansion may visit, and how deep it may go.
constexpr int childBudget = 300;
constexpr int depthLimit = 16;

// The selected text of [start, end) of the element's text. None when an embedded
// character cannot be mapped to its child, or the selection is too large to expand
// within the budget: then the element gives no answer rather than a wrong one.
std::optional<Selected> expand(Source &source, const Object &object, int start, int end);

} // namespace HypertextSelection
