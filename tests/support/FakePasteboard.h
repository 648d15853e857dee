#pragma once

#include "platform/Pasteboard.h"

#include <atomic>

// An in-memory clipboard. write() is the program's own change; copy() is another
// application's. Every change raises the count by one and emits changed().
class FakePasteboard final : public Pasteboard
{
public:
    Snapshot contents;
    std::optional<QString> selectionJustMade;
    int writes = 0;
    int selectionReads = 0;

    qint64 changeCount() const override { return m_count.load(); }
    QStringList formats() const override { return contents.keys(); }
    QByteArray data(const QString &format) const override { return contents.value(format); }
    std::optional<QString> text() const override
    {
        if (!contents.contains(QStringLiteral("text/plain")))
            return std::nullopt;
        return QString::fromUtf8(contents.value(QStringLiteral("text/plain")));
    }
    void write(const Snapshot &newContents) override
    {
        ++writes;
        change(newContents);
    }
    std::optional<QString> freshSelectionText() override
    {
        ++selectionReads;
        return selectionJustMade;
    }

    // Another application puts this on the clipboard.
    void copy(const Snapshot &newContents) { change(newContents); }
    void copyText(const QString &text) { change({{QStringLiteral("text/plain"), text.toUtf8()}}); }

private:
    void change(const Snapshot &newContents)
    {
        contents = newContents;
        ++m_count;
        Q_EMIT changed();
    }

    std::atomic<qint64> m_count{0};
};
