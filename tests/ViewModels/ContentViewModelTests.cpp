/*
 * Checks that the view model hands back the file list it was given, in the same order, and that
 * its change signal fires once for a list that differs and stays silent for an equal one.
 */
#include "ViewModels/ContentViewModel.h"

#include <QtCore/QStringList>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

FileChange changed(const QString &path)
{
    FileChange change;
    change.id = path;
    change.path = path;
    change.status = FileStatusKind::tracked(TrackedStatus::unmodified, TrackedStatus::modified);
    return change;
}

QStringList paths(const QList<FileChange> &files)
{
    QStringList out;
    for (const FileChange &file : files)
        out.append(file.path);
    return out;
}

} // namespace

TEST(ContentViewModel, TakesTheFilesInTheirOrderAndSignalsOnlyAChange)
{
    ContentViewModel model({changed(u"old.txt"_s)});
    EXPECT_EQ(paths(model.fileChanges()), QStringList{u"old.txt"_s});
    // The signal is connected after construction, so the count covers only the setFileChanges
    // calls.
    int signals = 0;
    QObject::connect(&model, &ContentViewModel::fileChangesChanged, [&] { ++signals; });

    model.setFileChanges({changed(u"b.txt"_s), changed(u"a.txt"_s)});
    EXPECT_EQ(paths(model.fileChanges()), (QStringList{u"b.txt"_s, u"a.txt"_s}));
    EXPECT_EQ(signals, 1);
    // The list is built anew from equal values, so silence here shows that contents are compared.
    model.setFileChanges({changed(u"b.txt"_s), changed(u"a.txt"_s)});
    EXPECT_EQ(signals, 1) << "the same list again is no change";
    model.setFileChanges({});
    EXPECT_TRUE(model.fileChanges().isEmpty());
    EXPECT_EQ(signals, 2);
}
