/*
 * Maps the choices of a first file to their names and back. rawValue holds the only table of
 * names; the reverse lookup and the hash both go through it.
 */
#include "Models/EmptyRepoInitFile.h"

#include <QtCore/QHashFunctions>

using namespace Qt::StringLiterals;

QString rawValue(EmptyRepoInitFile file)
{
    switch (file) {
    case EmptyRepoInitFile::gitkeep: return u".gitkeep"_s;
    case EmptyRepoInitFile::readme: return u"README.md"_s;
    case EmptyRepoInitFile::gitignore: return u".gitignore"_s;
    }
    return {};
}

std::optional<EmptyRepoInitFile> emptyRepoInitFileFromRawValue(QStringView text)
{
    // Walks the full list, so a case left out of allEmptyRepoInitFiles is never found here.
    for (EmptyRepoInitFile file : allEmptyRepoInitFiles()) {
        if (rawValue(file) == text)
            return file;
    }
    return std::nullopt;
}

const QList<EmptyRepoInitFile> &allEmptyRepoInitFiles()
{
    // Built once on the first call; the returned reference stays valid for later callers.
    static const QList<EmptyRepoInitFile> all{EmptyRepoInitFile::gitkeep, EmptyRepoInitFile::readme,
                                              EmptyRepoInitFile::gitignore};
    return all;
}

size_t qHash(EmptyRepoInitFile file, size_t seed) noexcept { return qHash(rawValue(file), seed); }
