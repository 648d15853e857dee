#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// The remote configuration document the hosted service publishes: the newest and
// the oldest working version of this program, the companion app, a pause of the
// hosted answers, the default model and one announcement. This program reads only
// its own section, "linux" (the "mac" section, of the same form, is another
// program's). Plain values; two documents are equal when every field is.
//
// Links are kept as the text the document gives (checked to parse), so equality
// compares text; dates are instants.
struct RemoteConfig
{
    // One text in up to five languages; English is the fallback.
    struct Localized
    {
        QString en;
        std::optional<QString> ar;
        std::optional<QString> fr;
        std::optional<QString> es;
        std::optional<QString> de;

        // The text for a two-letter language code ("ar", "fr", "es", "de"; anything
        // else is English). Only an absent text falls back; an empty one stays.
        QString current(const QString &languageCode) const;
        // The text for the application's language.
        QString current() const;
        bool operator==(const Localized &) const = default;
    };

    struct Latest
    {
        QString version;
        QString url;
        std::optional<QString> notes;
        bool operator==(const Latest &) const = default;
    };

    struct Minimum
    {
        QString version;
        std::optional<Localized> message;
        bool operator==(const Minimum &) const = default;
    };

    struct Companion
    {
        QString status; // only exactly "open" means the app can be had
        std::optional<QString> appStore;
        bool operator==(const Companion &) const = default;
    };

    struct Hosted
    {
        bool paused = false;
        std::optional<Localized> message;
        bool operator==(const Hosted &) const = default;
    };

    struct Announcement
    {
        QString id;
        Localized text;
        std::optional<QString> url;
        std::optional<QDateTime> until;
        bool operator==(const Announcement &) const = default;
    };

    // Everything the document says to one platform's program.
    struct Section
    {
        std::optional<Latest> latest;
        std::optional<Minimum> minimum;
        std::optional<Companion> companion;
        std::optional<Hosted> hosted;
        std::optional<QString> defaultModel;
        std::optional<Announcement> announcement;
        bool operator==(const Section &) const = default;
    };

    qint64 schema = 0;
    std::optional<Section> linuxSection; // the document's "linux"

    bool operator==(const RemoteConfig &) const = default;

    // Reads a document: a missing required member, a null where a value is required,
    // a wrong JSON type, a link that does not parse or a date the date rule refuses,
    // anywhere, make it unreadable. Unknown keys are ignored. Any schema number.
    static std::optional<RemoteConfig> read(const QByteArray &bytes);

    // "YYYY-MM-DDTHH:MM:SS", an optional fraction, then "Z" or "±HH:MM".
    static std::optional<QDateTime> readDate(const QString &text);

    // A link a reader may hand out: absolute http or https; none for anything else.
    static std::optional<QString> webLink(const std::optional<QString> &text);
};

// True when version a is older than version b: dotted whole numbers compared from
// the left; a missing part counts 0, and so does a part that is not a number.
bool isVersion(const QString &a, const QString &olderThan);
