/*
 * Gives checked access to the members of a JSON object. The getters for required keys go through
 * required, which rules out absent and null, and then check the type themselves or leave it to the
 * constructor. Nested readers carry a longer path, so an error deep inside still names the full
 * way from the top.
 */
#include "Models/ThemeJsonReader.h"

#include "Models/ThemeDecodeError.h"

#include <QtCore/QJsonArray>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

[[noreturn]] void mismatch(const QString &path, const QString &expected)
{
    throw ThemeDecodeError::typeMismatch(path, expected);
}

// Both "#FF9500" and {"hex": "#FF9500"} give the same colour. A number fails as "expected an
// object" at the colour's own path, a missing hex at that path plus ".hex".
ThemeColor colorOf(const QJsonValue &value, const QString &path)
{
    if (value.isString())
        return ThemeColor(value.toString());
    // Anything but a string is read as the object form, and fails as that form does.
    const ThemeJsonReader object(value, path);
    return ThemeColor(object.string(u"hex"_s));
}

} // namespace

ThemeJsonReader::ThemeJsonReader(const QJsonValue &value, const QString &path) : m_path(path)
{
    // Tested before the type, since null is not an object either and would be reported as a
    // mismatch.
    if (value.isNull())
        throw ThemeDecodeError::nullValue(path);
    if (!value.isObject())
        mismatch(path, u"an object"_s);
    m_object = value.toObject();
}

QString ThemeJsonReader::pathOf(const QString &key) const
{
    // At the top the key stands alone: "colors", then "colors.diff" one level down.
    return m_path.isEmpty() ? key : m_path + u'.' + key;
}

QJsonValue ThemeJsonReader::required(const QString &key) const
{
    // Looking up by iterator tells an absent key from one that holds null.
    const auto found = m_object.constFind(key);
    if (found == m_object.constEnd())
        throw ThemeDecodeError::missingKey(pathOf(key));
    if (found->isNull())
        throw ThemeDecodeError::nullValue(pathOf(key));
    return *found;
}

QString ThemeJsonReader::string(const QString &key) const
{
    const QJsonValue value = required(key);
    if (!value.isString())
        mismatch(pathOf(key), u"a string"_s);
    return value.toString();
}

double ThemeJsonReader::number(const QString &key) const
{
    const QJsonValue value = required(key);
    if (!value.isDouble())
        mismatch(pathOf(key), u"a number"_s);
    return value.toDouble();
}

qint64 ThemeJsonReader::integer(const QString &key) const
{
    const QJsonValue value = required(key);
    if (!value.isDouble())
        mismatch(pathOf(key), u"an integer"_s);
    const double d = value.toDouble();
    // 2^63 is the first double past the range; -2^63 is inside it.
    constexpr double limit = 9223372036854775808.0;
    // 1.5 fails because truncation changes it. The range test must come before the conversion to
    // qint64 below, which is undefined for a double that does not fit.
    if (!std::isfinite(d) || std::trunc(d) != d || d >= limit || d < -limit)
        mismatch(pathOf(key), u"an integer"_s);
    // A large integer is kept exactly when the parser stored it as one.
    return value.toInteger(qint64(d));
}

ThemeColor ThemeJsonReader::color(const QString &key) const { return colorOf(required(key), pathOf(key)); }

QList<ThemeColor> ThemeJsonReader::colorList(const QString &key) const
{
    const QJsonValue value = required(key);
    if (!value.isArray())
        mismatch(pathOf(key), u"an array"_s);
    const QJsonArray array = value.toArray();
    QList<ThemeColor> colors;
    colors.reserve(array.size());
    // The index becomes part of the path, so a bad third entry is reported as
    // "colors.graph.lanePalette[2]".
    for (qsizetype i = 0; i < array.size(); ++i)
        colors.append(colorOf(array.at(i), pathOf(key) + u'[' + QString::number(i) + u']'));
    return colors;
}

ThemeJsonReader ThemeJsonReader::object(const QString &key) const { return {required(key), pathOf(key)}; }

std::optional<ThemeJsonReader> ThemeJsonReader::optionalObject(const QString &key) const
{
    // value() gives Undefined for an absent key, so no separate lookup is needed.
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return ThemeJsonReader(value, pathOf(key));
}

std::optional<QString> ThemeJsonReader::optionalString(const QString &key) const
{
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    // Optional covers only absence and null; a number here still throws.
    if (!value.isString())
        mismatch(pathOf(key), u"a string"_s);
    return value.toString();
}
