// Keeping what the game sends: the capture file (F3), a clean text log of the
// lines of a session, and the recording "qvrecord.qvt" (Ctrl-B), the raw
// received stream, which can be played back into the terminal offline.
#pragma once

#include <cstdint>
#include <string_view>

struct Qelvar;

// F3: asks for a log name and opens NAME.LOG, or closes the open log.
void CaptureToggle(Qelvar& qv);
// Writes one completed line to the capture file when capture is on.
void CaptureWrite(Qelvar& qv, std::string_view line);
// Ctrl-B: online, starts or stops recording; offline, starts or stops playback.
void RecordToggle(Qelvar& qv);
// The main loop hands every received byte here while RecordState is 2, before
// TerminalFeed sees it.
void RecordByte(Qelvar& qv, uint8_t byte);
// One main-loop pass of playback (RecordState 1): feeds the next recorded line
// to the terminal; at the end of the recording, playback stops.
void PlaybackStep(Qelvar& qv);
// The line dropped (or the program is ending) in the middle of a line: what
// arrived of it goes to the capture file and the recording now, so that both
// keep every byte that arrived.
void KeepPartialLine(Qelvar& qv);
// The main loop, each pass the carrier is lost: keeps the partial line once
// for every time the line was up and dropped.
void NoteLineDropped(Qelvar& qv);
// A line that dropped is open again: the unfinished line the old connection
// left (kept in the log already) goes to History as a line of its own, and
// the new connection's text starts a new one. The recording holds the bytes
// as they came and is left as it is.
void EndDroppedLine(Qelvar& qv);
// Shut-down: keeps the partial line, then closes the capture file and the recording.
void CloseCaptureAndRecording(Qelvar& qv);
