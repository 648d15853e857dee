/*
 * Defines the built-in modes, condenses a mode's settings into one readable line, and converts
 * modes to and from JSON. Built-in texts are held in English and translated each time they are
 * displayed, so the stored name and blurb do not depend on the interface language. Whether a mode
 * counts as built in is settled by looking up its id in one shared list, and both display methods
 * branch on that lookup. Standalone decoding starts in the overload that owns the error context
 * and passes through the mode's fields down to its nested values.
 */
#include "menubar/Preset.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

// The lookup key is the English text itself, so it has to match a string marked with
// QT_TRANSLATE_NOOP in the same context; without a translation Qt returns the text unchanged.
QString localized(const char *english)
{
    return QCoreApplication::translate("Brindlark", english);
}

// Name and blurb are decoded as UTF-8 because displayName() and displayBlurb() encode them back to
// UTF-8 to get the translation key.
Preset builtInMode(const char *id, const char *name, const char *symbol, const char *blurb,
                   const Preset::Values &values)
{
    return Preset{QString::fromLatin1(id), QString::fromUtf8(name), QString::fromLatin1(symbol),
                  QString::fromUtf8(blurb), values};
}

// The values in P{...} are positional and follow the field order of Preset::Values. Exchanging
// balloon and chatPerSelection in the struct would still compile, yet study would lose its balloon
// and start a new chat for each selection. QT_TRANSLATE_NOOP only marks a text for translation and
// leaves the English literal in place.
QList<Preset> makeBuiltIn()
{
    using P = Preset::Values;
    const QString quick = QStringLiteral("quick");
    return {
        builtInMode("balloon", QT_TRANSLATE_NOOP("Brindlark", "Balloon"), "text.bubble",
                    QT_TRANSLATE_NOOP("Brindlark", "Everyday reading. The answer opens beside what you select."),
                    P{true, true, SendTrigger::Immediately, true, AnswerStyle::Standard, BrindMode::Auto, quick,
                      true, true}),
        builtInMode("silent", QT_TRANSLATE_NOOP("Brindlark", "Silent"), "moon",
                    QT_TRANSLATE_NOOP("Brindlark", "Nothing shows on this computer. Answers go to your iPhone or "
                                                   "iPad, in one running chat."),
                    P{false, false, SendTrigger::Immediately, false, AnswerStyle::Adhd, BrindMode::Auto, quick,
                      true, true}),
        builtInMode("study", QT_TRANSLATE_NOOP("Brindlark", "Study"), "graduationcap",
                    QT_TRANSLATE_NOOP("Brindlark", "Working through one subject. Answers build on each other and end "
                                                   "with a question to check yourself."),
                    P{true, true, SendTrigger::Immediately, false, AnswerStyle::Tutor, BrindMode::Explain,
                      QStringLiteral("balanced"), true, true}),
        builtInMode("ondemand", QT_TRANSLATE_NOOP("Brindlark", "On demand"), "hand.tap",
                    QT_TRANSLATE_NOOP("Brindlark", "For contracts and private documents. Nothing is read until you "
                                                   "press the send key."),
                    P{true, true, SendTrigger::Key, true, AnswerStyle::Standard, BrindMode::Auto, quick, true,
                      true}),
        builtInMode("presenting", QT_TRANSLATE_NOOP("Brindlark", "Presenting"), "rectangle.on.rectangle.slash",
                    QT_TRANSLATE_NOOP("Brindlark", "For sharing your screen. Nothing shows on this computer and "
                                                   "nothing is read until you press the send key."),
                    P{false, false, SendTrigger::Key, true, AnswerStyle::Standard, BrindMode::Auto, quick, true,
                      true}),
    };
}

} // namespace

// The first four phrases are unconditional; the rest appear only where a setting departs from its
// usual value. Study, for example, gives balloon, sends right away, one running chat and its
// style, then its action and "Balanced depth", six phrases in all; its motion, memory and icon are
// on and add nothing.
QString Preset::Values::summary() const
{
    QStringList phrases;
    phrases << (balloon ? localized(QT_TRANSLATE_NOOP("Brindlark", "Balloon on this computer"))
                        : localized(QT_TRANSLATE_NOOP("Brindlark", "iPhone or iPad only")));
    switch (sendTrigger) {
    case SendTrigger::Immediately:
        phrases << localized(QT_TRANSLATE_NOOP("Brindlark", "sends right away"));
        break;
    case SendTrigger::Confirm:
        phrases << localized(QT_TRANSLATE_NOOP("Brindlark", "sends after you confirm"));
        break;
    case SendTrigger::Key:
        phrases << localized(QT_TRANSLATE_NOOP("Brindlark", "sends only on the key"));
        break;
    }
    phrases << (chatPerSelection ? localized(QT_TRANSLATE_NOOP("Brindlark", "new chat each time"))
                                 : localized(QT_TRANSLATE_NOOP("Brindlark", "one running chat")));
    // The placeholder lets a translation put the style's title wherever its grammar needs it.
    phrases << localized(QT_TRANSLATE_NOOP("Brindlark", "%1 style")).arg(style.title());
    if (action != BrindMode::Auto)
        phrases << action.title();
    if (depth == u"balanced")
        phrases << localized(QT_TRANSLATE_NOOP("Brindlark", "Balanced depth"));
    else if (depth == u"deep")
        phrases << localized(QT_TRANSLATE_NOOP("Brindlark", "Deep depth"));
    if (!motion)
        phrases << localized(QT_TRANSLATE_NOOP("Brindlark", "no animations"));
    if (!memory)
        phrases << localized(QT_TRANSLATE_NOOP("Brindlark", "memory off"));
    if (!menuBarIcon)
        phrases << localized(QT_TRANSLATE_NOOP("Brindlark", "tray icon hidden"));
    return phrases.join(QStringLiteral(" \u00B7 "));
}

