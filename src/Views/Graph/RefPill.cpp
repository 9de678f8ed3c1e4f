#include "Views/Graph/RefPill.h"

#include "Models/ThemeTokens.h"

#include <QtCore/QTextBoundaryFinder>
#include <QtCore/QVarLengthArray>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

int rank(const GraphRef &ref)
{
    switch (ref.type) {
    case GraphRefType::localBranch:
        return ref.name == u"main"_s || ref.name == u"master"_s ? 0 : 1;
    case GraphRefType::remoteBranch:
        return 2;
    case GraphRefType::tag:
        return 3;
    }
    return 3;
}

// "origin/main" → "main". A name that does not split into two non-empty parts stays whole.
QStringView localPartOfRemote(const QString &name)
{
    const qsizetype slash = name.indexOf(u'/');
    if (slash <= 0 || slash + 1 >= name.size())
        return name;
    return QStringView(name).mid(slash + 1);
}

// Themes are meant to carry four lane colours; a shorter palette must still give branches one.
QColor branchColor(const ThemeTokens &tokens)
{
    if (tokens.lanes.size() >= 2)
        return tokens.lanes.at(1);
    return ThemeTokens::defaultTokens().lanes.value(1, tokens.accent);
}

// The user-perceived character boundaries of a text, 0 and its length included.
QVarLengthArray<qsizetype, 64> graphemeBoundaries(QStringView text)
{
    QVarLengthArray<qsizetype, 64> bounds;
    bounds.append(0);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
        bounds.append(at);
    if (bounds.last() != text.size())
        bounds.append(text.size());
    return bounds;
}

} // namespace

QList<RefPill> makeRefPills(const QList<GraphRef> &refs, bool isHead,
                            const QHash<QString, double> &opacities, const ThemeTokens &tokens)
{
    QList<RefPill> pills;
    pills.reserve(refs.size() + (isHead ? 1 : 0));
    if (isHead)
        pills.append(RefPill{u"HEAD"_s, tokens.accent, true, 1});

    struct Placed
    {
        const GraphRef *ref;
        double opacity;
        // Full strength marks a ref of the row's own commit; fainter ones come from a descendant.
        bool own() const { return opacity >= 1.0; }
    };
    QVarLengthArray<Placed, 16> sorted;
    for (const GraphRef &ref : refs)
        sorted.append(Placed{&ref, opacities.value(ref.id(), 1.0)});
    // The commit's own refs first: a faded pill inherited from further up never pushes them out.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Placed &a, const Placed &b) {
        if (a.own() != b.own())
            return a.own();
        return rank(*a.ref) < rank(*b.ref);
    });

    // A remote branch is hidden only by its local twin at the same commit, which fades the same
    // way; one whose local branch has moved on keeps its own pill.
    QHash<QStringView, double> localOpacities;
    for (const Placed &placed : sorted) {
        if (placed.ref->type == GraphRefType::localBranch)
            localOpacities.insert(placed.ref->name, placed.opacity);
    }

    const QColor branch = branchColor(tokens);
    for (const Placed &placed : sorted) {
        const GraphRef *ref = placed.ref;
        if (ref->type == GraphRefType::remoteBranch) {
            const auto twin = localOpacities.constFind(localPartOfRemote(ref->name));
            if (twin != localOpacities.cend() && *twin == placed.opacity)
                continue;
        }
        const QColor base = ref->type == GraphRefType::tag ? tokens.mod : branch;
        pills.append(RefPill{ref->name, base, false, placed.opacity});
    }
    return pills;
}

PillDisplayText pillDisplayText(const QString &text, int maxLength)
{
    const int n = std::max(maxLength, 0);
    const qsizetype slash = text.lastIndexOf(u'/');
    if (slash < 0) {
        const auto bounds = graphemeBoundaries(text);
        if (bounds.size() - 1 <= n)
            return {text, 0};
        return {text.left(bounds[n]) + u'…', 0};
    }

    const QStringView prefix = QStringView(text).left(slash + 1);
    const QStringView name = QStringView(text).mid(slash + 1);
    const auto bounds = graphemeBoundaries(name);
    const qsizetype count = bounds.size() - 1;
    if (count <= n)
        return {text, prefix.size()};
    const int head = n / 2;
    const int tail = std::max(n - head - 1, 1);
    return {prefix + name.left(bounds[head]) + u'…' + name.mid(bounds[count - tail]), prefix.size()};
}
