// The files of one capture run: stills encoded in the run's format and recordings written
// as AVI, each named in the run's folder under a name that does not exist yet, with the
// measurement overlay burnt in when the run asked for it. One thread at a time: the
// stepping thread for stills, the recording's writer thread for a recording.
#pragma once

#include "platform/cameramgr/AviWriter.h"
#include "platform/cameramgr/CameraRecords.h"
#include "platform/cameramgr/CaptureRun.h"

#include <QImage>

#include <filesystem>
#include <optional>
#include <string>

class CxImage;

class CaptureWriter
{
public:
    // What the run could not write: the file (a kept recording's own name, else the name the
    // file was to get), the system's error number (0 when the failure was not the file
    // system's) and its reason in words, and the frames a recording kept.
    struct Failure
    {
        std::filesystem::path file;
        int error = 0;
        std::string reason;
        int framesKept = 0;
    };

    // `overlay` (ARGB, the capture's size) is drawn over every picture; null draws nothing.
    CaptureWriter(const CaptureConfig& config, QImage overlay);

    // The file extension of a capture format, or null for none.
    static const char* Extension(std::uint8_t format);
    // The stem of the run's file names: the typed name, or "Image" for none.
    static std::string Stem(const CaptureConfig& config);

    // Writes one still; its path, or nothing when it could not be written whole.
    std::optional<std::filesystem::path> WriteStill(CxImage& image);
    // Adds a frame the camera delivered at `timeMs` (the manager's clock) to the recording,
    // which starts with the first frame at `fps`.
    CaptureRun::FrameResult AddVideoFrame(CxImage& image, double fps, std::uint64_t timeMs);
    int VideoFrames() const { return avi_.FrameCount(); }
    // Closes the recording under its name, with every whole frame that reached the file
    // when its writing failed, at the rate its frames came at; nothing when it holds no
    // frame or could not be finished.
    std::optional<std::filesystem::path> FinishVideo();
    void AbandonVideo() { avi_.Abandon(); }
    // Why the last still or the recording was lost or cut short, once; nothing when every
    // write went well.
    std::optional<Failure> TakeFailure();

private:
    // The name tried at attempt i: numbered or time-stamped, or the exact typed name.
    std::filesystem::path Candidate(int i, const char* extension) const;
    // The name the next file would get: the first candidate that does not exist.
    std::filesystem::path NameToGet(const char* extension) const;
    void Compose(CxImage& image) const;
    // Notes a failure to write `file` for TakeFailure; the reason in words is the system's
    // for `error` unless given.
    void NoteFailure(const std::filesystem::path& file, int error, std::string reason = {});
    // Makes the run's folder where it is missing; the reason it could not, or 0.
    int MakeFolder() const;

    CaptureConfig config_;
    std::filesystem::path folder_;
    std::string stem_;
    QImage overlay_;
    int nextNumber_ = 1;
    bool aviOpen_ = false;
    std::filesystem::path intended_; // the recording's name when it was started
    AviWriter avi_;
    video::FrameRate nominalRate_; // the camera's rate when the recording started
    std::uint64_t framesTimed_ = 0; // frames that went into the file, first to last:
    std::uint64_t firstFrameMs_ = 0;
    std::uint64_t lastFrameMs_ = 0;
    std::optional<Failure> failure_;
};
