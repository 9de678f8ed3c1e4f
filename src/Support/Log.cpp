#include "Support/Log.h"

#include <QtCore/QStringList>

#include <QtCore/QMessageLogger>

#include <atomic>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

// Debug lines are off unless logging rules turn them on (QT_LOGGING_RULES).
Q_LOGGING_CATEGORY(lcGit, "com.tovik.Tovik.git", QtInfoMsg)
Q_LOGGING_CATEGORY(lcParser, "com.tovik.Tovik.parser", QtInfoMsg)
Q_LOGGING_CATEGORY(lcRepo, "com.tovik.Tovik.repo", QtInfoMsg)
Q_LOGGING_CATEGORY(lcRefs, "com.tovik.Tovik.refs", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStaging, "com.tovik.Tovik.staging", QtInfoMsg)
Q_LOGGING_CATEGORY(lcDiff, "com.tovik.Tovik.diff", QtInfoMsg)
Q_LOGGING_CATEGORY(lcOps, "com.tovik.Tovik.ops", QtInfoMsg)
Q_LOGGING_CATEGORY(lcGraph, "com.tovik.Tovik.graph", QtInfoMsg)
Q_LOGGING_CATEGORY(lcWatcher, "com.tovik.Tovik.watcher", QtInfoMsg)
Q_LOGGING_CATEGORY(lcAuth, "com.tovik.Tovik.auth", QtInfoMsg)
Q_LOGGING_CATEGORY(lcApp, "com.tovik.Tovik.app", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUi, "com.tovik.Tovik.ui", QtInfoMsg)

std::atomic<bool> &showPrivateFlag()
{
    static std::atomic<bool> flag(qEnvironmentVariable("TOVIK_LOG_PRIVATE") == u"1"_s);
    return flag;
}

std::mutex &sinkMutex()
{
    static std::mutex m;
    return m;
}

Log::Sink &sinkSlot()
{
    static Log::Sink sink;
    return sink;
}

} // namespace

namespace Log {

#define TOVIK_LOGGER(name, cat)                                                                    \
    const Logger &name()                                                                           \
    {                                                                                              \
        static const Logger logger(cat());                                                         \
        return logger;                                                                             \
    }
TOVIK_LOGGER(git, lcGit)
TOVIK_LOGGER(parser, lcParser)
TOVIK_LOGGER(repo, lcRepo)
TOVIK_LOGGER(refs, lcRefs)
TOVIK_LOGGER(staging, lcStaging)
TOVIK_LOGGER(diff, lcDiff)
TOVIK_LOGGER(ops, lcOps)
TOVIK_LOGGER(graph, lcGraph)
TOVIK_LOGGER(watcher, lcWatcher)
TOVIK_LOGGER(auth, lcAuth)
TOVIK_LOGGER(app, lcApp)
TOVIK_LOGGER(ui, lcUi)
#undef TOVIK_LOGGER

bool showsPrivateData() { return showPrivateFlag().load(); }
void setShowsPrivateData(bool show) { showPrivateFlag().store(show); }

void setSink(Sink sink)
{
    std::lock_guard lock(sinkMutex());
    sinkSlot() = std::move(sink);
}

bool Logger::isEnabled(Level level) const
{
    switch (level) {
    case Level::debug:
        return m_category.isDebugEnabled();
    case Level::info:
        return m_category.isInfoEnabled();
    case Level::error:
        return m_category.isCriticalEnabled();
    }
    return false;
}

QString format(const char *formatText, std::initializer_list<Arg> args, bool showPrivate)
{
    const QString fmt = QString::fromUtf8(formatText);
    QString out;
    out.reserve(fmt.size() + 16);
    auto next = args.begin();
    qsizetype i = 0;
    while (i < fmt.size()) {
        const QChar c = fmt.at(i);
        if (c != u'%') {
            out.append(c);
            ++i;
            continue;
        }
        const qsizetype start = i++;
        if (i < fmt.size() && fmt.at(i) == u'%') {
            out.append(u'%');
            ++i;
            continue;
        }
        QString privacy;
        if (i < fmt.size() && fmt.at(i) == u'{') {
            const qsizetype close = fmt.indexOf(u'}', i);
            if (close < 0) {
                out.append(fmt.mid(start));
                break;
            }
            privacy = fmt.mid(i + 1, close - i - 1);
            i = close + 1;
        }
        while (i < fmt.size() && QStringView(u"hlLqjzt").contains(fmt.at(i)))
            ++i;
        if (i >= fmt.size()) {
            out.append(fmt.mid(start));
            break;
        }
        const QChar conversion = fmt.at(i++);
        if (next == args.end()) {
            // No value for this placeholder: it stays as written.
            out.append(fmt.mid(start, i - start));
            continue;
        }
        const Arg &arg = *next++;
        // "{bool,public}": any of the options, in any order.
        QStringList options = privacy.split(u',');
        for (QString &option : options)
            option = option.trimmed();
        switch (conversion.unicode()) {
        case 's':
        case '@':
            if (options.contains(u"public"_s) || showPrivate)
                out.append(arg.text());
            else
                out.append(u"<private>"_s);
            break;
        case 'd':
        case 'i':
            if (options.contains(u"bool"_s))
                out.append(arg.integer() != 0 ? u"true"_s : u"false"_s);
            else
                out.append(QString::number(arg.integer()));
            break;
        case 'u':
            out.append(QString::number(arg.unsignedInteger()));
            break;
        case 'f':
            out.append(QString::number(arg.real(), 'f', 6));
            break;
        default:
            out.append(fmt.mid(start, i - start));
            break;
        }
    }
    return out;
}

void Logger::write(Level level, const char *formatText, std::initializer_list<Arg> args) const
{
    const QString text = format(formatText, args, showsPrivateData());
    {
        std::lock_guard lock(sinkMutex());
        if (sinkSlot()) {
            sinkSlot()(Record{QString::fromLatin1(m_category.categoryName()), level, text});
            return;
        }
    }
    const QByteArray bytes = text.toUtf8();
    QMessageLogger logger;
    switch (level) {
    case Level::debug:
        logger.debug(m_category, "%s", bytes.constData());
        break;
    case Level::info:
        logger.info(m_category, "%s", bytes.constData());
        break;
    case Level::error:
        logger.critical(m_category, "%s", bytes.constData());
        break;
    }
}

} // namespace Log
