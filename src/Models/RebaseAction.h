#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// What git does with one line of an interactive rebase's todo list. The raw text is git's own
// todo command word.
enum class RebaseAction { pick, reword, edit, squash, fixup, drop, exec };

// Every action, in the order the rebase sheet's action menu lists them.
QList<RebaseAction> allRebaseActions();
QString rawValue(RebaseAction action);
// Only one of the seven lower-case words gives an action: no trimming, no other case and none
// of git's one-letter abbreviations.
std::optional<RebaseAction> rebaseActionFromRawValue(const QString &raw);
size_t qHash(RebaseAction action, size_t seed = 0) noexcept;
