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
    // `overlay` (ARGB, the capture's size) is drawn over every picture; null draws nothing.
    CaptureWriter(const CaptureConfig& config, QImage overlay);

    // The file extension of a capture format, or null for none.
    static const char* Extension(std::uint8_t format);
    // The stem of the run's file names: the typed name, or "Image" for none.
    static std::string Stem(const CaptureConfig& config);

    // Writes one still; its path, or nothing when it could not be written whole.
    std::optional<std::filesystem::path> WriteStill(CxImage& image);
    // Adds a frame to the recording, which starts with the first frame at `fps`.
    CaptureRun::FrameResult AddVideoFrame(CxImage& image, double fps);
    int VideoFrames() const { return avi_.FrameCount(); }
    // Closes the recording under its name; nothing when it holds no frame or failed.
    std::optional<std::filesystem::path> FinishVideo();
    void AbandonVideo() { avi_.Abandon(); }

private:
    // The name tried at attempt i: numbered or time-stamped, or the exact typed name.
    std::filesystem::path Candidate(int i, const char* extension) const;
    void Compose(CxImage& image) const;

    CaptureConfig config_;
    std::filesystem::path folder_;
    std::string stem_;
    QImage overlay_;
    int nextNumber_ = 1;
    bool aviOpen_ = false;
    AviWriter avi_;
};
