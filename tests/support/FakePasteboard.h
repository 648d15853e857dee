#pragma once

#include "platform/Pasteboard.h"

#include <QCoreApplication>

#include <QList>

#include <atomic>
#include <functional>
#include <utility>

// An in-memory clipboard. write() is the program's own change; copy() is another
// application's. Every change raises the count by one and emits changed().
class FakePasteboard final : public Pasteboard
{
public:
    Snapshot contents;
    std::optional<QString> selectionJustMade;
    // The owner still holds the selection, but the user pressed since it was made: it
    // is no longer the one just made, and its text is read all the same.
    bool pressedSinceSelection = false;
    // The process of the selection's owner, and how many times it has been taken.
    std::optional<qint64> selectionOwnerPid;
    qint64 selectionChanges = 0;
    // Runs while the selection's text is read (another program may take it meanwhile).
    std::function<void()> onSelectionRead;
    int writes = 0;
    int selectionReads = 0; // times the selection's text was read
    // Reads of the clipboard, by what was wanted.
    int clipboardReads = 0;
    int textReads = 0;
    // The clipboard's owner does not answer: every read of it runs out of time.
    bool ownerSilent = false;
    // readLater() answers only when the test calls finishReads(), with the contents then.
    bool deferReads = false;
    QList<std::function<void()>> pendingReads;
    // The process that made the last change (the program itself after write()).
    std::optional<qint64> owner;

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
        owner = newContents.isEmpty() ? std::nullopt : std::optional<qint64>(QCoreApplication::applicationPid());
        change(newContents);
    }
    Reading read(Source source, Want want, QDeadlineTimer) override
    {
        const QString plain = QStringLiteral("text/plain");
        if (source == Source::Selection) {
            ++selectionReads;
            if (onSelectionRead)
                onSelectionRead();
            if (!selectionJustMade)
                return {Reading::Status::Read, {}};
            return {Reading::Status::Read, {{plain, selectionJustMade->toUtf8()}}};
        }
        ++(want == Want::Text ? textReads : clipboardReads);
        if (ownerSilent)
            return {};
        if (Pasteboard::isConcealed())
            return {Reading::Status::Concealed, {}};
        if (want == Want::Everything || !contents.contains(plain))
            return {Reading::Status::Read, want == Want::Everything ? contents : Snapshot{}};
        return {Reading::Status::Read, {{plain, contents.value(plain)}}};
    }
    void readLater(Source source, Want want, int deadlineMs, QObject *context,
                   std::function<void(const Reading &)> done) override
    {
        if (!deferReads) {
            Pasteboard::readLater(source, want, deadlineMs, context, std::move(done));
            return;
        }
        pendingReads << [this, source, want, done] { done(read(source, want, QDeadlineTimer(0))); };
    }
    void finishReads()
    {
        const QList<std::function<void()>> reads = std::exchange(pendingReads, {});
        for (const auto &finish : reads)
            finish();
    }
    bool selectionIsFresh() override { return selectionJustMade.has_value() && !pressedSinceSelection; }
    SelectionOwner selectionOwner() override
    {
        return {selectionChanges, selectionOwnerPid, selectionIsFresh()};
    }
    // Process `pid` selects this text (none: the selection goes away).
    void select(const std::optional<QString> &text, std::optional<qint64> pid)
    {
        selectionJustMade = text;
        pressedSinceSelection = false;
        selectionOwnerPid = pid;
        ++selectionChanges;
        Q_EMIT selectionChanged();
    }
    std::optional<qint64> ownerPid() const override { return owner; }

    // Another application (of process `pid`, when given) puts this on the clipboard.
    void copy(const Snapshot &newContents, std::optional<qint64> pid = std::nullopt)
    {
        owner = pid;
        change(newContents);
    }
    void copyText(const QString &text, std::optional<qint64> pid = std::nullopt)
    {
        copy({{QStringLiteral("text/plain"), text.toUtf8()}}, pid);
    }

private:
    void change(const Snapshot &newContents)
    {
        contents = newContents;
        ++m_count;
        Q_EMIT changed();
    }

    std::atomic<qint64> m_count{0};
};
