#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

// The choices of the settings that are not plain switches or texts. The controller
// names them as its own nested types (AppModel::EngineKind, …); they live here so the
// modes, the companion state and the windows can use them without the controller.
// Each is stored by its raw text (the case name), compared by it, and shown by a
// localized title looked up with the English text as the key.
namespace AppSettings {

// Where answers come from.
class EngineKind
{
public:
    enum Value { Brindlark, ApiKey, OpenAIKey, ChatGPTPlan };

    constexpr EngineKind(Value value = Brindlark)
        : m_value(value)
    {
    }
    constexpr operator Value() const { return m_value; }

    // The case whose raw text is exactly `raw` (case-sensitive), or none.
    static std::optional<EngineKind> fromRawValue(QStringView raw);
    QString rawValue() const;
    QString id() const { return rawValue(); }

    QString title() const;
    // "Brindlark", "API key" (both key kinds) or "ChatGPT plan".
    QString shortLabel() const;
    // The OpenAI kinds have no animations.
    bool isOpenAIKind() const { return m_value == OpenAIKey || m_value == ChatGPTPlan; }

private:
    Value m_value;
};

// How long the model thinks before answering.
class Depth
{
public:
    enum Value { Quick, Balanced, Deep };

    constexpr Depth(Value value = Quick)
        : m_value(value)
    {
    }
    constexpr operator Value() const { return m_value; }

    static QList<Depth> allCases();
    static std::optional<Depth> fromRawValue(QStringView raw);
    QString rawValue() const;
    QString id() const { return rawValue(); }

    QString title() const;

private:
    Value m_value;
};

// What a click outside the balloon does to it.
class ClickElsewhere
{
public:
    enum Value { Fade, Bar, Close };

    constexpr ClickElsewhere(Value value = Fade)
        : m_value(value)
    {
    }
    constexpr operator Value() const { return m_value; }

    static QList<ClickElsewhere> allCases();
    static std::optional<ClickElsewhere> fromRawValue(QStringView raw);
    QString rawValue() const;
    QString id() const { return rawValue(); }

    QString title() const;
    // One or two sentences for the Settings window.
    QString explanation() const;

private:
    Value m_value;
};

// Which chord, with the arrow keys, scrolls the answer.
class ScrollKeys
{
public:
    enum Value { ControlOption, ControlCommand, ControlOptionShift, Off };

    constexpr ScrollKeys(Value value = ControlOption)
        : m_value(value)
    {
    }
    constexpr operator Value() const { return m_value; }

    static QList<ScrollKeys> allCases();
    static std::optional<ScrollKeys> fromRawValue(QStringView raw);
    QString rawValue() const;
    QString id() const { return rawValue(); }

    QString title() const;
    // The chord held with the arrow keys, in the program's notation; empty when off.
    QString chord() const;

private:
    Value m_value;
};

// Which key sends a selection.
class SendKey
{
public:
    enum Value { Hotkey, DoubleOption, DoubleCommand, DoubleControl };

    constexpr SendKey(Value value = Hotkey)
        : m_value(value)
    {
    }
    constexpr operator Value() const { return m_value; }

    static QList<SendKey> allCases();
    static std::optional<SendKey> fromRawValue(QStringView raw);
    QString rawValue() const;
    QString id() const { return rawValue(); }

    // The first case's title, the bare chord, is not looked up.
    QString title() const;
    // "press ⌃⌥G", "double-tap ⌥", …
    QString shortLabel() const;

private:
    Value m_value;
};

// How short a selection may be.
class MinimumSelection
{
public:
    enum Value { Anything, Word, TwoWords, FiveWords };

    constexpr MinimumSelection(Value value = Anything)
        : m_value(value)
    {
    }
    constexpr operator Value() const { return m_value; }

    static QList<MinimumSelection> allCases();
    static std::optional<MinimumSelection> fromRawValue(QStringView raw);
    QString rawValue() const;
    QString id() const { return rawValue(); }

    QString title() const;

    // Whether a selected text is long enough. Fewer than 2 letters or digits never is.
    // Units are words (runs between white space) or CJK characters, whichever is more.
    bool accepts(const QString &text) const;

private:
    Value m_value;
};

// Which applications are read.
class AppRule
{
public:
    enum Value { AllExcept, Only };

    constexpr AppRule(Value value = AllExcept)
        : m_value(value)
    {
    }
    constexpr operator Value() const { return m_value; }

    static QList<AppRule> allCases();
    static std::optional<AppRule> fromRawValue(QStringView raw);
    QString rawValue() const;
    QString id() const { return rawValue(); }

    QString title() const;

private:
    Value m_value;
};

} // namespace AppSettings
