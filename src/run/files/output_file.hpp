// SPDX-License-Identifier: MIT
#pragma once
// An output file that respects what is there: a regular file appears under its name only when complete
// (or grows as NAME.part), a link stays a link, a device, pipe or descriptor is written straight into.

#include <cstdio>
#include <string>
#include <string_view>

#include "system/files.hpp"

namespace run {

// How a regular file reaches its name.
enum class Arrival {
    WhenWhole,  // written to a temporary beside it, without a name where the system can (a crash leaves
                // nothing), named and renamed over the name by Commit
    AsItGoes,   // written as NAME.part, which a crash leaves behind, renamed to NAME by Commit; a NAME.part
                // that is there is kept aside first, as NAME.part.1 (or the first free number)
    AsNewPart,  // as AsItGoes, for a name no file may have yet: NAME.part is taken only where none is, and
                // only while no NAME is there (else Open fails and NameTaken says so), and Commit never
                // replaces a file under NAME; two programs can never take the same name
};

// Where an output named path really goes, found without opening or creating anything.
using OutputTarget = sys::OutputTarget;

// Follows path to its target; false with "PATH: why" when that cannot be an output (an empty name, a
// directory, a loop of links, a descriptor not open for writing).
bool ResolveOutput(const std::string& path, OutputTarget& target, std::string& error);

class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // Removes the temporary of a file that was never committed; the final name is left as it was.
    ~OutputFile();

    // Starts the file at path's target; false with "PATH: why" when it may not or cannot be written there.
    bool Open(const std::string& path, std::string& error, Arrival arrival = Arrival::WhenWhole);
    // Appends text; false once any write has failed, and the temporary is then removed at once (the failure
    // is reported again by Commit).
    bool Write(std::string_view text);
    // Hands what was written so far to the system, so that a crash after it keeps it; false as Write.
    bool Flush();
    // Finishes the file and puts it under its name; false with "PATH: why", leaving the name untouched.
    bool Commit(std::string& error);
    // Drops the file without touching its final name.
    void Abandon();
    // The name a part file that was there before an Open AsItGoes was moved to (NAME.part.1, .2, ...: the
    // first that was free), so that it is kept; empty when there was none.
    const std::string& KeptAside() const { return keptAside_; }
    // Whether the last Open with Arrival::AsNewPart failed only because NAME or NAME.part was there.
    bool NameTaken() const { return nameTaken_; }
    // True between a successful Open and Commit or Abandon.
    bool IsOpen() const { return open_; }
    // "PATH: cannot write: why" for the first failed write, as Commit will report it.
    std::string Failure() const;
    // The code (errno) of the first failed write, or 0.
    int FailureCode() const { return failure_; }

private:
    // Closes the file after a failed write and removes its temporary, keeping the failure for Commit.
    void Fail(int code);

    std::FILE* file_ = nullptr;
    bool open_ = false;
    std::string path_;       // as the caller named it, for messages
    std::string target_;     // the name the temporary is renamed to
    std::string temporary_;  // empty when writing in place, or while the temporary has no name
    sys::Handle handle_ = sys::NoHandle;  // the file's descriptor, which file_ owns
    bool inPlace_ = false;   // written straight into: a descriptor, a device or a pipe
    int failure_ = 0;        // errno of the first failed write
    std::string keptAside_;  // where the last Open moved a part file that was there
    bool nameTaken_ = false; // the last Open found its new name taken
    bool newName_ = false;   // opened AsNewPart: the commit replaces nothing
};

// True when path could be written now; nothing is left behind and a pipe is not opened (that would wait
// for its reader); false with "PATH: why" as Open gives it.
bool CanWrite(const std::string& path, std::string& error);

}  // namespace run
