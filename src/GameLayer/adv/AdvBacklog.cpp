/*
 * Keeps the lines already shown in a fixed array, newest at index 0, and a separate current line
 * that gathers a name and voices until its text is pushed. A push through the AdvSystem work
 * copies name and voices into the newest record but empties only the voices, so the name carries
 * over until it is set again or the line is cleared.
 */
#include "GameLayer/adv/AdvBacklog.h"

#include <cstring>

#include "GameLayer/adv/AdvPart.h"
#include "GameLayer/system/TextLog.h"
#include "SystemLayer/sound/Multimedia.h"

namespace {

AdvSystemWork* systemWork() { return advGetSystemWork(); }

void clearVoices(AdvLineVoice (&voices)[kAdvLineVoiceCount])
{
    for (AdvLineVoice& voice : voices)
        voice = {0, -1};
}

} // namespace

void advBacklogRecordClear(AdvBacklogRecord& record)
{
    record.text[0] = '\0';
    record.name[0] = '\0';
    clearVoices(record.voices);
}

void advBacklogClearAll(AdvBacklog& backlog)
{
    for (AdvBacklogRecord& record : backlog.records)
        advBacklogRecordClear(record);
}

void advBacklogPush(AdvBacklog& backlog, AdvBacklogRecord& currentLine, const char* text, const char* name)
{
    // Records 0 to 48 move to 1 to 49 and overlap, hence memmove. Text and name are read after
    // this shift, so they must not point into the backlog itself.
    std::memmove(&backlog.records[1], &backlog.records[0], sizeof(AdvBacklogRecord) * (kAdvBacklogCount - 1));
    AdvBacklogRecord& newest = backlog.records[0];
    advBacklogRecordClear(newest);
    // Texts and names are cut at whole characters: a cut through a
    // double-byte character would leave half of it to the next byte.
    textCopyBounded(newest.text, sizeof newest.text, text);
    textCopyBounded(newest.name, sizeof newest.name, name);
    std::memcpy(newest.voices, currentLine.voices, sizeof newest.voices);
    clearVoices(currentLine.voices);
}

int advLineAddVoice(AdvBacklogRecord& currentLine, std::int32_t voiceNo)
{
    // All six slots are searched before one is taken, so a number behind a free slot is not added
    // twice. Adding 0 answers 0 while a cleared slot remains, since that slot holds 0.
    for (const AdvLineVoice& voice : currentLine.voices)
        if (voice.voiceNo == voiceNo)
            return 0;
    for (AdvLineVoice& voice : currentLine.voices)
        if (voice.voiceNo <= 0) {
            voice = {voiceNo, -1};
            return 1;
        }
    return -1;
}

void advClearBacklog()
{
    if (AdvSystemWork* work = systemWork())
        advBacklogClearAll(work->backlog);
}

void advBacklogPushLine(const char* text)
{
    if (AdvSystemWork* work = systemWork())
        advBacklogPush(work->backlog, work->currentLine, text, work->currentLine.name);
}

int advCurrentLineAddVoice(std::int32_t voiceNo)
{
    AdvSystemWork* work = systemWork();
    return work != nullptr ? advLineAddVoice(work->currentLine, voiceNo) : -1;
}

void advCurrentLineSetName(const char* name)
{
    if (AdvSystemWork* work = systemWork())
        textCopyBounded(work->currentLine.name, sizeof work->currentLine.name, name);
}

void advCurrentLineClear()
{
    if (AdvSystemWork* work = systemWork())
        advBacklogRecordClear(work->currentLine);
}

const AdvBacklogRecord* advCurrentLine()
{
    AdvSystemWork* work = systemWork();
    return work != nullptr ? &work->currentLine : nullptr;
}

const AdvBacklogRecord* advBacklogRecord(int i)
{
    AdvSystemWork* work = systemWork();
    if (work == nullptr || i < 0 || i >= kAdvBacklogCount)
        return nullptr;
    // Checks each newer record too, so an empty text in record 2 hides records 3 to 49 even if
    // they hold text.
    for (int k = 0; k <= i; ++k)
        if (work->backlog.records[k].text[0] == '\0')
            return nullptr;
    return &work->backlog.records[i];
}

std::int32_t advFindFreeVoiceChannel()
{
    const AdvBacklogRecord* line = advCurrentLine();
    for (std::int32_t channel = 0; channel < kAdvLineVoiceCount; ++channel) {
        if (mmIsVOICEPlaying(channel) != 0)
            continue;
        // A voice that was added but is not yet playing, or has ended, keeps its channel until the
        // line is pushed or cleared. Without a work only the playing test counts.
        if (line != nullptr && line->voices[channel].voiceNo > 0)
            continue;
        return channel;
    }
    return -1;
}
