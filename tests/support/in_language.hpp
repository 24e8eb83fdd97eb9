// SPDX-License-Identifier: MIT
#pragma once
// A test's messages in one language for its scope, English again after it.

#include "texts/catalogue.hpp"

namespace testsupport {

// Sets the messages' language while it lives; the suite's other tests read English.
class InLanguage {
public:
    explicit InLanguage(texts::Language language) { texts::SetLanguage(language); }
    ~InLanguage() { texts::SetLanguage(texts::Language::English); }
    InLanguage(const InLanguage&) = delete;
    InLanguage& operator=(const InLanguage&) = delete;
};

}  // namespace testsupport
