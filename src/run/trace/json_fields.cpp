// SPDX-License-Identifier: MIT
#include "run/trace/json_fields.hpp"

namespace run {

namespace {
void SkipSpace(std::string_view t, std::size_t& i) {
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t' || t[i] == '\r' || t[i] == '\n')) ++i;
}

// Past the string starting at t[i] == '"'; false when it does not end.
bool SkipString(std::string_view t, std::size_t& i) {
    // On success i ends just past the closing quote, the position both callers in SplitJsonObject
    // go on from.
    for (++i; i < t.size(); ++i) {
        // A backslash takes the next character with it, so an escaped quote does not end the
        // string.
        if (t[i] == '\\') ++i;
        else if (t[i] == '"') { ++i; return true; }
    }
    return false;
}
}  // namespace

bool SplitJsonObject(std::string_view t, std::vector<JsonField>& fields) {
    fields.clear();
    std::size_t i = 0;
    SkipSpace(t, i);
    if (i >= t.size() || t[i] != '{') return false;
    ++i;
    SkipSpace(t, i);
    if (i < t.size() && t[i] == '}') return true;
    while (i < t.size()) {
        SkipSpace(t, i);
        if (i >= t.size() || t[i] != '"') return false;
        const std::size_t keyStart = i + 1;
        if (!SkipString(t, i)) return false;
        JsonField field;
        // The key stays as written, escapes undecoded. For {"a":12} keyStart is 2 and i is 4 after
        // the string, so the length is 4 - 1 - 2 = 1.
        field.Key = std::string(t.substr(keyStart, i - 1 - keyStart));
        SkipSpace(t, i);
        if (i >= t.size() || t[i] != ':') return false;
        ++i;
        SkipSpace(t, i);
        const std::size_t valueStart = i;
        // Commas and closing brackets end the value only at depth 0, so [[1,2,0]] is kept as one
        // value.
        int depth = 0;
        while (i < t.size()) {
            const char c = t[i];
            // Strings are passed over whole, so brackets and commas inside them change nothing.
            if (c == '"') {
                if (!SkipString(t, i)) return false;
                continue;
            }
            if (c == '[' || c == '{') ++depth;
            else if (c == ']' || c == '}') {
                if (depth == 0) break;
                --depth;
            } else if (c == ',' && depth == 0) break;
            ++i;
        }
        if (i >= t.size() || depth != 0) return false;
        std::size_t valueEnd = i;
        while (valueEnd > valueStart && (t[valueEnd - 1] == ' ' || t[valueEnd - 1] == '\t')) --valueEnd;
        // An empty value, as in {"a":}, is refused.
        if (valueEnd == valueStart) return false;
        field.Value = std::string(t.substr(valueStart, valueEnd - valueStart));
        fields.push_back(std::move(field));
        if (t[i] == '}') {
            ++i;
            SkipSpace(t, i);
            return i == t.size();
        }
        ++i;  // the comma
    }
    // Reached when the text stops right after the opening brace or a comma.
    return false;
}

}  // namespace run
