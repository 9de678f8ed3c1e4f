#pragma once

#include <QtCore/QtGlobal>

#include <vector>

// Measured row heights for one width. Measuring a wrapped row costs a text layout, and a list
// asks for every row's height again on each layout pass; a new width forgets them all.
class RowHeightCache
{
public:
    void reset(qsizetype rowCount);
    // Keeps the rows, forgets the heights (fonts changed).
    void clear();

    // 0 when the row was not measured at this width.
    int height(qsizetype row, int width) const;
    void store(qsizetype row, int width, int height);

    qsizetype byteSize() const { return qsizetype(m_heights.capacity() * sizeof(qint32)); }

private:
    int m_width = -1;
    std::vector<qint32> m_heights;
};
