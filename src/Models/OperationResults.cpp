/*
 * Writes an operation result as one line of text: the case's name, then its fields in brackets if
 * it has some. Each description visits the plain variant from base() with one lambda per case, so
 * a case added to a variant without its lambda here fails to compile. The helpers keep quoting,
 * conflict counts and stop positions in one form across the result types.
 */
#include "Models/OperationResults.h"

#include "Support/Overloaded.h"

using namespace Qt::StringLiterals;

namespace {

QString quoted(const QString &text) { return u'"' + text + u'"'; }

// The bare nil marks an absent value and stays distinct from a present text "nil", which is shown
// in quotes.
QString quoted(const std::optional<QString> &text) { return text ? quoted(*text) : u"nil"_s; }

// A list of conflicted paths is shown as its count: the paths themselves stay out of log lines.
QString count(const QList<ConflictEntry> &files) { return QString::number(files.size()); }

// Gives only the fields, without brackets, so that a conflict can append its file count while an
// edit stop closes at once. The label varies because the two name their hash differently.
QString stopFields(const QString &hashLabel, const QString &hash, qint64 currentStep, qint64 totalSteps)
{
    return hashLabel + u": "_s + quoted(hash) + u", currentStep: "_s + QString::number(currentStep)
        + u", totalSteps: "_s + QString::number(totalSteps);
}

} // namespace

QString MergeResult::description() const
{
    return std::visit(
        Overloaded{
            [](const AlreadyUpToDate &) -> QString { return u"alreadyUpToDate"_s; },
            [](const FastForward &c) -> QString { return u"fastForward(newHead: "_s + quoted(c.newHead) + u')'; },
            [](const Merged &c) -> QString {
                // A rebased pull is the same case with its flag set, so commitHash is printed
                // under the label newHead: `rebased(newHead: "abc")`.
                return (c.rebased ? u"rebased(newHead: "_s : u"merged(commitHash: "_s) + quoted(c.commitHash) + u')';
            },
            [](const Conflict &c) -> QString { return u"conflict(files: "_s + count(c.files) + u')'; },
        },
        base());
}

QString RebaseResult::description() const
{
    return std::visit(
        Overloaded{
            [](const Success &) -> QString { return u"success"_s; },
            [](const AlreadyUpToDate &) -> QString { return u"alreadyUpToDate"_s; },
            [](const Conflict &c) -> QString {
                // A conflict without a stop position and with two files reads
                // `conflict(stoppedAtHash: "", currentStep: 0, totalSteps: 0, files: 2)`.
                return u"conflict("_s + stopFields(u"stoppedAtHash"_s, c.stoppedAtHash, c.currentStep, c.totalSteps)
                    + u", files: "_s + count(c.files) + u')';
            },
        },
        base());
}

QString InteractiveRebaseResult::description() const
{
    return std::visit(
        Overloaded{
            [](const Success &) -> QString { return u"success"_s; },
            [](const Conflict &c) -> QString {
                return u"conflict("_s + stopFields(u"stoppedAtHash"_s, c.stoppedAtHash, c.currentStep, c.totalSteps)
                    + u", files: "_s + count(c.files) + u')';
            },
            [](const EditStop &c) -> QString {
                return u"editStop("_s + stopFields(u"hash"_s, c.hash, c.currentStep, c.totalSteps) + u')';
            },
            [](const Outdated &c) -> QString {
                // The change appears as its enumerator's number, so baseMoved prints 3 and
                // reordering the enum alters the text. The branch is not quoted: a detached HEAD
                // leaves nothing after the label.
                return u"outdated(change: "_s + QString::number(int(c.change)) + u", checkedOut: "_s + c.checkedOut
                    + u')';
            },
        },
        base());
}

QString OperationResult::description() const
{
    // A success made without a hash reads `success(commitHash: nil)`.
    return std::visit(
        Overloaded{
            [](const Success &c) -> QString { return u"success(commitHash: "_s + quoted(c.commitHash) + u')'; },
            [](const Conflict &c) -> QString { return u"conflict(files: "_s + count(c.files) + u')'; },
        },
        base());
}
