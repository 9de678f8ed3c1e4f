#pragma once

// The scroll benchmarks step down a shown view; at its end they start from the top again, with
// the jump and its frame left out of the timing.

#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QScrollBar>

#include <benchmark/benchmark.h>

inline void rewindAtTheEnd(benchmark::State &state, QAbstractScrollArea &view)
{
    QScrollBar *bar = view.verticalScrollBar();
    if (bar->value() < bar->maximum())
        return;
    state.PauseTiming();
    bar->setValue(0);
    view.grab();
    state.ResumeTiming();
}
