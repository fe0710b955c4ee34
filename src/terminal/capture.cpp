// Capture file and recording; filled in below the interface as it grows.
#include "terminal/capture.h"

#include "core/qelvar.h"

void CaptureToggle(Qelvar&) {}
void CaptureWrite(Qelvar&, std::string_view) {}
void RecordToggle(Qelvar&) {}
void RecordByte(Qelvar&, uint8_t) {}
void PlaybackStep(Qelvar&) {}
void CloseCaptureAndRecording(Qelvar&) {}
