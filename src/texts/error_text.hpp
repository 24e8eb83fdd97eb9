// SPDX-License-Identifier: MIT
#pragma once
// The system's reason for a failed call (an errno value) in the messages' language.

#include <string>

namespace texts {

// The reason for code: in English the C library's own text (strerror), in Czech the catalogue's for the
// reasons a player meets (a missing file, no permission, a full disk, ...), else the C library's.
std::string ErrorText(int code);

}  // namespace texts
