// Result codes of the movie filters, in the COM convention: negative values
// fail, 0 and 1 succeed (1 meaning "nothing done" or "short").
#pragma once

#include <cstdint>

using MovieResult = std::int32_t;

constexpr MovieResult kS_OK = 0;
constexpr MovieResult kS_FALSE = 1;
constexpr MovieResult kE_NOTIMPL = static_cast<MovieResult>(0x80004001u);
constexpr MovieResult kE_NOINTERFACE = static_cast<MovieResult>(0x80004002u);
constexpr MovieResult kE_FAIL = static_cast<MovieResult>(0x80004005u);
constexpr MovieResult kE_INVALIDARG = static_cast<MovieResult>(0x80070057u);
constexpr MovieResult kVFW_E_TYPE_NOT_ACCEPTED = static_cast<MovieResult>(0x8004022Au);

constexpr bool movieSucceeded(MovieResult result) { return result >= 0; }
