/*
 * Decodes the bytes of a theme file into a ThemeJSON. Parsing comes first, then a strict reader
 * walks the keys in order; any fault throws before a result is returned.
 */
#include "Models/ThemeJSON.h"

#include "Models/ThemeDecodeError.h"
#include "Models/ThemeJsonReader.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonParseError>

using namespace Qt::StringLiterals;

ThemeJSON ThemeJSON::fromJson(const QByteArray &bytes)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        throw ThemeDecodeError::notJSON(parseError.errorString() + u" at offset "_s
                                        + QString::number(parseError.offset));
    }
    // A document that is not an object is passed on as an array, so the reader rejects it with
    // "expected an object" at the top level.
    const QJsonValue top = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    const ThemeJsonReader theme(top, QString());

    ThemeJSON result;
    result.id = theme.string(u"id"_s);
    result.name = theme.string(u"name"_s);
    result.version = theme.integer(u"version"_s);
    result.colors = ThemeColors::read(theme.object(u"colors"_s));
    // Leaving fonts out is fine, but fonts that are present must be complete.
    if (const auto fonts = theme.optionalObject(u"fonts"_s))
        result.fonts = ThemeFonts::read(*fonts);
    return result;
}
