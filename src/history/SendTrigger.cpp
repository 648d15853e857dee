#include "history/SendTrigger.h"

#include <QCoreApplication>

#include <array>

namespace {

struct Texts
{
    QStringView raw;
    const char *title;
    const char *detail;
};

constexpr std::array<Texts, 3> table = {{
    {u"immediately", QT_TRANSLATE_NOOP("Brindlark", "Right away"),
     QT_TRANSLATE_NOOP("Brindlark", "Every selection is sent as soon as you make it.")},
    {u"confirm", QT_TRANSLATE_NOOP("Brindlark", "After I confirm"),
     QT_TRANSLATE_NOOP("Brindlark", "A small Send button appears beside your selection. Click it, or press the send "
                                    "key, to send. Ignore it and nothing is sent.")},
    {u"key", QT_TRANSLATE_NOOP("Brindlark", "Only with the key"),
     QT_TRANSLATE_NOOP("Brindlark", "Nothing is sent until you press the send key.")},
}};

} // namespace

QList<SendTrigger> SendTrigger::allCases()
{
    return {Immediately, Confirm, Key};
}

std::optional<SendTrigger> SendTrigger::fromRawValue(QStringView raw)
{
    for (std::size_t i = 0; i < table.size(); ++i)
        if (table[i].raw == raw)
            return SendTrigger(Value(i));
    return std::nullopt;
}

QString SendTrigger::rawValue() const
{
    return table[std::size_t(m_value)].raw.toString();
}

QString SendTrigger::title() const
{
    return QCoreApplication::translate("Brindlark", table[std::size_t(m_value)].title);
}

QString SendTrigger::detail() const
{
    return QCoreApplication::translate("Brindlark", table[std::size_t(m_value)].detail);
}
