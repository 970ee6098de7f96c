// The stitching call the program makes: joins picture files into one picture file.
//
// Thread: any. The call blocks until the picture is written; the program makes it on a
// worker.
#pragma once

#include <atomic>
#include <string>

// Results of zqStitch; 0 means the stitched picture was written.
inline constexpr int ZQ_STITCH_OK = 0;
inline constexpr int ZQ_STITCH_BAD_ARGUMENT = 1; // count below 2, a null or relative name
inline constexpr int ZQ_STITCH_UNREADABLE = 2; // a picture could not be read
inline constexpr int ZQ_STITCH_NOT_REGISTERED = 3; // the pictures could not be joined
inline constexpr int ZQ_STITCH_WRITE_FAILED = 4; // no writer for the extension, or no room
inline constexpr int ZQ_STITCH_CANCELLED = 5;

// Joins the `count` pictures named in `names` (absolute paths, in any order) into one,
// written in the format the extension of `output` (an absolute path) names. The picture is
// written whole under a temporary name beside `output` first, marked as the program's
// (".<name>.quillmoor-<16 hex digits>.tmp"), and then given the name `output`, or, when a
// file of that name exists by then, the first free one of "<name>_1.<extension>",
// "<name>_2.<extension>", ...: an existing file is never replaced, and no name ever holds
// half a picture. `written`, when given, receives the name the picture got. `flags` is
// reserved and ignored. `cancel`, when given and raised, ends the work within the unit of
// it under way (a tile, a pair of tiles, a row of the result: stitch::WorkUnit), or after
// the encoding of the result, which is one piece, and nothing is written.
int zqStitch(int flags, int count, const char* const* names, const char* output,
    const std::atomic<bool>* cancel = nullptr, std::string* written = nullptr);

// Test hook: while held, a call waits before it reads its pictures, as the stitch of many
// large pictures keeps its caller busy, until the hold is released or its `cancel` is
// raised; it then goes on as any call does, so what a raised cancel stops is up to the
// call's own work.
void zqStitchHoldForTest(bool held);
// Test hook: how many calls wait at the hold now.
int zqStitchCallsHeldForTest();
