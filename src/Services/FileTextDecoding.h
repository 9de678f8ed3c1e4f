#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

// A whole file's bytes as text: UTF-8 (a leading byte-order mark dropped), else UTF-16 when the
// bytes begin with its byte-order mark and decode, else Latin-1, which always decodes. The same
// rule the file inspection reports.
QString decodeFileText(const QByteArray &bytes);
