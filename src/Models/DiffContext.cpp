#include "Models/DiffContext.h"

#include "Support/Overloaded.h"

using namespace Qt::StringLiterals;

namespace {

QString quoted(const QString &text)
{
    return u'"' + text + u'"';
}

} // namespace

QString DiffContext::description() const
{
    return std::visit(
        Overloaded{
            [](const Unstaged &) -> QString { return u"unstaged"_s; },
            [](const Staged &) -> QString { return u"staged"_s; },
            [](const Commit &c) -> QString {
                const QString index =
                    c.parentIndex ? QString::number(*c.parentIndex) : u"nil"_s;
                return u"commit(hash: "_s + quoted(c.hash) + u", parentIndex: "_s + index + u')';
            },
            [](const Stash &s) -> QString { return u"stash(hash: "_s + quoted(s.hash) + u')'; },
            [](const CommitRange &r) -> QString {
                return u"commitRange(from: "_s + quoted(r.from) + u", to: "_s + quoted(r.to) + u')';
            },
        },
        value);
}

size_t qHash(const DiffContext &context, size_t seed) noexcept
{
    const size_t kind = context.value.index();
    return std::visit(
        Overloaded{
            [&](const DiffContext::Unstaged &) { return qHashMulti(seed, kind); },
            [&](const DiffContext::Staged &) { return qHashMulti(seed, kind); },
            [&](const DiffContext::Commit &c) {
                return qHashMulti(seed, kind, c.hash, c.parentIndex.has_value(),
                                  c.parentIndex.value_or(0));
            },
            [&](const DiffContext::Stash &s) { return qHashMulti(seed, kind, s.hash); },
            [&](const DiffContext::CommitRange &r) {
                return qHashMulti(seed, kind, r.from, r.to);
            },
        },
        context.value);
}
