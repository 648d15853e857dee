#pragma once

#include "platform/Pasteboard.h"

#include <atomic>

class X11Connection;

// The desktop clipboard through QClipboard (main thread). The change count grows
// with every change Qt reports, including the program's own writes, which Qt reports
// at once. The selection just made comes from PRIMARY when the X11 connection says
// it changed hands after the last press.
class QtPasteboard final : public Pasteboard
{
    Q_OBJECT

public:
    // `x11` may be null (no X display): there is then no selection just made.
    explicit QtPasteboard(X11Connection *x11 = nullptr, QObject *parent = nullptr);

    qint64 changeCount() const override { return m_count.load(); }
    QStringList formats() const override;
    QByteArray data(const QString &format) const override;
    std::optional<QString> text() const override;
    void write(const Snapshot &contents) override;
    std::optional<QString> freshSelectionText() override;

private:
    X11Connection *m_x11;
    std::atomic<qint64> m_count{0};
};
