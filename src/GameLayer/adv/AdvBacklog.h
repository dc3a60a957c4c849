// The backlog: the last 50 lines shown in event scenes, each with its
// speaker's name and the voices played with it, newest first; and the current
// line, where the name and voices of the line being prepared are collected
// until its text is shown. Both live in the "AdvSystem" work and survive from
// one scene to the next until the backlog is cleared. Not saved.
//
// The current line's voice slots also reserve voice channels: channel i is
// not handed out while slot i holds a voice number above 0.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr int kAdvBacklogCount = 50;
inline constexpr int kAdvLineVoiceCount = 6;
inline constexpr std::size_t kAdvBacklogTextSize = 512; // 511 bytes and the terminator
inline constexpr std::size_t kAdvBacklogNameSize = 128; // 127 bytes and the terminator

struct AdvLineVoice {
    std::int32_t voiceNo;  // > 0: a voice number
    std::int32_t reserved; // -1 in an empty slot
};

struct AdvBacklogRecord {
    char text[kAdvBacklogTextSize]; // '#' markup kept; empty: an empty record
    char name[kAdvBacklogNameSize];
    AdvLineVoice voices[kAdvLineVoiceCount];
};

struct AdvBacklog {
    AdvBacklogRecord records[kAdvBacklogCount]; // 0 the newest
};

// ---- on a given backlog and current line ------------------------------------------------------
// Text and name empty, every voice slot (0, -1).
void advBacklogRecordClear(AdvBacklogRecord& record);
void advBacklogClearAll(AdvBacklog& backlog);
// Rotates the records one place (the oldest is dropped), fills record 0 with
// the text and the name (cut at whole characters) and the current line's
// voices, then empties the current line's voice slots.
void advBacklogPush(AdvBacklog& backlog, AdvBacklogRecord& currentLine, const char* text, const char* name);
// 0 when a slot already holds the number, 1 when the first slot holding a
// number of 0 or less took it, -1 when all six are taken.
int advLineAddVoice(AdvBacklogRecord& currentLine, std::int32_t voiceNo);

// ---- on the "AdvSystem" work (each does nothing without it) ---------------------------------
void advClearBacklog();
// Pushes a shown line with the current line's name and voices.
void advBacklogPushLine(const char* text);
// The current line: add a voice (-1 without the work), set its name, clear it.
int advCurrentLineAddVoice(std::int32_t voiceNo);
void advCurrentLineSetName(const char* name);
void advCurrentLineClear();
const AdvBacklogRecord* advCurrentLine();
// Record i, newest first; null past the first record with an empty text, for
// i out of range, or without the work.
const AdvBacklogRecord* advBacklogRecord(int i);

// The first voice channel 0-5 that is not playing and whose current-line
// slot holds no voice number above 0; -1 when none.
std::int32_t advFindFreeVoiceChannel();
