#pragma once

#include <QString>

#include <functional>
#include <initializer_list>

// The program's one logger: subsystem "app.brindlark", a category per logger.
// Arguments are marked public (counts, routes, states, reasons) or private
// (texts, application names); private ones are written as "<private>", never
// as their value. Lines go to the systemd journal when it is there, else stderr.
class Logger
{
public:
    enum class Level { Info, Error };

    // One argument of a log line, substituted for %1, %2, … in order.
    class Arg
    {
    public:
        QString text;
        bool isPrivate = false;
    };

    static Arg pub(const QString &text) { return {text, false}; }
    static Arg pub(const char *text) { return {QString::fromUtf8(text), false}; }
    static Arg pub(qint64 value) { return {QString::number(value), false}; }
    static Arg pub(int value) { return {QString::number(value), false}; }
    static Arg pub(double value) { return {QString::number(value), false}; }
    static Arg priv(const QString &text) { return {text, true}; }

    explicit Logger(QString category);

    const QString &category() const { return m_category; }

    void info(const QString &format, std::initializer_list<Arg> args = {}) const;
    void error(const QString &format, std::initializer_list<Arg> args = {}) const;

    // The text a line has once its arguments are substituted (private ones hidden).
    static QString render(const QString &format, std::initializer_list<Arg> args);

    using Sink = std::function<void(Level level, const QString &category, const QString &line)>;
    // Replaces where lines go (tests capture them); an empty sink restores the default.
    static void setSink(Sink sink);

    static constexpr const char *subsystem = "app.brindlark";

private:
    void write(Level level, const QString &format, std::initializer_list<Arg> args) const;

    QString m_category;
};

// The controller's logger, category "app".
const Logger &appLogger();
