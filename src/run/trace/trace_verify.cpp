// SPDX-License-Identifier: MIT
#include "run/trace/trace_verify.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "run/files/plain_text.hpp"
#include "run/trace/trace.hpp"
#include "system/files.hpp"
#include "texts/catalogue.hpp"
#include "texts/error_text.hpp"

namespace run {

namespace {
// The reference is read in pieces of this size, whatever the length of its lines.
constexpr std::size_t ReadPiece = 64 * 1024;
// The highest signal number, real-time signals included, of the systems the program runs on.
constexpr int MaxSignal = 64;
// How much of a value a difference shows: every list of a frame but the longest whole, never a stray megabyte.
constexpr std::size_t ValueShown = 160;

const JsonField* FindField(const std::vector<JsonField>& fields, std::string_view key) {
    for (const JsonField& f : fields)
        if (f.Key == key) return &f;
    return nullptr;
}

std::string_view ValueOf(const std::vector<JsonField>& fields, std::string_view key) {
    const JsonField* f = FindField(fields, key);
    return f ? std::string_view(f->Value) : std::string_view();
}

std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') return value.substr(1, value.size() - 2);
    return value;
}

std::string EventOf(const std::vector<JsonField>& fields) {
    return Printable(Unquote(ValueOf(fields, "event")), ValueShown);
}

// "frame N" for a frame record, "record N" (counted from 1) for any other.
std::string Where(const std::vector<JsonField>& expected, const std::vector<JsonField>& actual, std::uint64_t index) {
    for (const auto* fields : {&expected, &actual})
        if (Unquote(ValueOf(*fields, "event")) == "frame") return "frame " + Printable(ValueOf(*fields, "frame"));
    return "record " + std::to_string(index);
}

std::string FieldDiffers(std::string_view key, std::string_view want, std::string_view got) {
    return Printable(key) + ": expected " + Printable(want, ValueShown) + ", got " + Printable(got, ValueShown);
}

// The first difference between two records, field by field in order; empty when they agree.
std::string Difference(const std::vector<JsonField>& expected, const std::vector<JsonField>& actual) {
    const std::size_t n = std::max(expected.size(), actual.size());
    for (std::size_t i = 0; i < n; ++i) {
        const JsonField* e = i < expected.size() ? &expected[i] : nullptr;
        const JsonField* a = i < actual.size() ? &actual[i] : nullptr;
        if (e && a && e->Key == a->Key) {
            if (e->Value == a->Value) continue;
            return FieldDiffers(e->Key, e->Value, a->Value);
        }
        if (e && !FindField(actual, e->Key)) return FieldDiffers(e->Key, e->Value, "nothing");
        if (a && !FindField(expected, a->Key)) return FieldDiffers(a->Key, "nothing", a->Value);
        // Both keys are there, each in the other's place: comparing the values would find them equal and
        // say nothing of what is wrong.
        if (e && a)
            return "keys in another order: expected " + Printable(e->Key) + ", got " + Printable(a->Key) + " (key " +
                   std::to_string(i + 1) + ")";
        // One record holds a key twice.
        return e ? FieldDiffers(e->Key, e->Value, "nothing") : FieldDiffers(a->Key, "nothing", a->Value);
    }
    return {};
}
}  // namespace

TraceVerifier::~TraceVerifier() {
    if (file_) std::fclose(file_);
}

bool TraceVerifier::Open(const std::string& path, std::string& error) {
    path_ = Printable(path, PathLimit);
    int code = 0;
    file_ = sys::OpenToRead(path, code);
    if (!file_) {
        error = texts::Format(texts::Tr("%s: cannot open the trace to verify against: %s"),
                              {path_, texts::ErrorText(code)});
        return false;
    }
    buffer_.resize(ReadPiece);
    if (!Advance(error)) return false;
    // A file that is no trace at all (a script given by mistake) is told apart before the game starts.
    if (!atEnd_ && !SplitJsonObject(line_, expected_)) {
        error = LineFault(texts::Tr("not a trace record"));
        return false;
    }
    return true;
}

