#include "Models/OperationResults.h"

using namespace Qt::StringLiterals;

namespace {

template <class... F>
struct Overloaded : F...
{
    using F::operator()...;
};

QString quoted(const QString &text) { return u'"' + text + u'"'; }

QString quoted(const std::optional<QString> &text) { return text ? quoted(*text) : u"nil"_s; }

// A list of conflicted paths is shown as its count: the paths themselves stay out of log lines.
QString count(const QList<ConflictEntry> &files) { return QString::number(files.size()); }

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
            [](const alreadyUpToDate &) -> QString { return u"alreadyUpToDate"_s; },
            [](const fastForward &c) -> QString { return u"fastForward(newHead: "_s + quoted(c.newHead) + u')'; },
            [](const merged &c) -> QString { return u"merged(commitHash: "_s + quoted(c.commitHash) + u')'; },
            [](const conflict &c) -> QString { return u"conflict(files: "_s + count(c.files) + u')'; },
        },
        static_cast<const variant &>(*this));
}

QString RebaseResult::description() const
{
    return std::visit(
        Overloaded{
            [](const success &) -> QString { return u"success"_s; },
            [](const alreadyUpToDate &) -> QString { return u"alreadyUpToDate"_s; },
            [](const conflict &c) -> QString {
                return u"conflict("_s + stopFields(u"stoppedAtHash"_s, c.stoppedAtHash, c.currentStep, c.totalSteps)
                    + u", files: "_s + count(c.files) + u')';
            },
        },
        static_cast<const variant &>(*this));
}

QString InteractiveRebaseResult::description() const
{
    return std::visit(
        Overloaded{
            [](const success &) -> QString { return u"success"_s; },
            [](const conflict &c) -> QString {
                return u"conflict("_s + stopFields(u"stoppedAtHash"_s, c.stoppedAtHash, c.currentStep, c.totalSteps)
                    + u", files: "_s + count(c.files) + u')';
            },
            [](const editStop &c) -> QString {
                return u"editStop("_s + stopFields(u"hash"_s, c.hash, c.currentStep, c.totalSteps) + u')';
            },
        },
        static_cast<const variant &>(*this));
}

QString OperationResult::description() const
{
    return std::visit(
        Overloaded{
            [](const success &c) -> QString { return u"success(commitHash: "_s + quoted(c.commitHash) + u')'; },
            [](const conflict &c) -> QString { return u"conflict(files: "_s + count(c.files) + u')'; },
        },
        static_cast<const variant &>(*this));
}
