#pragma once

// How many tiles of the welcome background cover an area: from the top-left corner, edge to edge,
// always running past the right and bottom edges.
struct TileGrid
{
    int columns = 0;
    int rows = 0;

    friend bool operator==(const TileGrid &, const TileGrid &) = default;
};

constexpr double welcomeTileSize = 225;

TileGrid tileGrid(double width, double height);
