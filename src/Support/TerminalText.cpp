#include "Support/TerminalText.h"

#include <QtCore/QList>

namespace {

constexpr char16_t escape = 0x1b;
constexpr char16_t bell = 0x07;

bool isControl(char16_t c) { return (c < 0x20 && c != u'\t') || c == 0x7f; }

// Where a string sequence (OSC, DCS, ...) that starts its body at `from` ends: after its BEL (OSC
// only) or its ESC "\"; the end of the text when it has none.
qsizetype endOfString(QStringView line, qsizetype from, bool bellEnds)
{
    for (qsizetype i = from; i < line.size(); ++i) {
        if (bellEnds && line[i] == bell)
            return i + 1;
        if (line[i] == escape && i + 1 < line.size() && line[i + 1] == u'\\')
            return i + 2;
    }
    return line.size();
}

// Where the escape sequence that begins at `at` ends (ECMA-48: CSI, the string sequences, and
// the short ones of an ESC, intermediate bytes and a final byte). An unfinished one runs to the end.
qsizetype endOfEscape(QStringView line, qsizetype at)
{
    qsizetype i = at + 1;
    if (i >= line.size())
        return i;
    const char16_t kind = line[i].unicode();
    if (kind == u'[') {
        ++i;
        while (i < line.size() && line[i].unicode() >= 0x20 && line[i].unicode() <= 0x3f)
            ++i;
        // Parameter and intermediate bytes, then the final byte.
        return i < line.size() && line[i].unicode() >= 0x40 && line[i].unicode() <= 0x7e ? i + 1 : i;
    }
    if (kind == u']')
        return endOfString(line, i + 1, true);
    if (kind == u'P' || kind == u'X' || kind == u'^' || kind == u'_')
        return endOfString(line, i + 1, false);
    while (i < line.size() && line[i].unicode() >= 0x20 && line[i].unicode() <= 0x2f)
        ++i;
    return i < line.size() && line[i].unicode() >= 0x30 && line[i].unicode() <= 0x7e ? i + 1 : i;
}

// What one write between carriage returns puts on screen.
QString visibleText(QStringView write)
{
    QString shown;
    shown.reserve(write.size());
    qsizetype i = 0;
    while (i < write.size()) {
        const char16_t c = write[i].unicode();
        if (c == escape) {
            i = endOfEscape(write, i);
            continue;
        }
        if (!isControl(c))
            shown.append(write[i]);
        ++i;
    }
    return shown;
}

bool showsNothing(QStringView text)
{
    for (QChar c : text)
        if (c != u' ' && c != u'\t')
            return false;
    return true;
}

// Without a terminal to clear the rest of the line, git ends each non-empty line a remote sends
// with eight spaces. Only the spaces at its end go: the remote's words stay as they came.
constexpr QStringView remotePrefix = u"remote: ";
constexpr QStringView remotePad = u"        ";

bool isPaddedRemoteLine(QStringView line)
{
    return line.startsWith(remotePrefix) && line.endsWith(remotePad);
}

QString withoutTrailingSpaces(QStringView line)
{
    qsizetype end = line.size();
    while (end > 0 && (line[end - 1] == u' ' || line[end - 1] == u'\t'))
        --end;
    return line.first(end).toString();
}

// A terminal that writes after a carriage return starts again at the line's first column: the
// last write that shows something is what stays. git's clear-line code, or its line of spaces,
// shows nothing, so it never hides the text before it; a CR before the LF ends no text either.
QString terminalLine(QStringView line)
{
    QString shown;
    for (QStringView write : line.split(u'\r')) {
        QString text = visibleText(write);
        if (!showsNothing(text))
            shown = std::move(text);
    }
    return withoutTrailingSpaces(shown);
}

} // namespace

QString terminalText(QStringView output)
{
    if (!output.contains(u'\r') && !output.contains(QChar(escape)) && !output.contains(remotePrefix))
        return output.toString();
    QString text;
    text.reserve(output.size());
    bool first = true;
    for (QStringView line : output.split(u'\n')) {
        if (!first)
            text.append(u'\n');
        first = false;
        if (line.contains(u'\r') || line.contains(QChar(escape)))
            text.append(terminalLine(line));
        else if (isPaddedRemoteLine(line))
            text.append(withoutTrailingSpaces(line));
        else
            text.append(line);
    }
    return text;
}
