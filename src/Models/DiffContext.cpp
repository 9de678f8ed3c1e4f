/*
 * Turns the target of a diff into log text and into a hash. Both functions visit the variant with
 * one lambda per alternative, so a case added to DiffContext does not compile until each has a
 * branch for it. The small helpers above them build the quoted and bracketed pieces of the text.
 */
#include "Models/DiffContext.h"

#include "Support/Overloaded.h"

using namespace Qt::StringLiterals;

namespace {

QString quoted(const QString &text)
{
    return u'"' + text + u'"';
}

// ["a", "b"]
QString quotedList(const QStringList &texts)
{
    QStringList items;
    items.reserve(texts.size());
    for (const QString &text : texts)
        items.append(quoted(text));
    return u'[' + items.join(u", "_s) + u']';
}

// The case name alone when no paths limit it.
QString withPaths(const QString &name, const QStringList &paths)
{
    // The name "staged" with the paths a and b gives staged(paths: ["a", "b"]).
    return paths.isEmpty() ? name : name + u"(paths: "_s + quotedList(paths) + u')';
}

} // namespace

QString DiffContext::description() const
{
    // Each lambda names QString as its result because std::visit needs one common type, and
    // joining strings with + may yield a builder type instead.
    return std::visit(
        Overloaded{
            [](const Unstaged &u) -> QString { return withPaths(u"unstaged"_s, u.paths); },
            [](const Staged &s) -> QString { return withPaths(u"staged"_s, s.paths); },
            [](const Commit &c) -> QString {
                // "nil" keeps a commit without a chosen parent apart from parent 0, which prints
                // as 0.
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
    // The alternative's number goes into the hash first, so unstaged and staged with the same
    // paths feed it different data.
    const size_t kind = context.value.index();
    return std::visit(
        Overloaded{
            [&](const DiffContext::Unstaged &u) { return qHashMulti(seed, kind, u.paths); },
            [&](const DiffContext::Staged &s) { return qHashMulti(seed, kind, s.paths); },
            [&](const DiffContext::Commit &c) {
                // An absent index and parent 0 both give 0 from value_or; the has_value flag is
                // what separates them.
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
