#include "platform/trace_sink.hpp"

namespace platform {

// Natively the trace file is the only reader; the browser build has its own version of this in host_web.cpp.
void PublishTraceRecord(std::string_view) {}

}  // namespace platform
