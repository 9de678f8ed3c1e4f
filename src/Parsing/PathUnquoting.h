#pragma once

#include <QtCore/QString>
#include <QtCore/QStringView>

namespace GitOutputParser {

// Undoes git's C-style quoting of a path ("caf\303\251.txt" becomes café.txt). A text that does
// not begin with a double quote is returned unchanged. Escapes \" \\ \a \b \t \n \v \f \r and
// three-digit octal escapes become bytes, and the bytes are read as UTF-8. Anything after the
// closing quote is ignored; an escape that git never writes is kept as it stands.
QString unquotePath(QStringView text);
// The same; when the bytes are not UTF-8 (the name then holds replacement characters and names
// another file, or none) they are given in undecodableBytes, which is emptied otherwise. An
// unquoted text is taken as valid.
QString unquotePath(QStringView text, QByteArray &undecodableBytes);

} // namespace GitOutputParser
