#pragma once
// SPDX-License-Identifier: GPL-3.0-or-later
#include <stdexcept>

namespace brinmar {

// The one exception type of the core. what() is exactly the sentence the user
// reads; command handlers show it unchanged.
class failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace brinmar
