#pragma once

#include "platform/AccessibilityBackend.h"

#include <QHash>
#include <QStringList>

#include <functional>

// An accessibility tree given as a table of elements. Records what the reader asks.
class FakeAccessibility final : public AccessibilityBackend
{
public:
    struct Entry
    {
        QString id;
        QString parent;                      // empty: no parent
        std::optional<QString> selectedText; // none: gives no answer
        std::optional<QRectF> bounds;
        bool editable = false;
        bool password = false;
        bool terminal = false;
        std::optional<QString> shortcut;    // of a menu item
        std::optional<bool> enabled = true; // none: the element stopped answering
    };

    QHash<qint64, QString> applications;  // process id → application element
    QHash<QString, QString> focused;      // application → its focused element
    QString systemFocused;                // whichever application is active
    QHash<QString, QString> underPointer; // application → element at any point
    QHash<QString, QString> menuBars;     // application → its menu bar
    QHash<QString, QStringList> children; // menu bar → menus; menu → items
    // A document that splits its text among elements → those elements, in document order.
    QHash<QString, QStringList> documents;
    SwitchOn switchOnResult = SwitchOn::AlreadyOn;

    int switchOnCalls = 0;
    QStringList askedForText;
    QStringList pressed;
    std::function<void(qint64 pid)> onApplicationLookup;
    std::function<void(const QString &item)> onPress;

    void add(const Entry &entry) { m_entries.insert(entry.id, entry); }
    void add(std::initializer_list<Entry> entries)
    {
        for (const Entry &entry : entries)
            add(entry);
    }
    Entry &entry(const QString &id) { return m_entries[id]; }

    static QString idOf(const Element &element)
    {
        const auto *handle = dynamic_cast<const Handle *>(element.get());
        return handle ? handle->id : QString();
    }

    Element application(qint64 pid) override
    {
        if (onApplicationLookup)
            onApplicationLookup(pid);
        return element(applications.value(pid));
    }
    Element focusedElement(const Element &app) override { return element(focused.value(idOf(app))); }
    Element systemFocusedElement() override { return element(systemFocused); }
    Element elementAt(const Element &app, QPointF) override { return element(underPointer.value(idOf(app))); }
    Element parent(const Element &el) override { return element(m_entries.value(idOf(el)).parent); }

    bool isPasswordField(const Element &el) override { return m_entries.value(idOf(el)).password; }
    bool isEditable(const Element &el) override { return m_entries.value(idOf(el)).editable; }
    bool isTerminal(const Element &el) override { return m_entries.value(idOf(el)).terminal; }

    std::optional<QString> selectedText(const Element &el) override
    {
        askedForText << idOf(el);
        return m_entries.value(idOf(el)).selectedText;
    }
    std::optional<QRectF> selectionBounds(const Element &el) override { return m_entries.value(idOf(el)).bounds; }
    std::optional<QList<SelectedPart>> documentSelection(const Element &el) override
    {
        for (const QStringList &parts : std::as_const(documents)) {
            if (!parts.contains(idOf(el)))
                continue;
            QList<SelectedPart> out;
            for (const QString &id : parts) {
                const Entry part = m_entries.value(id);
                if (part.selectedText && !part.selectedText->isEmpty())
                    out << SelectedPart{*part.selectedText, part.bounds};
            }
            return out;
        }
        return std::nullopt;
    }

    Element menuBar(const Element &app) override { return element(menuBars.value(idOf(app))); }
    QList<Element> menus(const Element &bar) override { return elements(children.value(idOf(bar))); }
    QList<Element> menuItems(const Element &menu) override { return elements(children.value(idOf(menu))); }
    std::optional<QString> shortcut(const Element &item) override { return m_entries.value(idOf(item)).shortcut; }
    std::optional<bool> isEnabled(const Element &item) override
    {
        if (!m_entries.contains(idOf(item)))
            return std::nullopt;
        return m_entries.value(idOf(item)).enabled;
    }
    bool press(const Element &item) override
    {
        pressed << idOf(item);
        if (onPress)
            onPress(idOf(item));
        return true;
    }

    SwitchOn switchOnAccessibility() override
    {
        ++switchOnCalls;
        return switchOnResult;
    }

private:
    struct Handle final : Node
    {
        explicit Handle(QString id)
            : id(std::move(id))
        {
        }
        QString id;
    };

    Element element(const QString &id) const
    {
        if (id.isEmpty() || !m_entries.contains(id))
            return {};
        return std::make_shared<Handle>(id);
    }
    QList<Element> elements(const QStringList &ids) const
    {
        QList<Element> out;
        for (const QString &id : ids)
            if (Element el = element(id))
                out << el;
        return out;
    }

    QHash<QString, Entry> m_entries;

public:
    // Applications that show their widgets (a window with elements), by element.
    QStringList showingWidgets;
    bool showsItsWidgets(const Element &app) override { return showingWidgets.contains(idOf(app)); }
};
