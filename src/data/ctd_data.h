#pragma once

#include <deque>
#include <string>

namespace brinmar {

// CTD samples: from a CTD file, or one row per record of the data set.
class CTD_Data {
public:
    struct ctd_struct {
        double time = 0.0;  // the CTD file's unit; after merging, the record's time
        double pres = 0.0;  // pressure (depth)
        double saln = 0.0;  // psu
        double temp = 0.0;  // degrees C
    };

    std::deque<ctd_struct> rows;
    std::string file_name;  // the file the rows came from; empty otherwise
};

}  // namespace brinmar
