/*
 * Builds diff lines, hunks and whole file diffs in memory, without running git. The line helpers
 * set a number only for the side on which a line exists, and twoHunks() and generated() join such
 * lines into hunks whose starts and counts agree with those numbers. Ids are fresh random UUIDs,
 * so tests cannot expect the same ids from two calls.
 */
#include "support/DiffSamples.h"

using namespace Qt::StringLiterals;

namespace DiffSamples {

DiffLine context(const QString &text, qint64 oldNumber, qint64 newNumber)
{
    return {QUuid::createUuid(), DiffLineType::context, text, oldNumber, newNumber};
}

DiffLine deleted(const QString &text, qint64 oldNumber)
{
    return {QUuid::createUuid(), DiffLineType::deletion, text, oldNumber, std::nullopt};
}

DiffLine added(const QString &text, qint64 newNumber)
{
    return {QUuid::createUuid(), DiffLineType::addition, text, std::nullopt, newNumber};
}

DiffLine noNewline()
{
    // The marker belongs to neither side, so it has no numbers and adds nothing to a hunk's
    // counts.
    return {QUuid::createUuid(), DiffLineType::noNewlineAtEnd, u"\\ No newline at end of file"_s, {}, {}};
}

FileDiff twoHunks()
{
    FileDiff file;
    file.id = QUuid::createUuid();
    file.oldPath = file.newPath = u"Sources/Greeter.swift"_s;
    DiffHunk first;
    first.id = QUuid::createUuid();
    first.oldStart = 10;
    first.oldCount = 2;
    first.newStart = 10;
    first.newCount = 2;
    first.sectionHeader = u"func greet()"_s;
    first.lines = {context(u"let name = \"world\""_s, 10, 10), deleted(u"print(\"hello\")"_s, 11),
                   added(u"print(\"hello, \\(name)\") // greet"_s, 11)};
    DiffHunk second;
    second.id = QUuid::createUuid();
    second.oldStart = 40;
    // Two deletions make the old count 2 and one addition makes the new count 1; the marker line
    // is not counted.
    second.oldCount = 2;
    second.newStart = 40;
    second.newCount = 1;
    second.lines = {deleted(u"return 1"_s, 40), deleted(u"}"_s, 41), added(u"return 2 }"_s, 40), noNewline()};
    file.hunks = {first, second};
    file.additions = 2;
    file.deletions = 3;
    return file;
}

FileDiff generated(int lines, int hunks)
{
    FileDiff file;
    file.id = QUuid::createUuid();
    file.oldPath = file.newPath = u"src/generated.cpp"_s;
    // The division drops the remainder: 10 lines in 3 hunks give 3 each, 9 in all. The inner qMax
    // avoids dividing by zero, and the outer one gives each hunk at least one line, so 2 lines in
    // 5 hunks become 5.
    const int perHunk = qMax(1, lines / qMax(1, hunks));
    qint64 oldNumber = 1;
    qint64 newNumber = 1;
    for (int h = 0; h < hunks; ++h) {
        DiffHunk hunk;
        hunk.id = QUuid::createUuid();
        hunk.sectionHeader = u"int function"_s + QString::number(h) + u"(int value)"_s;
        hunk.oldStart = oldNumber;
        hunk.newStart = newNumber;
        hunk.lines.reserve(perHunk);
        for (int i = 0; i < perHunk; ++i) {
            const QString text = u"    int value"_s + QString::number(i) + u" = compute(value, "_s + QString::number(i * 7)
                                 + u"); // step "_s + QString::number(i);
            // Ten lines hold 5 of context, 2 deletions and 3 additions, so the old side moves on
            // by 7 and the new side by 8.
            switch (i % 10) {
            case 3:
            case 4:
                hunk.lines.append(deleted(text, oldNumber++));
                break;
            case 5:
            case 6:
            case 7:
                hunk.lines.append(added(text, newNumber++));
                break;
            default:
                hunk.lines.append(context(text, oldNumber++, newNumber++));
                break;
            }
        }
        // Both counters already stand one past the hunk's last line, so the difference is the
        // count. After a first hunk of 10 lines the next starts at old 8 and new 9, with no gap.
        hunk.oldCount = oldNumber - hunk.oldStart;
        hunk.newCount = newNumber - hunk.newStart;
        file.hunks.append(hunk);
    }
    return file;
}

} // namespace DiffSamples
