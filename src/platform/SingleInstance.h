#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

// One running program per user. The first launch listens on a local socket in the
// user's runtime directory (owner-only, and every peer's user id is checked); a
// later launch hands its arguments to it and should then exit. Arguments may carry
// sign-in links, so nothing here logs them.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Role {
        Primary,   // this process runs; later launches arrive through `received`
        Secondary, // the running process took the arguments
        Failed,    // neither: no socket could be made or reached
    };

    // A message larger than this is not read.
    static constexpr qint64 maxMessageBytes = 64 * 1024;

    explicit SingleInstance(const QString &name = QStringLiteral("brindlark"), QObject *parent = nullptr);
    ~SingleInstance() override;

    // Hands `arguments` to a running instance, or becomes the running one.
    Role claim(const QStringList &arguments, int timeoutMs = 5000);

    // $XDG_RUNTIME_DIR, or else Qt's private runtime folder of this user.
    static QString runtimeDirectory();
    QString socketPath() const;

    // The frame a launch sends: a 4-byte big-endian length, then a JSON array of texts.
    static QByteArray encode(const QStringList &arguments);
    // One whole frame at the start of `buffer`: its texts, and the bytes it took.
    // None while incomplete; an empty list with 0 bytes for a bad frame.
    static std::optional<std::pair<QStringList, qsizetype>> decode(const QByteArray &buffer);

Q_SIGNALS:
    // A later launch's arguments (without the program's own path).
    void received(const QStringList &arguments);

private:
    bool handOver(const QStringList &arguments, int timeoutMs);
    bool listen();
    void acceptConnections();
    void readFrom(QLocalSocket *socket);

    QString m_name;
    QLocalServer *m_server = nullptr;
    QHash<QLocalSocket *, QByteArray> m_buffers;
};
