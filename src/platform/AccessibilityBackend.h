#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <memory>
#include <optional>

// Another application's accessibility tree, as far as reading a selection needs it.
// Every call may wait on the other application (bounded by a timeout of its own) and
// every failure reads as a missing value. Used from the selection reader's thread only.
class AccessibilityBackend
{
public:
    // One element of a tree; what it holds is the backend's business.
    class Node
    {
    public:
        virtual ~Node() = default;
    };
    using Element = std::shared_ptr<const Node>;

    // What switching accessibility on could do for applications that keep it off.
    enum class SwitchOn {
        Changed,      // it was off and is on now: running applications may now answer
        AlreadyOn,    // nothing changed
        Failed,       // it could not be switched on
    };

    virtual ~AccessibilityBackend() = default;

    // The application with this process id, or null when it is not reachable.
    virtual Element application(qint64 pid) = 0;
    // The element with the keyboard focus inside the application's active window.
    virtual Element focusedElement(const Element &application) = 0;
    // The focused element of whichever application has the active window.
    virtual Element systemFocusedElement() = 0;
    // The deepest element of the application at a desktop position.
    virtual Element elementAt(const Element &application, QPointF position) = 0;
    virtual Element parent(const Element &element) = 0;

    virtual bool isPasswordField(const Element &element) = 0;
    // The element's value can be changed by the user.
    virtual bool isEditable(const Element &element) = 0;
    virtual bool isTerminal(const Element &element) = 0;

    // The element's selected text: the text, an empty text when it answers that
    // nothing is selected, or none when it gives no answer (no text, an error).
    virtual std::optional<QString> selectedText(const Element &element) = 0;
    // The desktop rectangle of the element's selected text, when it gives one.
    virtual std::optional<QRectF> selectionBounds(const Element &element) = 0;

    // One element's selected text in a document that gives its text as elements of
    // its own, and that text's box on the desktop (logical pixels) when it gives one.
    struct SelectedPart
    {
        QString text;
        std::optional<QRectF> bounds;
    };
    // The selected parts of the document the element belongs to, when that document
    // holds no text itself but splits it among elements (a word processor's paragraphs,
    // list items and table cells), in document order. Only what the tree holds: a long
    // document may show only the elements on screen. None when the element is in no
    // such document.
    virtual std::optional<QList<SelectedPart>> documentSelection(const Element &element)
    {
        Q_UNUSED(element);
        return std::nullopt;
    }

    // The menu bar of the application's active window.
    virtual Element menuBar(const Element &application) = 0;
    // The menus of a menu bar, in order.
    virtual QList<Element> menus(const Element &menuBar) = 0;
    // The items of one menu (not of its submenus).
    virtual QList<Element> menuItems(const Element &menu) = 0;
    // An item's keyboard shortcut as the application describes it, e.g. "<Control>c".
    virtual std::optional<QString> shortcut(const Element &item) = 0;
    // Whether an item can be chosen; none when the element no longer answers.
    virtual std::optional<bool> isEnabled(const Element &item) = 0;
    // Chooses a menu item.
    virtual bool press(const Element &item) = 0;

    // Asks the desktop to switch accessibility on for every application that
    // follows the session's switch.
    virtual SwitchOn switchOnAccessibility() = 0;

    // Whether the application shows its widgets to accessibility: a window of it holds
    // elements. Chromium, and every Electron application, count as not showing them:
    // until they decide that an assistive technology runs they show bare frames.
    virtual bool showsItsWidgets(const Element &application) = 0;
};
