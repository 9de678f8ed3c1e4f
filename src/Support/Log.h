#pragma once

#include <QtCore/QLoggingCategory>
#include <QtCore/QString>

#include <functional>
#include <initializer_list>
#include <type_traits>

// Tovik's log: one category per area, named "com.tovik.Tovik.<area>", and lines written from
// printf-like format texts ("op=git.execute.start nonce=%llu", "%{public}s", "%{bool}d", ...).
// A "%s" value is private: it is written as "<private>" unless TOVIK_LOG_PRIVATE=1 is set, so
// paths, names and messages stay out of logs by default.
namespace Log {

enum class Level { debug, info, error };

// One value for a placeholder. A lazy value is computed only when the line is written.
class Arg
{
public:
    enum class Type { text, integer, unsignedInteger, boolean, real, lazyText };

    Arg(const QString &text) : m_type(Type::text), m_text(text) {}
    Arg(const char *text) : m_type(Type::text), m_text(QString::fromUtf8(text)) {}
    Arg(QStringView text) : m_type(Type::text), m_text(text.toString()) {}
    Arg(bool value) : m_type(Type::boolean), m_int(value ? 1 : 0) {}
    Arg(double value) : m_type(Type::real), m_real(value) {}
    template <class T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && std::is_signed_v<T>)
    Arg(T value) : m_type(Type::integer), m_int(static_cast<long long>(value)) {}
    template <class T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && std::is_unsigned_v<T>)
    Arg(T value) : m_type(Type::unsignedInteger), m_uint(static_cast<unsigned long long>(value)) {}
    static Arg lazy(std::function<QString()> make)
    {
        Arg a(QString{});
        a.m_type = Type::lazyText;
        a.m_lazy = std::move(make);
        return a;
    }

    Type type() const { return m_type; }
    QString text() const { return m_type == Type::lazyText ? m_lazy() : m_text; }
    long long integer() const { return m_type == Type::unsignedInteger ? static_cast<long long>(m_uint) : m_int; }
    unsigned long long unsignedInteger() const { return m_type == Type::unsignedInteger ? m_uint : static_cast<unsigned long long>(m_int); }
    double real() const { return m_type == Type::real ? m_real : static_cast<double>(integer()); }

private:
    Type m_type;
    QString m_text;
    long long m_int = 0;
    unsigned long long m_uint = 0;
    double m_real = 0;
    std::function<QString()> m_lazy;
};

// A value computed only when its line is actually written (for example a redacted error text).
inline Arg lazy(std::function<QString()> make) { return Arg::lazy(std::move(make)); }

// Renders a format text with its values, exactly as a line is written.
QString format(const char *formatText, std::initializer_list<Arg> args, bool showPrivate);

class Logger
{
public:
    explicit Logger(const QLoggingCategory &category) : m_category(category) {}

    const QLoggingCategory &category() const { return m_category; }
    bool isEnabled(Level level) const;

    template <class... A>
    void debug(const char *formatText, A &&...args) const
    {
        if (isEnabled(Level::debug))
            write(Level::debug, formatText, {Arg(std::forward<A>(args))...});
    }
    template <class... A>
    void info(const char *formatText, A &&...args) const
    {
        if (isEnabled(Level::info))
            write(Level::info, formatText, {Arg(std::forward<A>(args))...});
    }
    template <class... A>
    void error(const char *formatText, A &&...args) const
    {
        if (isEnabled(Level::error))
            write(Level::error, formatText, {Arg(std::forward<A>(args))...});
    }

private:
    void write(Level level, const char *formatText, std::initializer_list<Arg> args) const;

    const QLoggingCategory &m_category;
};

const Logger &git();
const Logger &parser();
const Logger &repo();
const Logger &refs();
const Logger &staging();
const Logger &diff();
const Logger &ops();
const Logger &graph();
const Logger &watcher();
const Logger &auth();
const Logger &app();
const Logger &ui();

// Whether "%s" values are written in the clear (TOVIK_LOG_PRIVATE=1 at start, or set by a test).
bool showsPrivateData();
void setShowsPrivateData(bool show);

// A written line, as a sink receives it.
struct Record
{
    QString category; // "com.tovik.Tovik.git"
    Level level;
    QString text;
};

// While a sink is installed every written line goes to it instead of Qt's message handler.
using Sink = std::function<void(const Record &)>;
void setSink(Sink sink);

} // namespace Log
