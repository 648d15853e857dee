/*
 * Replaces the logger's sink with one that appends to a list, which the accessors then search or
 * copy. The sink holds a pointer to this object, so copying is disabled and the destructor must
 * take the sink out before the list goes.
 */
#pragma once

#include "platform/Log.h"

#include <QStringList>

// Captures every log line while it lives; restores the default sink afterwards.
class LogCapture
{
public:
    struct Line
    {
        Logger::Level level;
        QString category;
        QString text;
    };

    LogCapture()
    {
        Logger::setSink([this](Logger::Level level, const QString &category, const QString &text) {
            m_lines.append({level, category, text});
        });
    }
    ~LogCapture() { Logger::setSink({}); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    const QList<Line> &lines() const { return m_lines; }
    QStringList texts() const
    {
        QStringList out;
        for (const Line &line : m_lines)
            out << line.text;
        return out;
    }
    // Looks for the fragment in each line's text alone, case-sensitively; the category is not
    // searched.
    bool contains(const QString &fragment) const
    {
        for (const Line &line : m_lines)
            if (line.text.contains(fragment))
                return true;
        return false;
    }
    void clear() { m_lines.clear(); }

private:
    QList<Line> m_lines;
};
