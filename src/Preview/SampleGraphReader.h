#pragma once

#include "Models/GraphCommit.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringView>

// Builds a sample commit graph from its text form, one record a line, fields separated by a TAB
// (blank lines and lines starting with "#" are skipped; a missing last field reads as empty):
//
//   C  key  parents  age  subject  body   a commit: key and parents are 40-character hashes or
//                                         shorter stems padded with "0"; parents space-separated,
//                                         "-" for a root; age "days,hours"; "\n" and "\\" escapes
//   A  name  e-mail  age                  an author of the commit above, the first one being its
//                                         author; e-mail "-" for none; age "days,hours" or "now"
//   R  local|remote|tag  name  [current]  a ref on the commit above
//   F  M|A|D  path                        a changed file; a commit without F records has no list
//
// Dates are taken while building, in a fixed order per commit: each author's, then the commit's.
// The sample graphs are part of the program, so a malformed record is a defect of the build: the
// reader stops the program, naming the source and the line.
class SampleGraphReader
{
public:
    // A graph embedded under ":/preview/", such as "ios-app.graph".
    static QList<GraphCommit> readResource(const QString &name);
    static QList<GraphCommit> read(QStringView text, const QString &source);
};