// The three choice types are written as their raw values, the form fromJson() reads back. The keys
// here and there must stay identical, since a key renamed on one side makes saved modes fail to
// decode.
QJsonObject Preset::Values::toJson() const
{
    return QJsonObject{
        {QStringLiteral("balloon"), balloon},
        {QStringLiteral("menuBarIcon"), menuBarIcon},
        {QStringLiteral("sendTrigger"), sendTrigger.rawValue()},
        {QStringLiteral("chatPerSelection"), chatPerSelection},
        {QStringLiteral("style"), style.rawValue()},
        {QStringLiteral("action"), action.rawValue()},
        {QStringLiteral("depth"), depth},
        {QStringLiteral("motion"), motion},
        {QStringLiteral("memory"), memory},
    };
}

// Reads on after a failed field instead of stopping, so the result may be partly filled; it is
// meaningful only once the caller has found the value's context free of errors.
Preset::Values Preset::Values::fromJson(const StrictJson::Value &value)
{
    const StrictJson::Object json = value.toObject();
    Values values;
    values.balloon = json.boolean(QStringLiteral("balloon"));
    values.menuBarIcon = json.boolean(QStringLiteral("menuBarIcon"));
    values.sendTrigger = json.enumeration<SendTrigger>(QStringLiteral("sendTrigger"));
    values.chatPerSelection = json.boolean(QStringLiteral("chatPerSelection"));
    values.style = json.enumeration<AnswerStyle>(QStringLiteral("style"));
    values.action = json.enumeration<BrindMode>(QStringLiteral("action"));
    values.depth = json.string(QStringLiteral("depth"));
    values.motion = json.boolean(QStringLiteral("motion"));
    values.memory = json.boolean(QStringLiteral("memory"));
    return values;
}

const QList<Preset> &Preset::builtIn()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls cost nothing.
    static const QList<Preset> modes = makeBuiltIn();
    return modes;
}

// Returns a copy of the list's entry, not of this object: if a mode with the id "silent" carries
// changed values, the result still holds the original ones.
std::optional<Preset> Preset::builtInVersion() const
{
    for (const Preset &mode : builtIn()) {
        if (mode.id == id)
            return mode;
    }
    return std::nullopt;
}

bool Preset::isBuiltIn() const
{
    return builtInVersion().has_value();
}

QString Preset::displayName() const
{
    // The key is this object's own name, not the list's. A mode with the id "silent" but the name
    // "Quiet" is looked up as "Quiet" and shown so if that has no translation. The temporary byte
    // array lives until the call returns, which keeps the pointer valid.
    return isBuiltIn() ? localized(name.toUtf8().constData()) : name;
}

QString Preset::displayBlurb() const
{
    // Checked before the blurb is tested for being empty, so the fallback text below is reached
    // only by modes whose id is not in the list.
    if (isBuiltIn())
        return localized(blurb.toUtf8().constData());
    if (!blurb.isEmpty())
        return blurb;
    return localized(QT_TRANSLATE_NOOP("Brindlark", "Your own mode."));
}

QJsonObject Preset::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("symbol"), symbol},
        {QStringLiteral("blurb"), blurb},
        {QStringLiteral("values"), values.toJson()},
    };
}

Preset Preset::fromJson(const StrictJson::Value &value)
{
    const StrictJson::Object json = value.toObject();
    Preset preset;
    preset.id = json.string(QStringLiteral("id"));
    preset.name = json.string(QStringLiteral("name"));
    preset.symbol = json.string(QStringLiteral("symbol"));
    preset.blurb = json.string(QStringLiteral("blurb"));
    // The settings sit in an object of their own under "values", mirroring toJson().
    preset.values = Values::fromJson(json.required(QStringLiteral("values")));
    return preset;
}

std::optional<Preset> Preset::fromJson(const QJsonValue &json, StrictJson::Error *error)
{
    // The context collects failures from the whole nested decode, so it has to exist before the
    // value that refers to it.
    StrictJson::Context context;
    Preset preset = fromJson(StrictJson::Value(json, context));
    // The inner overload returns a Preset even when a field failed, so only the context tells
    // whether the result may be used.
    if (!context.ok()) {
        // The caller's error is written on failure alone; on success it keeps whatever it held
        // before.
        if (error)
            *error = *context.error();
        return std::nullopt;
    }
    return preset;
}
