/*
 * Counts a commit's changed files by shown status, then filters and sorts them into the list to
 * display. The counting loop runs over the whole input before any filter, so a search leaves the
 * numbers alone. Filtering and sorting work on small keyed records that hold an index into the
 * input, and the files are copied once, after the order is settled.
 */
#include "ViewModels/HistoryFileListing.h"

#include "Models/LastPathComponent.h"

#include <QtCore/QCollator>

#include <algorithm>
#include <vector>

namespace {

// Type changes, renames and copies go last in both orders.
int sortGroup(const FileChange &file)
{
    // Files of other status kinds join the ordinary changes in group 0, which sorts first.
    if (!std::holds_alternative<FileStatusKind::Tracked>(file.status))
        return 0;
    switch (file.shownStatus().value_or(TrackedStatus::unmodified)) {
    case TrackedStatus::typeChanged:
    case TrackedStatus::renamed:
    case TrackedStatus::copied:
        return 1;
    default:
        return 0;
    }
}

} // namespace

HistoryFileListing HistoryFileListing::derive(const QList<FileChange> &all, bool isSearchActive,
                                              const QString &searchText, FileChangesSortOrder order,
                                              bool withDisplayNames, const QLocale &locale)
{
    HistoryFileListing listing;
    // Counts files of all kinds, so it can exceed the sum of the three counters, which skip
    // renames, for instance.
    listing.totalCount = int(all.size());
    for (const FileChange &file : all) {
        if (!std::holds_alternative<FileStatusKind::Tracked>(file.status))
            continue;
        switch (file.shownStatus().value_or(TrackedStatus::unmodified)) {
        case TrackedStatus::added:
            ++listing.addedCount;
            break;
        case TrackedStatus::modified:
            ++listing.modifiedCount;
            break;
        case TrackedStatus::deleted:
            ++listing.deletedCount;
            break;
        default:
            break;
        }
    }

    const bool filtering = isSearchActive && !searchText.isEmpty();
    // Each sort key is made once: collating the names on every comparison of a commit of tens of
    // thousands of files costs far more.
    struct Keyed
    {
        int group;
        QCollatorSortKey key;
        qsizetype index;
    };
    const QCollator collator(locale);
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(all.size()));
    for (qsizetype i = 0; i < all.size(); ++i) {
        const FileChange &file = all.at(i);
        if (filtering && !file.path.contains(searchText, Qt::CaseInsensitive))
            continue;
        keyed.push_back({sortGroup(file), collator.sortKey(lastPathComponent(file.path)), i});
    }
    const bool ascending = order == FileChangesSortOrder::ascend;
    std::stable_sort(keyed.begin(), keyed.end(), [ascending](const Keyed &x, const Keyed &y) {
        if (x.group != y.group)
            return x.group < y.group;
        // Only this comparison turns with the order; the groups above do not. In descending order,
        // modified a.txt and b.txt and renamed c.txt give b.txt, a.txt, c.txt. Equal names compare
        // false both ways, which lets the stable sort keep their input order.
        const int compared = x.key.compare(y.key);
        return ascending ? compared < 0 : compared > 0;
    });
    listing.files.reserve(qsizetype(keyed.size()));
    for (const Keyed &entry : keyed)
        listing.files.append(all.at(entry.index));
    // Needs the filled list, since names are told apart only among the files shown.
    if (withDisplayNames)
        listing.displayNames = FileChange::disambiguatedDisplayNames(listing.files);
    return listing;
}
