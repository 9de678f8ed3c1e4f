/*
 * Stores one height per row, with 0 for unmeasured, all belonging to the single width in m_width.
 * Callers try height first and store what they measured; rows out of range are ignored.
 */
#include "Views/Common/RowHeightCache.h"

#include <algorithm>

void RowHeightCache::reset(qsizetype rowCount)
{
    m_heights.assign(std::size_t(qMax<qsizetype>(0, rowCount)), 0);
    m_heights.shrink_to_fit();
    m_width = -1;
}

void RowHeightCache::clear()
{
    std::fill(m_heights.begin(), m_heights.end(), 0);
    m_width = -1;
}

int RowHeightCache::height(qsizetype row, int width) const
{
    if (width != m_width || row < 0 || row >= qsizetype(m_heights.size()))
        return 0;
    return m_heights[std::size_t(row)];
}

void RowHeightCache::store(qsizetype row, int width, int height)
{
    if (row < 0 || row >= qsizetype(m_heights.size()))
        return;
    // After heights at 300, storing one at 320 zeroes all rows first, so widths never mix.
    if (width != m_width) {
        std::fill(m_heights.begin(), m_heights.end(), 0);
        m_width = width;
    }
    m_heights[std::size_t(row)] = height;
}
