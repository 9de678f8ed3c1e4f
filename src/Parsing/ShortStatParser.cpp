/*
 * Matches the trimmed summary against one anchored pattern and throws a parse failure for any
 * other nonempty text.
 */
#include "Parsing/ShortStatParser.h"

#include "Models/GitServiceError.h"

#include <QtCore/QRegularExpression>

using namespace Qt::StringLiterals;

namespace GitOutputParser {

DiffLineStat parseShortStat(QStringView output)
{
    const QStringView line = output.trimmed();
    DiffLineStat stat;
    if (line.isEmpty())
        return stat;
    static const QRegularExpression summary(
        uR"(^\d+ files? changed(?:, (\d+) insertions?\(\+\))?(?:, (\d+) deletions?\(-\))?$)"_s);
    const QRegularExpressionMatch match = summary.match(line);
    if (!match.hasMatch())
        throw GitServiceError::parseFailed(u"diff --shortstat"_s, line.toString());
    // A count that is absent is captured as an empty view, which converts to 0: "1 file changed, 4
    // deletions(-)" gives 0 and 4.
    stat.additions = match.capturedView(1).toLongLong();
    stat.deletions = match.capturedView(2).toLongLong();
    return stat;
}

} // namespace GitOutputParser
