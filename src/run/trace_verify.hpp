#pragma once
// --verify: this run's trace compared, record by record, with one written before.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace run {

// Holds the expected records and the place of the next one.
class TraceVerifier {
public:
    // Reads the expected trace; false with a one-line error when it cannot be read or parsed.
    bool Load(const std::string& path, std::string& error);
    // Compares the next record of this run; false at the first difference, with the line to print.
    bool Check(std::string_view record, std::string& message);
    // After the last record: false when the expected trace has records left over.
    bool CheckEnd(std::string& message) const;
    // Whether a check has found a difference.
    bool Failed() const { return failed_; }

private:
    std::vector<std::string> expected_;
    std::size_t next_ = 0;
    bool failed_ = false;
};

}  // namespace run