TraceVerifier::Line TraceVerifier::ReadLine(std::string& message) {
    line_.clear();
    for (;;) {
        if (bufferPos_ == bufferEnd_) {
            if (eof_) return line_.empty() ? Line::End : Line::Read;  // a last line without its line end
            errno = 0;
            const std::size_t n = std::fread(buffer_.data(), 1, buffer_.size(), file_);
            if (n == 0) {
                if (std::ferror(file_)) {
                    const int fault = errno;
                    message = texts::Format(texts::Tr("%s: cannot read the trace to verify against: %s"),
                                            {path_, fault != 0 ? texts::ErrorText(fault)
                                                               : std::string(texts::Tr("a read error"))});
                    return Line::Fault;
                }
                eof_ = true;
                continue;
            }
            bufferPos_ = 0;
            bufferEnd_ = n;
        }
        const char* start = buffer_.data() + bufferPos_;
        const auto* end = static_cast<const char*>(std::memchr(start, '\n', bufferEnd_ - bufferPos_));
        const std::size_t take = end ? static_cast<std::size_t>(end - start) : bufferEnd_ - bufferPos_;
        if (line_.size() + take > MaxLine) {
            message = LineFault(
                texts::Format(texts::Tr("a line longer than %s bytes (1 MiB), so no trace record"), {std::to_string(MaxLine)}));
            return Line::Fault;
        }
        line_.append(start, take);
        bufferPos_ += take;
        if (end) {
            ++bufferPos_;
            return Line::Read;
        }
    }
}

bool TraceVerifier::Advance(std::string& message) {
    for (;;) {
        ++lineNumber_;
        switch (ReadLine(message)) {
        case Line::Fault: return false;
        case Line::End: atEnd_ = true; return true;
        case Line::Read:
            if (!line_.empty() && line_.back() == '\r') line_.pop_back();
            if (!line_.empty()) return true;
            break;
        }
    }
}

std::string TraceVerifier::LineFault(std::string_view what) const {
    return path_ + ":" + std::to_string(lineNumber_) + ": " + std::string(what);
}

Verdict TraceVerifier::Check(std::string_view record, std::string& message) {
    ++records_;
    if (atEnd_) {
        SplitJsonObject(record, actual_);
        message = "verify: " + Where({}, actual_, records_) + ": event: expected end of trace, got " + EventOf(actual_);
        return Verdict::Differs;
    }
    // Records written by the same program agree byte for byte; the fields are split only when they do not.
    if (line_ != record) {
        if (!SplitJsonObject(line_, expected_)) {
            message = LineFault(texts::Tr("not a trace record"));
            return Verdict::Unreadable;
        }
        SplitJsonObject(record, actual_);
        if (const std::string difference = Difference(expected_, actual_); !difference.empty()) {
            message = "verify: " + Where(expected_, actual_, records_) + ": " + difference;
            return Verdict::Differs;
        }
    }
    return Advance(message) ? Verdict::Same : Verdict::Unreadable;
}

Verdict TraceVerifier::CheckExit(int code, bool quitScripted, std::string& message) {
    std::string record = ExitRecord(code);
    // Only a clean quit on signal n writes 128 + n, so any signal's code tells of a quit, whichever
    // signals the program takes as one.
    if (quitScripted && code == 0 && !atEnd_)
        for (int signal = 1; signal <= MaxSignal; ++signal)
            if (line_ == ExitRecord(128 + signal)) record = line_;
    if (const Verdict verdict = Check(record, message); verdict != Verdict::Same) return verdict;
    if (atEnd_) return Verdict::Same;
    if (!SplitJsonObject(line_, expected_)) {
        message = LineFault(texts::Tr("not a trace record"));
        return Verdict::Unreadable;
    }
    message = "verify: " + Where(expected_, {}, records_ + 1) + ": event: expected " + EventOf(expected_) +
              ", got end of trace";
    return Verdict::Differs;
}

}  // namespace run
