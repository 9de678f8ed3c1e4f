#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <optional>

class QRandomGenerator;

// A fresh stash name: "WIP_", the first 10 user-perceived characters of the branch name ("unknown"
// without one), "_", the local time as "dd.MM.yy.HH.mm.ss", "_" and 5 random letters or digits.
QString makeDefaultStashName(const std::optional<QString> &branchName, const QDateTime &localTime,
                             QRandomGenerator &random);

// The message a stash is saved under: the draft without leading and trailing spaces and tabs (line
// breaks stay), or the placeholder unchanged when nothing is left.
QString resolvedStashMessage(const QString &draft, const QString &placeholder);
