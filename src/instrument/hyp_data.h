#pragma once

#include <vector>

namespace brinmar {

// One calibrated record: the meter's time stamp and a and c per channel, in
// the order of the data set's a and c wavelength lists, in 1/m. Records are
// stored uncorrected.
struct hyp_data {
    double time = 0.0;  // milliseconds
    std::vector<double> a;
    std::vector<double> c;
};

}  // namespace brinmar
