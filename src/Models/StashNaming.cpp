/*
 * Makes up the default name for a new stash and picks the text a stash is saved under.
 */
#include "Models/StashNaming.h"

#include "Models/TextTrimming.h"
#include "Support/TextScanning.h"

#include <QtCore/QRandomGenerator>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kBranchCharacters = 10;
constexpr int kRandomCharacters = 5;
constexpr QStringView kAlphabet = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

} // namespace

QString makeDefaultStashName(const std::optional<QString> &branchName, const QDateTime &localTime,
                             QRandomGenerator &random)
{
    QString branch = u"unknown"_s;
    // An absent branch name and an empty one both leave "unknown" in place.
    if (branchName && !branchName->isEmpty()) {
        branch.clear();
        // Cutting by grapheme keeps a character made of several code units whole at the limit.
        for (const QStringView character : graphemes(*branchName, kBranchCharacters))
            branch += character;
    }
    QString suffix;
    // The bound is exclusive, so the index runs from 0 to 61 over the 62 characters.
    for (int i = 0; i < kRandomCharacters; ++i)
        suffix += kAlphabet.at(random.bounded(int(kAlphabet.size())));
    return u"WIP_"_s + branch + u'_' + localTime.toString(u"dd.MM.yy.HH.mm.ss"_s) + u'_' + suffix;
}

QString resolvedStashMessage(const QString &draft, const QString &placeholder)
{
    const QString trimmed = trimSpacesAndTabs(draft);
    return trimmed.isEmpty() ? placeholder : trimmed;
}
