// The program's one diagnostic output. It prints nothing: the settings file's
// log switches are read but no log is ever written. Tests may install a sink
// to see what would have been reported.
#pragma once

using DiagnosticSink = void (*)(const char* text);

// printf-style; the text goes to the installed sink, else nowhere.
void diagPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Installs a sink (null removes it); returns the previous one.
DiagnosticSink diagSetSink(DiagnosticSink sink);
