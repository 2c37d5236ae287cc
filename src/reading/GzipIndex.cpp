#include "GzipIndex.h"

#include <algorithm>

const GzipAccessPoint *GzipIndex::before(qint64 text) const
{
    const auto after =
        std::upper_bound(m_points.begin(), m_points.end(), text,
                         [](qint64 at, const GzipAccessPoint &point) { return at < point.text; });
    return after == m_points.begin() ? nullptr : &*(after - 1);
}
