/*
 * Writes a fixed base commit and then one change on top of it, chosen by kind. Long files come
 * from numbered(), which gives the same text for the same word, so a case can rebuild a file's
 * base content and alter just the part it needs.
 */
#include "support/RenameCommits.h"

#include "support/TempRepo.h"


using namespace Qt::StringLiterals;

namespace RenameCommits {

namespace {

QByteArray numbered(const char *word)
{
    QByteArray text;
    for (int i = 1; i <= 12; ++i)
        text += QByteArray(word) + " line " + QByteArray::number(i) + " long enough to count\n";
    return text;
}

} // namespace

QString commit(const TempRepo &repo, Kind kind)
{
    repo.write(u"old.txt"_s, numbered("old"));
    repo.write(u"x.txt"_s, numbered("x"));
    repo.write(u"a.txt"_s, "alpha\nbeta\ngamma\n");
    repo.commitAll(u"base"_s);
    switch (kind) {
    case Kind::pureRename:
        repo.git({u"mv"_s, u"old.txt"_s, u"new.txt"_s});
        break;
    case Kind::renameWithEdit: {
        repo.git({u"mv"_s, u"old.txt"_s, u"new.txt"_s});
        QByteArray text = numbered("old");
        // One line of twelve changes; the other eleven still match old.txt.
        text.replace("old line 4 long", "new line 4 long");
        repo.write(u"new.txt"_s, text);
        break;
    }
    case Kind::addAndDelete:
        repo.remove(u"a.txt"_s);
        repo.write(u"b.txt"_s, "one\ntwo\nthree\n");
        break;
    case Kind::copyWithEditedSource:
        repo.write(u"a_copy.txt"_s, numbered("x"));
        // The copy equals the source as it was in the base, not as it is in this commit.
        repo.write(u"x.txt"_s, numbered("x") + "x line 13 added\n");
        break;
    }
    return repo.commitAll(u"change"_s);
}

} // namespace RenameCommits
