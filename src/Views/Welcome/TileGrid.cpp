/*
 * Turns a size into tile counts; 450 wide gives 2 + 2 = 4 columns.
 */
#include "Views/Welcome/TileGrid.h"

#include <algorithm>
#include <cmath>

TileGrid tileGrid(double width, double height)
{
    const auto count = [](double length) { return int(std::ceil(std::max(0.0, length) / welcomeTileSize)) + 2; };
    return {count(width), count(height)};
}
