#pragma once

// What a coloured span of code is. The cases and their order are those of a theme's nine syntax
// colours; property and function have colours but nothing produces them yet, and plain is the
// colour of everything no span covers.
enum class SyntaxTokenType { keyword, type, string, comment, number, property, function, directive, plain };
