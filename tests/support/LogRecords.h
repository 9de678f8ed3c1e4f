#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

// One record as git prints it with the history or the graph log format: every field after a NUL
// and the mark ".", then the record's closing NUL and the line break git adds after a record.
inline QString logRecord(const QStringList &fields)
{
    QString record;
    for (const QString &field : fields)
        record += QChar(0x00) + u'.' + field;
    return record + QChar(0x00) + u'\n';
}
