/*
 * Lets GoogleTest print key bindings and key sequences as readable text when an assertion fails.
 */
#pragma once

#include "Models/KeyBinding.h"

#include <QtGui/QKeySequence>

#include <ostream>

inline void PrintTo(const KeyBinding &binding, std::ostream *os)
{
    *os << "{\"" << binding.key.toStdString() << "\", " << binding.modifiers << "}";
}

inline void PrintTo(const QKeySequence &sequence, std::ostream *os)
{
    *os << "QKeySequence(\"" << sequence.toString(QKeySequence::PortableText).toStdString() << "\")";
}
