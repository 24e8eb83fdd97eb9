#pragma once
// The trace as it is written, for a page that watches it grow; off the browser nobody does.

#include <string_view>

namespace platform {

// Hands one trace record (one JSON object, no newline) to the page; does nothing in a native build.
void PublishTraceRecord(std::string_view record);

}  // namespace platform
