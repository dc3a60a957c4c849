/*
 * Formats messages for one process-wide sink held in an atomic pointer; without a sink nothing is
 * formatted.
 */
#include "SystemLayer/core/Diagnostics.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {
std::atomic<DiagnosticSink> g_sink{nullptr};
}

void diagPrint(const char* format, ...)
{
    // Loaded once, so the null check and the call use the same pointer.
    DiagnosticSink sink = g_sink.load(std::memory_order_acquire);
    if (!sink)
        return;
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    sink(text);
}

DiagnosticSink diagSetSink(DiagnosticSink sink)
{
    return g_sink.exchange(sink, std::memory_order_acq_rel);
}
