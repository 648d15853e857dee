#pragma once

#include "platform/Pasteboard.h"

#include <atomic>
#include <memory>

class X11ClipboardReader;
class X11Connection;

// The desktop clipboard through QClipboard (main thread), and reads of another
// program's clipboard or selection through a connection of their own (any thread).
// The change count grows with every change Qt reports, including the program's own
// writes, which Qt reports at once. The selection just made is PRIMARY when the X11
// connection says it changed hands after the last press.
class QtPasteboard final : public Pasteboard
{
    Q_OBJECT

public:
    // `x11` may be null (no X display): there is then no selection just made.
    explicit QtPasteboard(X11Connection *x11 = nullptr, QObject *parent = nullptr);
    // The same with the reader's own connection opened beforehand (on any thread).
    QtPasteboard(X11Connection *x11, std::unique_ptr<X11ClipboardReader> reader, QObject *parent = nullptr);
    ~QtPasteboard() override;

    qint64 changeCount() const override { return m_count.load(); }
    QStringList formats() const override;
    QByteArray data(const QString &format) const override;
    std::optional<QString> text() const override;
    void write(const Snapshot &contents) override;
    Reading read(Source source, Want want, QDeadlineTimer deadline) override;
    void readLater(Source source, Want want, int deadlineMs, QObject *context,
                   std::function<void(const Reading &)> done) override;
    bool selectionIsFresh() override;
    SelectionOwner selectionOwner() override;
    std::optional<qint64> ownerPid() const override;

private:
    X11Connection *m_x11;
    // Without an X display there is no other program's clipboard to read.
    // Shared with reads still running on another thread when this object goes.
    std::shared_ptr<X11ClipboardReader> m_reader;
    std::atomic<qint64> m_count{0};
};
