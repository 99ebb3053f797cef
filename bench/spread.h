// The spread of a benchmark's trials, in the same quantiles for every
// benchmark that prints them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace bench {

struct Spread {
    double median = 0, min = 0, p10 = 0, p90 = 0, max = 0;
};

// Nearest-rank quantiles of the trials (at least one).
inline Spread spreadOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    auto at = [&](double q) {
        return v[static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5)];
    };
    return Spread{at(0.5), v.front(), at(0.1), at(0.9), v.back()};
}

}  // namespace bench
