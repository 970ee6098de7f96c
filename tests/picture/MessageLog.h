// Message boxes recorded instead of shown, for the picture engine's widget suites.
#pragma once

#include "platform/ui/MessageBox.h"

#include <utility>
#include <vector>

namespace picture_test {

// Records every message box instead of showing it.
struct MessageLog
{
    std::vector<std::pair<QString, UINT>> shown;
    ScopedMessageBoxSink sink {[this](const QString& text, UINT type) {
        shown.emplace_back(text, type);
        return IDOK;
    }};
};

} // namespace picture_test
