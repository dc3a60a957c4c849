// What the game reports through its diagnostic sink, collected while a
// ReportCapture lives (or until stop()); the sink before it comes back after.
#pragma once

#include <string>

#include "SystemLayer/core/Diagnostics.h"

namespace testsupport {

class ReportCapture {
public:
    ReportCapture()
    {
        collected().clear();
        previous_ = diagSetSink([](const char* text) { collected() += text; });
    }
    ~ReportCapture() { stop(); }
    ReportCapture(const ReportCapture&) = delete;
    ReportCapture& operator=(const ReportCapture&) = delete;

    void stop()
    {
        if (active_)
            diagSetSink(previous_);
        active_ = false;
    }
    // Everything reported since the capture began.
    const std::string& text() const { return collected(); }

private:
    static std::string& collected()
    {
        static std::string text;
        return text;
    }
    DiagnosticSink previous_ = nullptr;
    bool active_ = true;
};

} // namespace testsupport
