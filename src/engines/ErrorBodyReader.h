#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// Collects the body of a failed response, but never more than one byte past its limit:
// a service that answers an error with an endless or huge body cannot fill memory.
// A body cut at the limit is no longer valid JSON, so it gives no service error.
class ErrorBodyReader
{
public:
    static constexpr qsizetype kDefaultLimit = 65536;

    explicit ErrorBodyReader(qsizetype limit = kDefaultLimit)
        : m_limit(limit)
    {
    }

    // How many more bytes the reader takes (0 once it holds more than the limit).
    qsizetype wanted() const { return m_limit + 1 - m_body.size(); }
    bool isFull() const { return wanted() <= 0; }

    // Keeps what it still wants of the chunk; true once full.
    bool add(QByteArrayView chunk);

    const QByteArray &body() const { return m_body; }

    // The error a JSON body of the form {"error": {"type": …, "message": …}} names;
    // each part is absent when the body is not such JSON or the member is not text.
    struct ServiceError
    {
        std::optional<QString> type;
        std::optional<QString> message;

        friend bool operator==(const ServiceError &, const ServiceError &) = default;
    };
    ServiceError serviceError() const;

private:
    qsizetype m_limit;
    QByteArray m_body;
};
