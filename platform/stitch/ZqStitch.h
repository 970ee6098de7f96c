// The stitching call the program makes: joins picture files into one picture file.
//
// Thread: any. The call blocks until the picture is written; the program makes it on a
// worker.
#pragma once

#include <atomic>

// Results of zqStitch; 0 means the stitched picture was written.
inline constexpr int ZQ_STITCH_OK = 0;
inline constexpr int ZQ_STITCH_BAD_ARGUMENT = 1; // count below 2, a null or relative name
inline constexpr int ZQ_STITCH_UNREADABLE = 2; // a picture could not be read
inline constexpr int ZQ_STITCH_NOT_REGISTERED = 3; // the pictures could not be joined
inline constexpr int ZQ_STITCH_WRITE_FAILED = 4; // no writer for the extension, or no room
inline constexpr int ZQ_STITCH_CANCELLED = 5;

// Joins the `count` pictures named in `names` (absolute paths, in any order) into one,
// written to `output` (an absolute path) in the format its extension names. The picture
// goes to a temporary file beside `output` and is renamed over it, so the name never
// holds half a picture and a failure leaves whatever it held before. `flags` is
// reserved and ignored. `cancel`, when given and raised, ends the work early.
int zqStitch(int flags, int count, const char* const* names, const char* output,
    const std::atomic<bool>* cancel = nullptr);

// Test hook: while held, a call waits before it reads its pictures, as the stitch of many
// large pictures keeps its caller busy, until the hold is released or its `cancel` is
// raised (it then returns ZQ_STITCH_CANCELLED).
void zqStitchHoldForTest(bool held);
