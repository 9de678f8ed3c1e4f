/*
 * Builds, identifies, hashes and labels the entries of file lists. The raw values of the two
 * status enums are the base: parsing, hashing and the shown code go through them. An entry made
 * from a commit's diff gets its status on the index side, and shownStatus then picks the one
 * letter that the code, colour, symbol and rename test share. Unmerged, untracked and ignored
 * entries have no such letter, so those methods handle them apart.
 */
#include "Models/FileChange.h"

#include "Models/DiffResult.h"
#include "Models/LastPathComponent.h"
#include "Models/ThemeColors.h"
#include "Support/OptionalHashing.h"

#include <QtCore/QStringDecoder>

using namespace Qt::StringLiterals;

QString rawValue(TrackedStatus status)
{
    switch (status) {
    case TrackedStatus::unmodified:
        return u" "_s;
    case TrackedStatus::modified:
        return u"M"_s;
    case TrackedStatus::typeChanged:
        return u"T"_s;
    case TrackedStatus::added:
        return u"A"_s;
    case TrackedStatus::deleted:
        return u"D"_s;
    case TrackedStatus::renamed:
        return u"R"_s;
    case TrackedStatus::copied:
        return u"C"_s;
    }
    // Reached only by a number outside the enum; the switch has no default, so a compiler can warn
    // when a new case is missing.
    return {};
}

QString rawValue(ConflictType type)
{
    switch (type) {
    case ConflictType::bothDeleted:
        return u"DD"_s;
    case ConflictType::addedByUs:
        return u"AU"_s;
    case ConflictType::deletedByThem:
        return u"UD"_s;
    case ConflictType::addedByThem:
        return u"UA"_s;
    case ConflictType::deletedByUs:
        return u"DU"_s;
    case ConflictType::bothAdded:
        return u"AA"_s;
    case ConflictType::bothModified:
        return u"UU"_s;
    }
    return {};
}

std::optional<TrackedStatus> trackedStatusFromRawValue(QStringView raw)
{
    // front() needs a non-empty text, and a pair such as "MM" must be split by the caller first.
    if (raw.size() != 1)
        return std::nullopt;
    switch (raw.front().unicode()) {
    case u' ':
        return TrackedStatus::unmodified;
    case u'M':
        return TrackedStatus::modified;
    case u'T':
        return TrackedStatus::typeChanged;
    case u'A':
        return TrackedStatus::added;
    case u'D':
        return TrackedStatus::deleted;
    case u'R':
        return TrackedStatus::renamed;
    case u'C':
        return TrackedStatus::copied;
    default:
        return std::nullopt;
    }
}

std::optional<ConflictType> conflictTypeFromRawValue(QStringView raw)
{
    // The lookup sees only what is listed here, so a new conflict type has to be added to this
    // array as well as to rawValue.
    static constexpr ConflictType all[] = {
        ConflictType::bothDeleted, ConflictType::addedByUs,   ConflictType::deletedByThem,
        ConflictType::addedByThem, ConflictType::deletedByUs, ConflictType::bothAdded,
        ConflictType::bothModified,
    };
    if (raw.size() != 2)
        return std::nullopt;
    // Comparing with rawValue keeps the two directions in step without a second table of letters.
    for (ConflictType type : all)
        if (raw == rawValue(type))
            return type;
    return std::nullopt;
}

size_t qHash(TrackedStatus status, size_t seed) { return qHash(rawValue(status), seed); }

size_t qHash(ConflictType type, size_t seed) { return qHash(rawValue(type), seed); }

size_t qHash(const FileStatusKind &kind, size_t seed)
{
    // Untracked and ignored carry no data, so the alternative's number is all that tells their
    // hashes apart. Changing the order of the alternatives changes the hashes.
    seed = qHashMulti(seed, kind.index());
    if (const auto *tracked = std::get_if<FileStatusKind::Tracked>(&kind))
        return qHashMulti(seed, rawValue(tracked->index), rawValue(tracked->worktree));
    if (const auto *unmerged = std::get_if<FileStatusKind::Unmerged>(&kind))
        return qHashMulti(seed, rawValue(unmerged->type));
    return seed;
}

