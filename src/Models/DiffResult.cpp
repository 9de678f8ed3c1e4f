/*
 * Converts the file status and the line type of a diff to and from the single characters git
 * prints. Each pair of functions holds the same table in both directions, so a new case has to be
 * entered in both.
 */
#include "Models/DiffResult.h"

using namespace Qt::StringLiterals;

std::optional<DiffStatus> diffStatusFromRawValue(QStringView text)
{
    // This comes before front(), which needs a non-empty text. It also turns down a status with a
    // score, such as "R100": the caller passes the letter alone.
    if (text.size() != 1)
        return std::nullopt;
    switch (text.front().unicode()) {
    case u'A': return DiffStatus::added;
    case u'C': return DiffStatus::copied;
    case u'D': return DiffStatus::deleted;
    case u'M': return DiffStatus::modified;
    case u'R': return DiffStatus::renamed;
    case u'T': return DiffStatus::typeChanged;
    case u'U': return DiffStatus::unmerged;
    default: return std::nullopt;
    }
}

QString rawValue(DiffStatus status)
{
    switch (status) {
    case DiffStatus::added: return u"A"_s;
    case DiffStatus::copied: return u"C"_s;
    case DiffStatus::deleted: return u"D"_s;
    case DiffStatus::modified: return u"M"_s;
    case DiffStatus::renamed: return u"R"_s;
    case DiffStatus::typeChanged: return u"T"_s;
    case DiffStatus::unmerged: return u"U"_s;
    }
    // Each enumerator returns above. A number cast to the enum from outside its cases must not get
    // here, as reaching this is undefined behaviour.
    Q_UNREACHABLE();
    return {};
}

std::optional<DiffLineType> diffLineTypeFromRawValue(QStringView text)
{
    if (text.size() != 1)
        return std::nullopt;
    switch (text.front().unicode()) {
    case u' ': return DiffLineType::context;
    case u'+': return DiffLineType::addition;
    case u'-': return DiffLineType::deletion;
    case u'\\': return DiffLineType::noNewlineAtEnd;
    default: return std::nullopt;
    }
}

QString rawValue(DiffLineType type)
{
    switch (type) {
    case DiffLineType::context: return u" "_s;
    case DiffLineType::addition: return u"+"_s;
    case DiffLineType::deletion: return u"-"_s;
    case DiffLineType::noNewlineAtEnd: return u"\\"_s;
    }
    Q_UNREACHABLE();
    return {};
}
