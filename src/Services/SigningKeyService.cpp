#include "Services/SigningKeyService.h"

#include "Services/GitThreadPool.h"
#include "Services/IcuLocale.h"
#include "Services/LocalizationManager.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStringDecoder>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <charconv>
#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The whole field must be a number in C notation: no spaces, nothing after it.
std::optional<double> parseSeconds(const QString &field)
{
    const QByteArray bytes = field.toUtf8();
    const char *begin = bytes.constData();
    const char *end = begin + bytes.size();
    // strtod accepts a leading "+"; from_chars does not.
    if (begin != end && *begin == '+' && end - begin > 1 && begin[1] != '-' && begin[1] != '+')
        ++begin;
    double value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end || begin == end)
        return std::nullopt;
    // "inf" and "nan" are numbers to the reader but no moment in time.
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<QString> mediumDate(double secondsSince1970, const QString &locale,
                                  const std::optional<QString> &timeZone)
{
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, icuLocale(locale)));
    if (!format)
        return std::nullopt;
    if (timeZone) {
        const QByteArray id = timeZone->toUtf8();
        format->adoptTimeZone(icu::TimeZone::createTimeZone(
            icu::UnicodeString::fromUTF8(icu::StringPiece(id.constData(), int(id.size())))));
    }
    icu::UnicodeString text;
    format->format(secondsSince1970 * 1000.0, text);
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

} // namespace

SigningKeyService::SigningKeyService() : SigningKeyService(Options{}) {}

SigningKeyService::SigningKeyService(Options options) : m_options(std::move(options)) {}

QStringList SigningKeyService::gpgListArguments()
{
    return {u"--list-secret-keys"_s, u"--keyid-format=long"_s, u"--with-colons"_s};
}

QFuture<QList<SigningKeyEntry>> SigningKeyService::listGPGKeys()
{
    // Read here: the language is the one chosen when the settings asked.
    const QString language = LocalizationManager::shared().currentLanguage();
    return QtConcurrent::run(gitThreadPool(), [options = m_options, language] {
        for (const QString &candidate : options.gpgCandidates) {
            // An empty output is an answer: gpg ran and holds no secret keys.
            if (const auto output = runTool(candidate, gpgListArguments(), options.toolTimeout))
                return parseGPGKeys(*output, language);
        }
        return QList<SigningKeyEntry>();
    });
}

QFuture<QList<SigningKeyEntry>> SigningKeyService::listSSHKeys()
{
    return QtConcurrent::run(gitThreadPool(), [home = m_options.homeDirectory] {
        const QString directory = (home.isEmpty() ? QDir::homePath() : home) + u"/.ssh"_s;
        // Names only: nothing is opened or followed, so a link or folder named "*.pub" is listed
        // as it stands. The listing's own order is kept.
        const QStringList names =
            QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Unsorted);
        QList<SigningKeyEntry> entries;
        for (const QString &name : names) {
            if (name.endsWith(u".pub"_s, Qt::CaseSensitive))
                entries.append(sshKeyEntry(name, directory));
        }
        return entries;
    });
}

std::optional<QString> SigningKeyService::runTool(const QString &path, const QStringList &arguments,
                                                  std::chrono::milliseconds timeout)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isExecutable())
        return std::nullopt;

    QProcess process;
    // Absolute, so that a bare name is never looked up along PATH.
    process.setProgram(info.absoluteFilePath());
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    // Warnings are not used; sent nowhere, they can never fill a pipe and stall gpg.
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(-1))
        return std::nullopt;
    // The wait reads standard output as it arrives, so a long listing never blocks gpg.
    if (!process.waitForFinished(int(timeout.count()))) {
        process.kill();
        process.waitForFinished(-1);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;

    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(process.readAllStandardOutput());
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QList<SigningKeyEntry> SigningKeyService::parseGPGKeys(const QString &text,
                                                       const std::optional<QString> &locale,
                                                       const std::optional<QString> &timeZone)
{
    struct Pending
    {
        QString keyID;
        std::optional<QString> expires;
    };
    const QString language = locale ? *locale : LocalizationManager::shared().currentLanguage();

    QList<SigningKeyEntry> entries;
    std::optional<Pending> pending;
    for (const QStringView line : QStringView(text).split(u'\n')) {
        // Fields as printed: gpg's escapes such as "\x3a" stay as they are.
        const QList<QStringView> fields = line.split(u':');
        if (fields.size() < 10)
            continue;
        const QStringView type = fields.at(0);
        if (type == u"sec") {
            // A key that got no user ID yet is dropped without an entry.
            pending = Pending{fields.at(4).toString(), std::nullopt};
            const QStringView expiry = fields.at(6);
            if (!expiry.isEmpty()) {
                if (const auto seconds = parseSeconds(expiry.toString()))
                    pending->expires = mediumDate(*seconds, language, timeZone);
            }
        } else if (type == u"uid") {
            if (!pending || fields.at(9).isEmpty())
                continue;
            entries.append(SigningKeyEntry{pending->keyID, fields.at(9).toString(), pending->keyID,
                                           SigningFormat::gpg, pending->expires});
            // Further user IDs of the same key add nothing.
            pending.reset();
        }
    }
    return entries;
}

SigningKeyEntry SigningKeyService::sshKeyEntry(const QString &fileName, const QString &directory)
{
    const QString path = directory.endsWith(u'/') ? QString(directory + fileName)
                                                  : QString(directory + u'/' + fileName);
    const QString label = fileName.endsWith(u".pub"_s) ? fileName.chopped(4) : fileName;
    return SigningKeyEntry{path, label, path, SigningFormat::ssh, std::nullopt};
}
