#pragma once

#include "WorkControl.h"

#include <algorithm>
#include <cstddef>
#include <vector>

// std::stable_sort in blocks, then merged pass after pass, so that a stop is
// noticed within a block's or a merge's time: false when control asked to stop
// (the rows are then in no useful order).
template <class Less>
bool stableSortRows(std::vector<int> &rows, Less less, WorkControl &control, size_t block = 1 << 15)
{
    const size_t count = rows.size();
    for (size_t at = 0; at < count; at += block) {
        if (control.stopRequested())
            return false;
        std::stable_sort(rows.begin() + at, rows.begin() + std::min(at + block, count), less);
    }
    if (count <= block)
        return true;
    std::vector<int> merged(count);
    for (size_t width = block; width < count; width *= 2) {
        for (size_t at = 0; at < count; at += 2 * width) {
            if (control.stopRequested())
                return false;
            const size_t middle = std::min(at + width, count);
            const size_t end = std::min(at + 2 * width, count);
            // Equal rows from the left run first: stable.
            std::merge(rows.begin() + at, rows.begin() + middle, rows.begin() + middle, rows.begin() + end,
                       merged.begin() + at, less);
        }
        rows.swap(merged);
    }
    return true;
}

// The same, largest first when descending; ties keep their order either way.
template <class Less>
bool stableSortRows(std::vector<int> &rows, bool descending, Less less, WorkControl &control)
{
    if (descending)
        return stableSortRows(
            rows, [&less](int a, int b) { return less(b, a); }, control);
    return stableSortRows(rows, less, control);
}