size_t qHash(const FileChange &change, size_t seed)
{
    // Each step feeds its result to the next as the seed. The fields are the same ones the
    // defaulted equality compares, so equal entries hash alike; a field may be hashed only if
    // equality looks at it too.
    seed = qHashMulti(seed, change.id, change.path);
    seed = hashOptional(change.originalPath, seed);
    seed = qHash(change.status, seed);
    // The status is turned into its letter first, keeping absence as absence, so that hashOptional
    // gets a string as for the other optional fields.
    seed = hashOptional(change.displayStatus ? std::optional(rawValue(*change.displayStatus))
                                             : std::nullopt,
                        seed);
    seed = hashOptional(change.baseHash, seed);
    seed = hashOptional(change.oursHash, seed);
    seed = hashOptional(change.theirsHash, seed);
    return qHashMulti(seed, change.isSubmodule, change.isSymlink, change.hasUndecodableName, change.pathBytes);
}

QString FileChange::undecodableId(const QByteArray &pathBytes)
{
    QString id;
    bool first = true;
    // The byte of "/" never occurs inside a multi-byte UTF-8 character, so cutting the raw bytes
    // there cannot split a valid one. For the bytes of "a/" followed by 0xFF the id is "a/", a
    // replacement character, a NUL and "ff".
    for (const QByteArray &piece : pathBytes.split('/')) {
        if (!first)
            id.append(u'/');
        first = false;
        // A fresh decoder for each piece keeps an error in one folder name from marking the next.
        // Stateless makes a character cut off at the end of a piece count as an error instead of
        // being held back for more input.
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        id.append(decoder.decode(piece));
        // Asked only after the append, which is what makes the decoder run over the piece.
        if (decoder.hasError()) {
            id.append(QChar(u'\0'));
            id.append(QString::fromLatin1(piece.toHex()));
        }
    }
    return id;
}

FileChange FileChange::fromDiff(const FileDiff &diff)
{
    FileChange change;
    // A deletion can come with no new side at all.
    change.path = diff.newPath.isEmpty() ? diff.oldPath : diff.newPath;
    // The plain path serves as the id unless the name turns out undecodable below.
    change.id = change.path;
    TrackedStatus index = TrackedStatus::modified;
    switch (diff.status) {
    case DiffStatus::added:
        index = TrackedStatus::added;
        break;
    case DiffStatus::copied:
        index = TrackedStatus::copied;
        break;
    case DiffStatus::deleted:
        index = TrackedStatus::deleted;
        break;
    case DiffStatus::modified:
        index = TrackedStatus::modified;
        break;
    case DiffStatus::renamed:
        index = TrackedStatus::renamed;
        break;
    case DiffStatus::typeChanged:
        index = TrackedStatus::typeChanged;
        break;
    case DiffStatus::unmerged:
        // A commit's file list has no conflicts to show; the path simply changed.
        index = TrackedStatus::modified;
        break;
    }
    // A commit's diff has one status per file and no working tree side, so the letter goes to the
    // index and the other side stays unmodified.
    change.status = FileStatusKind::tracked(index, TrackedStatus::unmodified);
    // Set only for these two, because isOwnDiff takes the presence of an earlier path as the sign
    // to demand an exact pair of names.
    if (diff.status == DiffStatus::renamed || diff.status == DiffStatus::copied)
        change.originalPath = diff.oldPath;
    // FileDiff holds no raw bytes, so pathBytes stays empty and the flag alone carries this.
    change.hasUndecodableName = diff.hasUndecodableName;
    // The shown path may be another file's name too; the diff's own id keeps the rows apart.
    if (change.hasUndecodableName)
        change.id = change.path + QChar(u'\0') + diff.id.toString(QUuid::WithoutBraces);
    return change;
}

bool FileChange::isOwnDiff(const FileDiff &diff) const
{
    // Both names have to match in their own direction: an entry renamed from a to b does not
    // accept a diff from b to a, nor a plain change of b.
    if (originalPath)
        return diff.oldPath == *originalPath && diff.newPath == path;
    // A copy of a.txt to b.txt has a.txt as its old path, so without this the test below would
    // claim it for the entry of a.txt.
    if (diff.status == DiffStatus::renamed || diff.status == DiffStatus::copied)
        return false;
    // The old path counts too, since a deletion may come with an empty new one.
    return diff.newPath == path || diff.oldPath == path;
}

std::optional<TrackedStatus> FileChange::shownStatus() const
{
    // displayStatus is read for tracked entries only; if set on any other kind it has no effect.
    if (const auto *tracked = std::get_if<FileStatusKind::Tracked>(&status))
        return displayStatus.value_or(tracked->index);
    return std::nullopt;
}

