/*
 * Moves two indexes inwards past blanks, then copies what lies between.
 */
#include "Models/TextTrimming.h"

#include "Support/TextScanning.h"

QString trimSpacesAndTabs(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text.at(begin)))
        ++begin;
    // For all-blank text begin already equals end, so nothing happens here.
    while (end > begin && isBlank(text.at(end - 1)))
        --end;
    return text.sliced(begin, end - begin);
}
