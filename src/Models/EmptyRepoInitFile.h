#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <optional>

// The file the first commit of an empty repository adds. Its raw value is the stored setting,
// the text the settings show and the file name written.
enum class EmptyRepoInitFile {
    gitkeep,
    readme,
    gitignore,
};

// ".gitkeep", "README.md", ".gitignore".
QString rawValue(EmptyRepoInitFile file);
// Only the exact raw text names a case ("readme.md" names none).
std::optional<EmptyRepoInitFile> emptyRepoInitFileFromRawValue(QStringView text);
// Every case, in declared order.
const QList<EmptyRepoInitFile> &allEmptyRepoInitFiles();
size_t qHash(EmptyRepoInitFile file, size_t seed = 0) noexcept;
