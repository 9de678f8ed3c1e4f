#pragma once

#include <QtCore/QString>
#include <QtCore/QStringView>

namespace GitOutputParser {

// Undoes git's C-style quoting of a path ("caf\303\251.txt" becomes café.txt). A text that does
// not begin with a double quote is returned unchanged. Escapes \" \\ \a \b \t \n \v \f \r and
// three-digit octal escapes become bytes, and the bytes are read as UTF-8. Anything after the
// closing quote is ignored; an escape that git never writes is kept as it stands.
QString unquotePath(QStringView text);

} // namespace GitOutputParser
