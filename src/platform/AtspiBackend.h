#pragma once

#include "platform/AccessibilityBackend.h"
#include "platform/HypertextSelection.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QHash>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class X11ClientWindows;

// The accessibility tree of other applications over AT-SPI2, spoken directly on the
// accessibility bus with QtDBus. Every call waits at most callTimeoutMs; an
// application that lets a call time out is left alone for a while, so one frozen
// program cannot make a read take minutes. Create anywhere; use from one thread.
//
// The backend registers for no accessibility event: once anyone listens, toolkits
// such as Qt 6 hold back every key of every application for a round trip to the
// registry. It asks each element only through the interfaces the element offers.
class AtspiBackend final : public AccessibilityBackend
{
public:
    static constexpr int callTimeoutMs = 500;
    static constexpr qint64 hungPauseMs = 3000;
    // How many elements a search for the focused element may look at.
    static constexpr int focusSearchBudget = 400;
    // How many children a search for the element at a point may measure.
    static constexpr int pointSearchBudget = 200;
    // How many elements a search for the selected parts of a document may look at,
    // and how far above an element its document may be.
    static constexpr int documentSearchBudget = 400;
    static constexpr int documentSearchDepth = 8;
    // How many selections of one element of such a document are read.
    static constexpr int selectionsPerElement = 16;
    // How far below an element without text a document it shows is looked for, and
    // how many elements that search may look at.
    static constexpr int documentBelowDepth = 3;
    static constexpr int documentBelowBudget = 40;

    AtspiBackend();
    ~AtspiBackend() override;

    Element application(qint64 pid) override;
    Element focusedElement(const Element &application) override;
    Element systemFocusedElement() override;
    Element elementAt(const Element &application, QPointF position) override;
    Element parent(const Element &element) override;

    bool isPasswordField(const Element &element) override;
    bool isEditable(const Element &element) override;
    bool isTerminal(const Element &element) override;

    std::optional<QString> selectedText(const Element &element) override;
    std::optional<QRectF> selectionBounds(const Element &element) override;
    std::optional<QList<SelectedPart>> documentSelection(const Element &element) override;

    Element menuBar(const Element &application) override;
    QList<Element> menus(const Element &menuBar) override;
    QList<Element> menuItems(const Element &menu) override;
    std::optional<QString> shortcut(const Element &item) override;
    std::optional<bool> isEnabled(const Element &item) override;
    bool press(const Element &item) override;

    SwitchOn switchOnAccessibility() override;

    // The processes of the applications the backend remembers something of (tests
    // check that one that left the bus is forgotten). From the reading thread, or
    // while no read runs.
    QList<qint64> rememberedProcesses() const;

private:
    struct Ref
    {
        QString service;
        QString path;
        bool operator==(const Ref &) const = default;
    };
    class Handle;
    class Hypertext;

    bool connected();
    QDBusMessage call(const Ref &ref, const QString &interface, const QString &method, const QVariantList &args = {});
    static std::optional<Ref> refOf(const Element &element);
    static Element element(const Ref &ref);
    std::optional<quint32> role(const Ref &ref);
    std::optional<quint64> states(const Ref &ref);
    QList<Ref> children(const Ref &ref);
    std::optional<Ref> parentRef(const Ref &ref);
    QList<Ref> windows(const Ref &application, bool activeOnly);
    std::optional<Ref> focusIn(const Ref &window);
    // The element's box from the Component interface, measured as asked (screen or window).
    std::optional<QRect> componentExtents(const Ref &ref, uint coordinates);
    // The deepest element of the window at a point, as the toolkit finds it; with
    // `byBoxes`, on down through the children's boxes where the toolkit stops short.
    Ref deepestAt(const Ref &window, QPoint point, uint coordinates, bool byBoxes);
    std::optional<qint64> pidOf(const QString &service);
    // Whether the element offers the interface (its own list, asked once a read).
    bool offers(const Ref &ref, const QString &interface);
    // Forgets what is known of applications that are no longer among `applications`,
    // the registry's current list.
    void forgetDeparted(const QList<Ref> &applications);
    std::optional<std::pair<int, int>> selectionRange(const Ref &ref);
    // The element's selection as text and the runs it came from: none when the element
    // gives no answer, an empty text when nothing is selected.
    std::optional<HypertextSelection::Selected> selection(const Ref &ref);
    // The application itself or one of its top-level windows: never where a selection lives.
    bool isTopLevel(const Ref &ref);
    // Where the element's embedded character sits in its parent's text.
    std::optional<int> offsetInParent(const Ref &ref);
    // The box on screen, in device pixels, of the characters [start, end) of the element's text.
    std::optional<QRect> rangeBox(const Ref &ref, int start, int end);
    // The nearest of the element and its ancestors that is a document holding no text
    // of its own, or, for an element without text, such a document a few levels below it.
    std::optional<Ref> splitDocumentOf(const Ref &ref);
    // A box on screen in device pixels from an extents reply; none for an error or an empty box.
    std::optional<QRect> extents(const Ref &ref, const QString &method, const QVariantList &args);

    QString m_connectionName;
    std::optional<QDBusConnection> m_bus;
    QHash<QString, qint64> m_pidOfService;
    QHash<QString, qint64> m_hungUntil;
    // Element (bus name and path) -> the interfaces it offers; emptied as each read starts.
    QHash<QString, QStringList> m_interfaces;
    // Where the windows of toolkits that measure from their window's corner are.
    std::unique_ptr<X11ClientWindows> m_clientWindows;

public:
    bool showsItsWidgets(const Element &application) override;
};
