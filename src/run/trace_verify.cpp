/*
 * Checks a run's trace against a reference that is read into memory in full beforehand. Load keeps
 * the reference's non-blank lines as text, and each Check splits the next of them and the given
 * record into fields and compares these by position. The first difference sets failed_, after
 * which no further message is produced. CheckEnd belongs after the last Check and reports a
 * reference that still has records left.
 */
#include "run/trace_verify.hpp"

#include <algorithm>
#include <fstream>

#include "run/json_fields.hpp"

namespace run {

namespace {
// Gives the raw text, so a string keeps its quotes until Unquote removes them; a missing key gives
// an empty string.
std::string Find(const std::vector<JsonField>& fields, std::string_view key) {
    for (const JsonField& f : fields)
        if (f.Key == key) return f.Value;
    return {};
}

std::string Unquote(const std::string& value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') return value.substr(1, value.size() - 2);
    return value;
}

// "frame N" for a frame record, "record N" (counted from 1) for any other.
std::string Where(const std::vector<JsonField>& expected, const std::vector<JsonField>& actual, std::size_t index) {
    // Expected is looked at first; actual supplies the frame number when the reference has run
    // out.
    for (const auto* fields : {&expected, &actual})
        if (Unquote(Find(*fields, "event")) == "frame") return "frame " + Find(*fields, "frame");
    return "record " + std::to_string(index + 1);
}
}  // namespace

bool TraceVerifier::Load(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open the trace to verify against";
        return false;
    }
    std::string line;
    std::size_t number = 0;
    std::vector<JsonField> fields;
    while (std::getline(in, line)) {
        // Blank lines count here, so the number in the error is the line in the file, while Check
        // counts only the records kept.
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (!SplitJsonObject(line, fields)) {
            error = path + ":" + std::to_string(number) + ": not a trace record";
            return false;
        }
        expected_.push_back(line);
    }
    return true;
}

bool TraceVerifier::Check(std::string_view record, std::string& message) {
    // The message is left untouched here, so the first difference stays the one reported.
    if (failed_) return false;
    std::vector<JsonField> actual;
    SplitJsonObject(record, actual);
    // Advances before comparing, so next_ is the number of records consumed, which CheckEnd relies
    // on.
    const std::size_t index = next_++;
    std::vector<JsonField> expected;
    if (index >= expected_.size()) {
        message = "verify: " + Where(expected, actual, index) + ": event: expected end of trace, got " +
                  Unquote(Find(actual, "event"));
        failed_ = true;
        return false;
    }
    SplitJsonObject(expected_[index], expected);
    const std::size_t n = std::max(expected.size(), actual.size());
    // Runs to the longer of the two, so an extra field at the end of either record counts as a
    // difference.
    for (std::size_t i = 0; i < n; ++i) {
        const JsonField* e = i < expected.size() ? &expected[i] : nullptr;
        const JsonField* a = i < actual.size() ? &actual[i] : nullptr;
        if (e && a && e->Key == a->Key && e->Value == a->Value) continue;
        const std::string key = e ? e->Key : a->Key;
        const std::string want = e ? e->Value : "nothing";
        std::string got = "nothing";
        // The value is looked up by key, not by position: if the reference has a and b but the run
        // only b, the message says a got nothing.
        for (const JsonField& f : actual)
            if (f.Key == key) got = f.Value;
        message = "verify: " + Where(expected, actual, index) + ": " + key + ": expected " + want + ", got " + got;
        failed_ = true;
        return false;
    }
    return true;
}

// True after a failure as well, since Check has already reported it.
bool TraceVerifier::CheckEnd(std::string& message) const {
    if (failed_ || next_ >= expected_.size()) return true;
    std::vector<JsonField> expected;
    SplitJsonObject(expected_[next_], expected);
    message = "verify: " + Where(expected, {}, next_) + ": event: expected " + Unquote(Find(expected, "event")) +
              ", got end of trace";
    return false;
}

}  // namespace run
