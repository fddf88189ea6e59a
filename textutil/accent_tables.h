// The letter pair tables as compile-time data, for the maps built from them.
#pragma once

#include <string_view>

inline constexpr char AccentCaseBytes[] = {
    '\x91', '\x92',  // ae
    '\x87', '\x80',  // c cedilla
    '\x82', '\x90',  // e acute
    '\x86', '\x8F',  // a ring
    '\x84', '\x8E',  // a umlaut
    '\x94', '\x99',  // o umlaut
    '\x81', '\x9A',  // u umlaut
    '\xA4', '\xA5',  // n tilde
};

inline constexpr char AccentFoldBytes[] = {
    '\x86', 'A', '\x8F', 'A', '\x84', 'A', '\x8E', 'A', '\x83', 'A', '\x85', 'A', '\xA0', 'A', '\x89', 'E',
    '\x88', 'E', '\x8A', 'E', '\x82', 'E', '\x90', 'E', '\x8B', 'I', '\x8C', 'I', '\x8D', 'I', '\xA1', 'I',
    '\x94', 'O', '\x99', 'O', '\x93', 'O', '\x95', 'O', '\xA2', 'O', '\x81', 'U', '\x9A', 'U', '\x96', 'U',
    '\x97', 'U', '\xA3', 'U', '\x98', 'Y', '\xA4', 'N', '\xA5', 'N',
};

inline constexpr std::string_view AccentCaseTable{AccentCaseBytes, sizeof AccentCaseBytes};
inline constexpr std::string_view AccentFoldTable{AccentFoldBytes, sizeof AccentFoldBytes};
