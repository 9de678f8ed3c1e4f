#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// What happens to uncommitted changes when a new branch is created and checked out.
enum class LocalChangesOption { dontChange, stashAndReapply, discard };

// In the order they are offered.
const QList<LocalChangesOption> &allLocalChangesOptions();
// "Don't change", "Stash and reapply", "Discard": the stored text and the option's title.
QString rawValue(LocalChangesOption option);
std::optional<LocalChangesOption> localChangesOptionFromRawValue(const QString &text);
