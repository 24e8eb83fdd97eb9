// SPDX-License-Identifier: MIT
#pragma once
// Reading back the flat JSON objects of a trace: each field's key and its value's raw text.

#include <string>
#include <string_view>
#include <vector>

namespace run {

struct JsonField {
    std::string Key;
    std::string Value;  // the value exactly as written, e.g. 12, "vga", [[1,2,0]]
};

// Splits one JSON object into its top-level fields, in order; false when the text is not one.
bool SplitJsonObject(std::string_view text, std::vector<JsonField>& fields);

}  // namespace run
