/*
 * Splits conflicted text into hunks with a line-by-line state machine and joins the chosen lines
 * back into text. parse collects plain lines in pending and conflict lines in block, and emits a
 * hunk whenever one of them is complete. composeInto leaves the choice of lines to
 * forEachComposedLine and only adds the separators between them.
 */
#include "ViewModels/ConflictParser.h"

#include <QtCore/QStringView>

namespace {

constexpr QStringView openMarker = u"<<<<<<<";
constexpr QStringView baseMarker = u"|||||||";
constexpr QStringView splitMarker = u"=======";
constexpr QStringView closeMarker = u">>>>>>>";

} // namespace

QList<ConflictHunk> ConflictParser::parse(const QString &text)
{
    QList<ConflictHunk> hunks;
    if (text.isEmpty())
        return hunks;

    qint64 nextID = 0;
    QStringList pending;
    ConflictHunkKind::Conflict block;
    bool inBlock = false;
    enum class Section { ours, base, theirs } section = Section::ours;

    const auto emitClean = [&] {
        // Two blocks in a row produce no empty clean hunk, and no id is spent on one.
        if (pending.isEmpty())
            return;
        hunks.append(ConflictHunk{nextID++, ConflictHunkKind::Clean{std::move(pending)}});
        pending = {};
    };
    const auto emitBlock = [&] {
        hunks.append(ConflictHunk{nextID++, std::move(block)});
        block = {};
        inBlock = false;
    };

    const QStringView all(text);
    qsizetype start = 0;
    while (true) {
        const qsizetype end = all.indexOf(u'\n', start);
        // A text of "a" and a line feed gives "a" and an empty last line; keeping that line lets
        // compose restore the final line feed.
        const QStringView line = all.mid(start, (end < 0 ? all.size() : end) - start);
        if (!inBlock) {
            if (line.startsWith(openMarker)) {
                emitClean();
                inBlock = true;
                section = Section::ours;
            } else {
                pending.append(line.toString());
            }
        } else if (line.startsWith(baseMarker)) {
            // A second base section replaces the first.
            block.base = QStringList();
            section = Section::base;
        } else if (line.startsWith(splitMarker)) {
            section = Section::theirs;
        } else if (line.startsWith(closeMarker)) {
            emitBlock();
        } else {
            // An open marker inside a block lands here too and is kept as an ordinary line of the
            // current section.
            switch (section) {
            case Section::ours:
                block.ours.append(line.toString());
                break;
            case Section::base:
                block.base->append(line.toString());
                break;
            case Section::theirs:
                block.theirs.append(line.toString());
                break;
            }
        }
        if (end < 0)
            break;
        start = end + 1;
    }
    // A text that ends inside a block still gives that block.
    if (inBlock)
        emitBlock();
    emitClean();
    return hunks;
}

QString ConflictParser::compose(const QList<ConflictHunk> &hunks, const ConflictDecisions &decisions)
{
    QString text;
    composeInto(hunks, decisions, text);
    return text;
}

void ConflictParser::composeInto(const QList<ConflictHunk> &hunks, const ConflictDecisions &decisions, QString &text)
{
    // Two passes: the first only measures, so the text is allocated once.
    qsizetype size = 0;
    qsizetype lines = 0;
    const auto forEachLine = [&](auto &&visit) {
        forEachComposedLine(hunks, decisions, [&](const ComposedLine &line) { visit(line.text); });
    };
    forEachLine([&](const QString &line) {
        size += line.size();
        ++lines;
    });
    // Shrinking to nothing keeps the buffer, so a rebuild of the same text allocates nothing.
    text.resize(0);
    if (lines == 0)
        return;
    // One line feed between neighbours: "ab" and "c" need 3 + 2 - 1 = 4 characters. Without the
    // return above, zero lines would ask for -1.
    text.reserve(size + lines - 1);
    bool first = true;
    forEachLine([&](const QString &line) {
        // The text may still be empty after the first line, so its length cannot replace the flag:
        // an empty line followed by "a" must give a line feed and then "a".
        if (!first)
            text += u'\n';
        first = false;
        text += line;
    });
}