QString FileChange::statusCode() const
{
    if (const auto shown = shownStatus())
        return rawValue(*shown);
    if (const auto *unmerged = std::get_if<FileStatusKind::Unmerged>(&status))
        return rawValue(unmerged->type);
    if (std::holds_alternative<FileStatusKind::Untracked>(status))
        return u"?"_s;
    // Ignored is the one kind left: tracked entries returned through shownStatus, and the other
    // two by name.
    return u"!"_s;
}

QColor FileChange::statusColor(const ThemeColors &colors) const
{
    const FileStatusColors &c = colors.fileStatus;
    // Has to come before the test of shownStatus, which is empty for a conflict too and would give
    // it the untracked colour.
    if (std::holds_alternative<FileStatusKind::Unmerged>(status))
        return c.deleted.color();
    const auto shown = shownStatus();
    // Untracked and ignored entries end here and share one colour.
    if (!shown)
        return c.untracked.color();
    switch (*shown) {
    case TrackedStatus::unmodified:
        return c.untracked.color();
    case TrackedStatus::modified:
    case TrackedStatus::typeChanged:
        return c.modified.color();
    case TrackedStatus::added:
        return c.added.color();
    case TrackedStatus::deleted:
        return c.deleted.color();
    case TrackedStatus::renamed:
    case TrackedStatus::copied:
        return c.renamed.color();
    }
    return c.untracked.color();
}

QString FileChange::statusSymbol() const
{
    if (std::holds_alternative<FileStatusKind::Unmerged>(status))
        return u"exclamationmark.triangle.fill"_s;
    if (std::holds_alternative<FileStatusKind::Untracked>(status))
        return u"questionmark.circle.fill"_s;
    if (std::holds_alternative<FileStatusKind::Ignored>(status))
        return u"eye.slash"_s;
    // The three tests above have returned for each kind but tracked, and for a tracked entry
    // shownStatus has a value. Moving this switch above them would dereference an empty optional.
    switch (*shownStatus()) {
    case TrackedStatus::unmodified:
        return u"circle"_s;
    case TrackedStatus::modified:
        return u"pencil.circle.fill"_s;
    case TrackedStatus::typeChanged:
        return u"arrow.triangle.2.circlepath"_s;
    case TrackedStatus::added:
        return u"plus.circle.fill"_s;
    case TrackedStatus::deleted:
        return u"minus.circle.fill"_s;
    case TrackedStatus::renamed:
        return u"arrow.right.circle.fill"_s;
    case TrackedStatus::copied:
        return u"doc.on.doc.fill"_s;
    }
    return u"circle"_s;
}

bool FileChange::isRenameOrCopy() const
{
    const auto shown = shownStatus();
    // An empty optional equals no status, so conflicts, untracked and ignored entries give false.
    return shown == TrackedStatus::renamed || shown == TrackedStatus::copied;
}

bool FileChange::isChangedSubmodule() const
{
    if (!isSubmodule)
        return false;
    // A list's row shows one side; a whole entry is changed on the working tree's.
    if (displayStatus)
        return *displayStatus == TrackedStatus::modified;
    // Only the working tree side counts: a submodule whose new commit is fully staged (index "M",
    // working tree " ") gives false.
    const auto *tracked = std::get_if<FileStatusKind::Tracked>(&status);
    return tracked && tracked->worktree == TrackedStatus::modified;
}

QHash<QString, QString> FileChange::disambiguatedDisplayNames(const QList<FileChange> &files)
{
    // Groups the positions in the list by last path component, so that each name's users are known
    // before any label is made.
    QHash<QString, QList<qsizetype>> byName;
    for (qsizetype i = 0; i < files.size(); ++i)
        byName[lastPathComponent(files[i].path)].append(i);
    QHash<QString, QString> names;
    for (const QList<qsizetype> &group : std::as_const(byName)) {
        if (group.size() < 2)
            continue;
        for (qsizetype i : group) {
            // Empty parts are skipped so that a folder entry with a final "/" still ends in its
            // name: "vendor/lib/" gives vendor and lib.
            const QList<QStringView> pieces =
                QStringView(files[i].path).split(u'/', Qt::SkipEmptyParts);
            // With "docs/guide/intro.md", "api/intro.md" and "intro.md" in one group, the first
            // two become "guide/intro.md" and "api/intro.md". The third has a single piece and
            // gets no entry, so a caller needs its own fallback for ids that are not in the
            // result.
            if (pieces.size() >= 2)
                names.insert(files[i].id, pieces[pieces.size() - 2].toString() + u'/' + pieces.last().toString());
        }
    }
    return names;
}
