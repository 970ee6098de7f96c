// Recordings cut short by a crash or a power loss: the recording's frames stay in its hidden
// temporary file in the folder it was recorded in, named after the file it was to become. At
// start the program finishes each such leftover as an AVI under its intended name (or the
// next free one) and removes those that hold no whole frame, in the capture folder and in
// every folder a recording was started in (RecordingFolders). Only the user's own leftovers
// are touched, and none that a writer still holds (its lock, or a writer of this process):
// a folder may be shared with other users, and a recording may still be running. Qt-free;
// UI thread or any one thread.
#pragma once

#include "platform/cameramgr/RecordingFolders.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct RecoveredRecording
{
    std::filesystem::path file; // the finished recording
    std::uint32_t frames = 0;
};

// A leftover that could not be finished now; a later start tries again.
struct WaitingRecording
{
    std::filesystem::path file; // the hidden leftover
    int error = 0; // the error number of what failed
    friend bool operator==(const WaitingRecording&, const WaitingRecording&) = default;
};

struct RecordingRecoveryReport
{
    std::vector<RecoveredRecording> recovered; // in name order, folder by folder
    std::vector<std::filesystem::path> removed; // leftovers without a whole frame
    std::vector<WaitingRecording> waiting;
    std::vector<std::filesystem::path> writing; // held by a running writer: left alone
};

// The name a recording's hidden file was meant to get ("Video_0001.avi"), or nothing when
// `fileName` is not a recording's hidden file.
std::optional<std::string> IntendedRecordingName(std::string_view fileName);

// Recovers every recording leftover directly in `folder`.
RecordingRecoveryReport RecoverInterruptedRecordings(const std::filesystem::path& folder);
// Recovers in `captureFolder` and in every folder `noted` holds. A noted folder is forgotten
// once nothing of the user's is left to finish in it, or when it no longer exists; one with
// a leftover that could not be finished now, or that is still being written, stays noted.
RecordingRecoveryReport RecoverInterruptedRecordings(
    const std::filesystem::path& captureFolder, RecordingFolders& noted);
