#pragma once

#include "companion/LinkParameters.h"

#include <QString>
#include <QStringView>
#include <QUrl>

#include <functional>
#include <optional>

// Everything a companion needs to reach and trust this computer, and the
// pairing code it is built around. The code is kept as it was made or typed;
// every use (URL, display, key) normalises it first.
struct PairingInvite
{
    QString code;
    std::optional<QString> macName;
    std::optional<QString> host;
    std::optional<quint16> port;

    friend bool operator==(const PairingInvite &, const PairingInvite &) = default;

    // The 30 characters a code is made of: no I, L, O, U, 0 or 1, which read alike.
    static constexpr QStringView alphabet = u"ABCDEFGHJKMNPQRSTVWXYZ23456789";
    static constexpr qsizetype codeLength = 20;

    // A source of uniformly distributed 64-bit values.
    using RandomSource = std::function<quint64()>;

    // A new code of 20 characters from the system's secure random generator.
    static QString newCode();
    // The same, drawing from `random` (tests give a scripted source).
    static QString newCode(const RandomSource &random);
    // Upper-cased, then only characters of the alphabet kept, never mapped to a look-alike.
    static QString normalize(const QString &code);
    // The normalised code in groups of five joined by "-".
    static QString displayCode(const QString &code);
    // Whether the code normalises to exactly 20 characters.
    static bool isValid(const QString &code);

    // brindlark://pair?c=…&n=…&h=…&p=… with absent fields left out.
    QUrl url() const;

    // The TLS and TCP settings the link listens with, derived from the code.
    static LinkParameters linkParameters(const QString &code);
};
