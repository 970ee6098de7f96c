// The simulated camera manager: camera list, the clock and its steps, frames, notices.
#include "platform/cameramgr/CameraManager.h"

#include "platform/cameramgr/CameraFrameSink.h"
#include "platform/cameramgr/CameraMessages.h"
#include "platform/cameramgr/CaptureRun.h"
#include "platform/cameramgr/CaptureWriter.h"
#include "platform/cameramgr/HistogramSampler.h"
#include "platform/cameramgr/RecordingQueue.h"
#include "platform/ui/MessageWindow.h"

#include <QPaintEngine>
#include <QPainter>
#include <QRect>
#include <QRegion>
#include <QScopeGuard>
#include <QTransform>
#include <QtGlobal>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <limits>

namespace {

constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();
constexpr std::size_t kTemperatureHistory = 600;

std::uint64_t SteadyMs()
{
    return std::uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
                             .count());
}

bool SameDevice(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x))
            == std::toupper(static_cast<unsigned char>(y));
    });
}

RECT ScaleRect(const RECT& r, SensorSize from, SensorSize to)
{
    auto sx = [&](int v) { return int(std::int64_t(v) * to.width / std::max(1, from.width)); };
    auto sy = [&](int v) { return int(std::int64_t(v) * to.height / std::max(1, from.height)); };
    return {sx(r.left), sy(r.top), sx(r.right), sy(r.bottom)};
}

bool IsEmpty(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

// Copies `region` (clipped) of a 24-bit picture into `out`, keeping the buffer `out` has
// when it is of the region's size.
void CopyRegion(const CxImage& src, const RECT& region, CxImage& out)
{
    const int left = std::clamp(region.left, 0, src.GetWidth());
    const int top = std::clamp(region.top, 0, src.GetHeight());
    const int right = std::clamp(region.right, left, src.GetWidth());
    const int bottom = std::clamp(region.bottom, top, src.GetHeight());
    const bool reuse = right > left && bottom > top && out.GetWidth() == right - left
        && out.GetHeight() == bottom - top && out.GetBpp() == 24;
    if (!reuse)
        out.Create(std::max(1, right - left), std::max(1, bottom - top), 24);
    cv::Mat dst = out.GetMatView();
    const cv::Mat whole(src.GetHeight(), src.GetWidth(), CV_8UC3,
        const_cast<std::uint8_t*>(src.GetBits()), src.GetEffWidth());
    if (right > left && bottom > top)
        whole(cv::Rect(left, top, right - left, bottom - top)).copyTo(dst);
}

// The frame's settings with the live look of a running camera at `now`, when it has one.
RenderSettings Live(RenderSettings settings, bool liveLook, std::uint64_t now)
{
    settings.sensorNoise = liveLook;
    settings.stageDrift = liveLook;
    settings.timeMs = now;
    return settings;
}

// The picture a painter paints into, when opaque pixels may be written into it directly
// with the same result: a raster picture of a 32-bit format, unshared, reached through a
// whole-pixel shift (returned in `offset`) with no clip, opacity or blending of the
// painter's own. Null otherwise.
QImage* DirectTarget(QPainter& painter, QPoint& offset)
{
    QPaintEngine* engine = painter.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice()
        || engine->paintDevice()->devType() != QInternal::Image)
        return nullptr;
    auto* image = static_cast<QImage*>(engine->paintDevice());
    const QImage::Format format = image->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32
        && format != QImage::Format_ARGB32_Premultiplied)
        return nullptr;
    // A shared picture would be copied away from under the painter by the first write.
    if (!image->isDetached())
        return nullptr;
    const QTransform& transform = painter.deviceTransform();
    if (transform.type() > QTransform::TxTranslate || transform.dx() != std::floor(transform.dx())
        || transform.dy() != std::floor(transform.dy()))
        return nullptr;
    if (painter.hasClipping() || painter.opacity() < 1.0
        || (painter.compositionMode() != QPainter::CompositionMode_SourceOver
            && painter.compositionMode() != QPainter::CompositionMode_Source))
        return nullptr;
    offset = QPoint(int(transform.dx()), int(transform.dy()));
    return image;
}

} // namespace

// A capture run in progress: its course (under the lock), its files (the stepping thread's
// for stills, the writer thread's for a recording), and what the UI thread asked of it,
// under the lock.
struct CameraManager::ActiveRun
{
    // A frame on its way to the recording, with what the frame thread knew when it was due.
    struct Frame
    {
        CxImage image;
        std::uint64_t timeMs = 0;
        double fps = 0.0;
        bool stopRequested = false;
    };

    ActiveRun(const CaptureConfig& config, QImage overlay, std::uint64_t now)
        : course(config, now)
        , writer(config, std::move(overlay))
        , notify(config.notifyWnd)
        , video(course.IsVideo())
        , frames(video ? kQueuedRecordingFrames : 1)
    { }
    // Waits for the frame in the writer's hands at most; the frames still queued are lost.
    ~ActiveRun()
    {
        frames.Close(RecordingQueue<Frame>::Rest::Discard);
        if (writerThread.joinable())
            writerThread.join();
    }
    ActiveRun(const ActiveRun&) = delete;
    ActiveRun& operator=(const ActiveRun&) = delete;

    CaptureRun course;
    CaptureWriter writer;
    const HWND notify;
    const bool video;
    bool abort = false;
    bool stop = false;
    // The frame thread has closed the queue: the writer ends the recording.
    bool closing = false;
    RecordingQueue<Frame> frames;
    std::thread writerThread; // recordings only
};

CameraManager::CameraManager(Options options)
    : deterministic_(options.deterministic)
    , liveLook_(options.liveLook)
    , seed_(options.seed)
    , startMs_(SteadyMs())
    , groupStore_(options.groupsFile)
    , recordingFolders_(options.recordingFoldersFile)
    , storedConfig_(options.captureConfig)
    , previewRenderer_(options.seed)
    , captureRenderer_(options.seed)
{
    for (const CameraProfile* profile : options.cameras)
        if (profile)
            PlugCamera(*profile);
    ReflashCamera();
    if (!cameras_.empty())
        current_ = 0;
}

CameraManager::~CameraManager()
{
    StopEngine();
    // A recording still open is taken from its writer, which stops after the frame in its
    // hands without touching the manager again; its unfinished file is removed.
    std::shared_ptr<ActiveRun> run;
    std::vector<std::shared_ptr<ActiveRun>> ended;
    {
        std::lock_guard lock(mutex_);
        run = std::move(run_);
        ended = std::move(endedRuns_);
    }
}

void CameraManager::ReapEndedRuns()
{
    std::vector<std::shared_ptr<ActiveRun>> ended;
    {
        std::lock_guard lock(mutex_);
        if (endedRuns_.empty())
            return;
        ended = std::move(endedRuns_);
    }
}

void CameraManager::StepSettled()
{
    Step();
    std::shared_ptr<ActiveRun> run;
    {
        std::lock_guard lock(mutex_);
        run = run_;
    }
    if (run && run->video)
        run->frames.WaitIdle();
}

// ---------------------------------------------------------------- time and engine

std::uint64_t CameraManager::NowLocked() const
{
    return deterministic_ ? virtualNow_ : SteadyMs() - startMs_;
}

std::uint64_t CameraManager::NowMs()
{
    std::lock_guard lock(mutex_);
    return NowLocked();
}

SimulatedCamera* CameraManager::Current()
{
    if (current_ < 0 || current_ >= int(cameras_.size()))
        return nullptr;
    return cameras_[std::size_t(current_)].get();
}

bool CameraManager::PresentLocked(const SimulatedCamera& camera) const
{
    return std::any_of(devices_.begin(), devices_.end(),
        [&](const Device& d) { return SameDevice(d.path, camera.DevicePath()); });
}

void CameraManager::StartEngineLocked()
{
    if (deterministic_ || engine_.joinable())
        return;
    quit_ = false;
    engine_ = std::thread([this] { EngineLoop(); });
}

void CameraManager::StopEngine()
{
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    if (engine_.joinable())
        engine_.join();
}

std::uint64_t CameraManager::NextEventLocked() const
{
    std::uint64_t next = kNever;
    const SimulatedCamera* cam = current_ >= 0 && current_ < int(cameras_.size())
        ? cameras_[std::size_t(current_)].get()
        : nullptr;
    const bool present = cam && PresentLocked(*cam);
    const std::uint64_t now = NowLocked();
    if (running_ && present)
        next = std::min(next, frames_.NextMs());
    if (cam && cam->Profile().info.hasCooling)
        next = std::min(next, nextTemperatureMs_);
    if (run_ && !run_->closing && (run_->abort || !running_ || !present))
        next = std::min(next, now);
    if (captureRequest_)
        next = std::min(next, now);
    return next;
}

void CameraManager::EngineLoop()
{
    std::unique_lock lock(mutex_);
    while (!quit_) {
        const std::uint64_t next = NextEventLocked();
        const std::uint64_t now = NowLocked();
        if (next > now) {
            if (next == kNever)
                wake_.wait(lock);
            else
                wake_.wait_for(lock, std::chrono::milliseconds(next - now));
            continue;
        }
        lock.unlock();
        Step();
        lock.lock();
    }
}

void CameraManager::Pump(std::uint32_t milliseconds)
{
    // With a frame thread running, a second stepper would race it.
    if (!deterministic_)
        return;
    std::unique_lock lock(mutex_);
    const std::uint64_t target = virtualNow_ + milliseconds;
    while (true) {
        const std::uint64_t next = NextEventLocked();
        if (next > target)
            break;
        virtualNow_ = std::max(virtualNow_, next);
        lock.unlock();
        StepSettled();
        lock.lock();
    }
    // A frame's cost may have taken the clock past the target.
    virtualNow_ = std::max(virtualNow_, target);
}

int CameraManager::PumpFrames(int frames, std::uint32_t limitMs)
{
    if (!deterministic_)
        return 0;
    std::unique_lock lock(mutex_);
    const std::uint64_t first = framesProduced_;
    const std::uint64_t limit = virtualNow_ + limitMs;
    while (framesProduced_ - first < std::uint64_t(std::max(frames, 0))) {
        const std::uint64_t next = NextEventLocked();
        if (next > limit)
            break;
        virtualNow_ = std::max(virtualNow_, next);
        lock.unlock();
        StepSettled();
        lock.lock();
    }
    return int(framesProduced_ - first);
}

std::uint64_t CameraManager::FramesProduced()
{
    std::lock_guard lock(mutex_);
    return framesProduced_;
}

void CameraManager::SetFrameCostForTest(std::uint32_t milliseconds)
{
    std::lock_guard lock(mutex_);
    frameCostMs_ = milliseconds;
}

void CameraManager::HoldRecordingWriterForTest(bool held)
{
    std::shared_ptr<ActiveRun> run;
    {
        std::lock_guard lock(mutex_);
        run = run_;
    }
    if (!run || !run->video)
        return;
    run->frames.Hold(held);
    if (!held && deterministic_)
        run->frames.WaitIdle();
}

std::uint64_t CameraManager::RecordingFramesDropped()
{
    std::lock_guard lock(mutex_);
    return run_ && run_->video ? run_->frames.Dropped() : lastRecordingDropped_;
}

// ---------------------------------------------------------------- one step of the engine

void CameraManager::PostRunStepLocked(ActiveRun& run, const CaptureRun::Step& step)
{
    const HWND notify = run.notify;
    // `recording` is clear before the last notice is read.
    if (step.ended && OwnsRunLocked(run)) {
        if (run.video) {
            lastRecordingDropped_ = run.frames.Dropped();
            // No notice of the protocol can carry it, and the file's rate already covers the
            // gaps; the log keeps what a slow machine cost the recording.
            if (lastRecordingDropped_ > 0)
                qWarning("A recording dropped %llu frames: its writer could not keep up with "
                         "the camera.",
                    static_cast<unsigned long long>(lastRecordingDropped_));
        }
        endedRuns_.push_back(std::move(run_));
    }
    for (const CaptureNotice& n : step.notices) {
        if (n.kind == CaptureNotice::Kind::Count)
            PostMessage(notify, WM_CAPTURE_COUNT, WPARAM(n.value), 0);
        else
            PostMessage(notify, WM_CAPTURE_SAVED, WPARAM(n.value), LPARAM(n.state));
    }
}

std::optional<int> CameraManager::SavedIndexLocked(const std::optional<std::filesystem::path>& file)
{
    if (!file)
        return std::nullopt;
    savedNames_.push_back(file->string());
    return int(savedNames_.size()) - 1;
}

void CameraManager::PostFailureLocked(ActiveRun& run)
{
    std::optional<CaptureWriter::Failure> failure = run.writer.TakeFailure();
    if (!failure)
        return;
    CaptureFailure record;
    record.file = failure->file.string();
    record.error = failure->error;
    record.reason = std::move(failure->reason);
    record.recording = run.video ? 1 : 0;
    record.filesSaved = run.course.FilesDone();
    record.filesWanted = run.course.Files();
    record.framesKept = failure->framesKept;
    failures_.push_back(std::move(record));
    PostMessage(run.notify, WM_CAPTURE_FAILED, WPARAM(failures_.size() - 1), 0);
}

void CameraManager::SampleTemperatureLocked(const SimulatedCamera& camera, std::uint64_t now)
{
    temperatureHistory_.emplace_back(now / 1000.0, camera.TemperatureAt(now));
    if (temperatureHistory_.size() > kTemperatureHistory)
        temperatureHistory_.erase(temperatureHistory_.begin());
    PostMessage(temperatureReceiver_, WM_TEMPERATURE_CHANGED, 0, 0);
    nextTemperatureMs_ = now + 1000;
}

ChannelStats CameraManager::ProduceFrame(const RenderSettings& settings, FrameHistogram& histogram)
{
    // Render into a frame nobody else holds, then swap it into the slot. Painters let go of
    // a frame under the slot's lock, so finding the spare unshared under that lock also puts
    // their last reads of it before this thread's writes.
    std::shared_ptr<CxImage> frame;
    {
        std::lock_guard slotLock(slotMutex_);
        if (spare_ && spare_.use_count() == 1)
            frame = std::move(spare_);
    }
    if (!frame)
        frame = std::make_shared<CxImage>();
    ChannelStats stats;
    HistogramSampler sampler;
    bool sampled = false;
    {
        std::lock_guard renderLock(rendererMutex_);
        sampled = previewRenderer_.Render(settings, *frame, &sampler);
        stats = previewRenderer_.Stats(settings, PipelineStage::Tone);
    }
    histogram = sampled ? sampler.Result() : SampleHistogram(*frame);
    {
        std::lock_guard slotLock(slotMutex_);
        std::swap(slotOwner_, frame);
    }
    spare_ = std::move(frame);
    {
        std::lock_guard sinkLock(sinkMutex_);
        if (sink_)
            sink_->FrameArrived();
    }
    return stats;
}

void CameraManager::Step()
{
    ReapEndedRuns();
    std::unique_lock lock(mutex_);
    const std::uint64_t now = NowLocked();
    SimulatedCamera* cam = Current();
    const bool present = cam && PresentLocked(*cam);

    if (cam && cam->Profile().info.hasCooling && now >= nextTemperatureMs_)
        SampleTemperatureLocked(*cam, now);
    if (captureRequest_) {
        captureRequest_ = false;
        PostMessage(notify_, WM_CAMERA_FRAME, 2, 0);
    }

    // A run whose camera stopped, vanished or was told to end. A recording is ended by its
    // writer, with every frame already queued: they were taken before the end, and a few
    // frames' encoding is a short wait for the camera's stop.
    if (run_ && (run_->abort || !running_ || !present)) {
        ActiveRun& run = *run_;
        if (!run.video) {
            PostRunStepLocked(run, run.course.Cancel());
            return;
        }
        if (!run.closing) {
            run.closing = true;
            run.frames.Close(RecordingQueue<ActiveRun::Frame>::Rest::Keep);
        }
        if (!running_ || !present)
            return;
    }

    if (!running_ || !present || now < frames_.NextMs())
        return;

    const double interval = std::max(1.0, cam->FrameIntervalMs());
    frames_.Take(now, interval);
    const double fps = 1000.0 / interval;
    const SensorSize previewSize = cam->PreviewSize();
    const SensorSize captureSize = cam->CaptureSize();
    const RenderSettings preview = Live(cam->Render(previewSize), liveLook_, now);
    const RenderSettings capture = Live(cam->Render(captureSize), liveLook_, now);
    const RECT crop = crop_;
    const RECT shown = IsEmpty(crop) ? RECT {0, 0, previewSize.width, previewSize.height} : crop;
    // A sequence ends only in this thread's steps; a recording may end on its writer thread
    // meanwhile, so the step holds on to it.
    const std::shared_ptr<ActiveRun> run = run_;
    const CaptureRun::Work work
        = run && !run->closing ? run->course.WorkFor(now) : CaptureRun::Work::None;
    const bool stopRequested = run && run->stop;
    if (work == CaptureRun::Work::VideoFrame && stopRequested)
        run->closing = true; // this step's frame is the recording's last
    lock.unlock();

    FrameHistogram histogram;
    const ChannelStats stats = ProduceFrame(preview, histogram);

    // Stills are written here, on the stepping thread, outside the lock; recorded frames
    // are handed to the recording's writer thread.
    std::optional<std::filesystem::path> saved;
    if (work == CaptureRun::Work::Still) {
        CxImage image;
        if (captureSize.width == previewSize.width && captureSize.height == previewSize.height) {
            CopyRegion(*LatestFrame(), shown, image);
        } else {
            // Stills at another resolution are rendered at it, the shown region scaled.
            CxImage full;
            captureRenderer_.Render(capture, full);
            CopyRegion(full,
                IsEmpty(crop) ? RECT {0, 0, captureSize.width, captureSize.height}
                              : ScaleRect(crop, previewSize, captureSize),
                image);
        }
        saved = run->writer.WriteStill(image);
    } else if (work == CaptureRun::Work::VideoFrame) {
        // The frame thread never waits for the encoder: with every buffer still queued the
        // frame is dropped (and counted by the queue), and live frames keep their time.
        if (ActiveRun::Frame* frame = run->frames.Acquire()) {
            CopyRegion(*LatestFrame(), shown, frame->image);
            frame->timeMs = now;
            frame->fps = fps;
            frame->stopRequested = stopRequested;
            run->frames.Push();
        }
        // Stopped by hand: every frame queued so far still goes into the file.
        if (stopRequested)
            run->frames.Close(RecordingQueue<ActiveRun::Frame>::Rest::Keep);
    }

    lock.lock();
    ++framesProduced_;
    if (deterministic_)
        virtualNow_ += frameCostMs_;
    histogram_ = histogram;
    UpdateAutomaticsLocked(stats);
    if (guideFramesLeft_ > 0 && --guideFramesLeft_ == 0)
        RunGuideLocked();
    PostMessage(notify_, WM_CAMERA_FRAME, 0, LPARAM(std::llround(fps / 0.0012)));

    if (work == CaptureRun::Work::Still) {
        PostRunStepLocked(*run, run->course.StillWritten(SavedIndexLocked(saved), now));
        PostFailureLocked(*run);
    }
}

void CameraManager::WriteRecording(ActiveRun& run)
{
    using Rest = RecordingQueue<ActiveRun::Frame>::Rest;
    bool ended = false;
    bool orphaned = false;
    while (!ended) {
        ActiveRun::Frame* frame = run.frames.Take();
        if (!frame)
            break;
        // Each frame goes into the file whole before the next is taken, so a killed
        // recording leaves every written frame for recovery.
        const CaptureRun::FrameResult result
            = run.writer.AddVideoFrame(frame->image, frame->fps, frame->timeMs);
        if (result == CaptureRun::FrameResult::Failed)
            run.writer.AbandonVideo();
        const int framesInFile = run.writer.VideoFrames();
        const std::uint64_t timeMs = frame->timeMs;
        const bool stopRequested = frame->stopRequested;
        run.frames.Release();

        std::unique_lock lock(mutex_);
        if (!OwnsRunLocked(run)) {
            orphaned = true;
            break;
        }
        CaptureRun::Step step
            = run.course.FrameRecorded(result, framesInFile, timeMs, stopRequested);
        if (step.finishVideo || step.ended) {
            // Frames queued behind the last one, or behind a failure, are not the recording's.
            run.frames.Close(Rest::Discard);
            ended = true;
        }
        if (step.finishVideo && !FinishVideoUnlocked(run, lock, step)) {
            orphaned = true;
            break;
        }
        PostRunStepLocked(run, step);
        PostFailureLocked(run);
    }
    // The frame thread closed the queue and every frame it kept was written: stopped by
    // hand (its last frame dropped), aborted, or the camera stopped or left.
    if (!ended && !orphaned) {
        std::unique_lock lock(mutex_);
        if (OwnsRunLocked(run)) {
            CaptureRun::Step step = run.course.Cancel();
            if (!step.finishVideo || FinishVideoUnlocked(run, lock, step)) {
                PostRunStepLocked(run, step);
                PostFailureLocked(run);
            }
        }
    }
    run.frames.Finished();
}

bool CameraManager::FinishVideoUnlocked(
    ActiveRun& run, std::unique_lock<std::mutex>& lock, CaptureRun::Step& step)
{
    // The file's index and header are written without the lock: the frame thread goes on.
    lock.unlock();
    const auto saved = run.writer.FinishVideo();
    lock.lock();
    if (!OwnsRunLocked(run))
        return false;
    const CaptureRun::Step finished = run.course.VideoFinished(SavedIndexLocked(saved));
    step.notices.insert(step.notices.end(), finished.notices.begin(), finished.notices.end());
    step.ended = finished.ended;
    return true;
}

void CameraManager::UpdateAutomaticsLocked(const ChannelStats& stats)
{
    SimulatedCamera* cam = Current();
    if (!cam)
        return;
    CameraSettings& s = cam->MutableSettings();
    const int ch = s.showChannel;
    if (s.levelsAuto[ch]) {
        const int histogramChannel = ch == 3 ? 1 : ch;
        int low = stats.Percentile(histogramChannel, 0.005);
        int high = stats.Percentile(histogramChannel, 0.995);
        if (high <= low)
            high = std::min(255, low + 1), low = high - 1;
        s.levelsLow[ch] = low;
        s.levelsHigh[ch] = high;
    }
    if (s.cur.autoExposure && !s.aeLock && !s.longExposure) {
        const double mean = std::max(1.0, stats.Mean(1));
        const double ratio = std::clamp(double(s.cur.aeTarget) / mean, 0.5, 2.0);
        if (std::abs(ratio - 1.0) > 0.03) {
            const double wanted = double(std::uint32_t(s.cur.exposureUs)) * ratio;
            const bool autoGain = cam->Profile().gainFamily == 3;
            if (autoGain && wanted > cam->MaxExposureUs()
                && s.cur.analogGain < cam->Profile().info.analogGainMax)
                cam->SetAnalogGain(s.cur.analogGain + 1);
            else if (autoGain && ratio < 1.0
                && s.cur.analogGain > cam->Profile().info.analogGainMin)
                cam->SetAnalogGain(s.cur.analogGain - 1);
            else
                cam->SetExposureUs(std::uint32_t(std::min(wanted, 4.0e9)), true);
        }
    }
}

// ---------------------------------------------------------------- records

void CameraManager::GetMgrParameter(CameraMgrParameter& out)
{
    std::lock_guard lock(mutex_);
    out = CameraMgrParameter {};
    out.captureConfig = storedConfig_;
    out.recording = run_ ? 1 : 0;
    const SimulatedCamera* cam = Current();
    if (!cam) {
        out.dyeSetting = dyeWithoutCamera_;
        return;
    }
    const CameraSettings& s = cam->Settings();
    out.exposureInRows = cam->Profile().exposureInRows;
    out.modelCode = cam->Profile().modelCode;
    out.gainFamily = cam->Profile().gainFamily;
    out.stopped = running_ ? 0 : 1;
    out.captureResolution = s.captureResolution;
    out.previewResolution = s.previewResolution;
    out.resolutionLock = s.resolutionLock;
    out.longExposure = s.longExposure;
    out.aeLock = s.aeLock;
    out.showChannel = s.showChannel;
    for (int c = 0; c < 4; ++c) {
        out.levelsGamma[c] = s.levelsGamma[c];
        out.levelsLow[c] = s.levelsLow[c];
        out.levelsHigh[c] = s.levelsHigh[c];
        out.levelsAuto[c] = s.levelsAuto[c];
    }
    out.dyeSetting = s.dye;
    out.groupCount = std::uint8_t(cam->Groups().size());
    for (const ParameterGroup& g : cam->Groups()) {
        out.groupNames.push_back(g.name);
        out.groupIds.push_back(g.id);
    }
}

void CameraManager::GetCurParameter(CameraCurParameter& out)
{
    std::lock_guard lock(mutex_);
    const SimulatedCamera* cam = Current();
    out = cam ? cam->Settings().cur : CameraCurParameter {};
}

void CameraManager::GetParameterInfo(CameraParameterInfo& out)
{
    std::lock_guard lock(mutex_);
    const SimulatedCamera* cam = Current();
    out = cam ? cam->Profile().info : CameraParameterInfo {};
}

// ---------------------------------------------------------------- camera list

int CameraManager::CameraCount()
{
    std::lock_guard lock(mutex_);
    return int(cameras_.size());
}

std::vector<std::string> CameraManager::CameraNames()
{
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (const auto& cam : cameras_)
        names.push_back(cam->Profile().info.cameraName);
    return names;
}

bool CameraManager::ChoiceCamera(int index)
{
    std::lock_guard lock(mutex_);
    if (running_ || index < 0 || index >= int(cameras_.size()))
        return false;
    current_ = index;
    crop_ = {};
    return true;
}

bool CameraManager::SetCamera(int index)
{
    {
        std::lock_guard lock(mutex_);
        if (index == -1 && !running_) {
            current_ = -1;
            return true;
        }
    }
    return ChoiceCamera(index);
}

bool CameraManager::RemoveCurrentCamera()
{
    std::lock_guard lock(mutex_);
    if (running_ || !Current())
        return false;
    const std::string path = Current()->DevicePath();
    cameras_.erase(cameras_.begin() + current_);
    // The device may be back under the same path before the program got round to removing
    // the camera it was told had left; it stays listed, as a camera that just arrived.
    const auto device = std::find_if(devices_.begin(), devices_.end(),
        [&](const Device& d) { return SameDevice(d.path, path); });
    if (device != devices_.end())
        cameras_.push_back(MakeCameraLocked(*device->profile, device->path));
    current_ = cameras_.empty() ? -1 : 0;
    crop_ = {};
    return true;
}

bool CameraManager::ChangeCamera(int* index, const std::string& devicePath, bool arrived)
{
    std::lock_guard lock(mutex_);
    int found = -1;
    for (int i = 0; i < int(cameras_.size()); ++i)
        if (SameDevice(cameras_[std::size_t(i)]->DevicePath(), devicePath))
            found = i;
    if (arrived) {
        const auto device = std::find_if(devices_.begin(), devices_.end(),
            [&](const Device& d) { return SameDevice(d.path, devicePath); });
        if (device == devices_.end())
            return false;
        if (found < 0) {
            cameras_.push_back(MakeCameraLocked(*device->profile, device->path));
            found = int(cameras_.size()) - 1;
            if (current_ < 0)
                current_ = found;
        }
        if (index)
            *index = found;
        return true;
    }
    if (found < 0)
        return false;
    if (index)
        *index = found;
    // The current camera stays listed until the program stopped it and removes it.
    if (found != current_) {
        cameras_.erase(cameras_.begin() + found);
        if (found < current_)
            --current_;
    }
    return true;
}

int CameraManager::ReflashCamera()
{
    std::lock_guard lock(mutex_);
    for (const Device& device : devices_) {
        const bool listed = std::any_of(cameras_.begin(), cameras_.end(),
            [&](const auto& cam) { return SameDevice(cam->DevicePath(), device.path); });
        if (!listed)
            cameras_.push_back(MakeCameraLocked(*device.profile, device.path));
    }
    if (current_ < 0 && !cameras_.empty() && !running_)
        current_ = 0;
    return int(cameras_.size());
}

void CameraManager::Shutdown()
{
    {
        std::lock_guard lock(mutex_);
        if (run_)
            run_->abort = true;
        running_ = false;
        EndGuideLocked();
    }
    wake_.notify_all();
    if (deterministic_) {
        Pump(0);
    } else {
        // Let the frame thread end the run (and finish a recording), then stop it.
        for (int i = 0; i < 1000; ++i) {
            {
                std::lock_guard lock(mutex_);
                if (!run_)
                    break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        StopEngine();
    }
    std::lock_guard sinkLock(sinkMutex_);
    sink_ = nullptr;
}

// ---------------------------------------------------------------- start and stop

bool CameraManager::Init(int previewResolution, CameraFrameSink* sink, HWND notify)
{
    {
        std::lock_guard lock(mutex_);
        SimulatedCamera* cam = Current();
        if (!cam || !PresentLocked(*cam) || running_)
            return false;
        cam->SetPreviewResolution(previewResolution & 0xFF);
        running_ = true;
        notify_ = notify;
        crop_ = {};
        frames_.Restart(NowLocked());
        StartEngineLocked();
        std::lock_guard sinkLock(sinkMutex_);
        sink_ = sink;
    }
    wake_.notify_all();
    return true;
}

bool CameraManager::UnInit()
{
    {
        std::lock_guard lock(mutex_);
        if (!running_)
            return true;
        if (run_) {
            // Busy: the run ends at the frame thread's next step; the caller retries.
            run_->abort = true;
            wake_.notify_all();
            return false;
        }
        running_ = false;
        EndGuideLocked();
    }
    std::lock_guard sinkLock(sinkMutex_);
    sink_ = nullptr;
    return true;
}

bool CameraManager::IsRunning()
{
    std::lock_guard lock(mutex_);
    return running_;
}

// ---------------------------------------------------------------- capture

bool CameraManager::Capture(const CaptureConfig& config)
{
    const char* extension = CaptureWriter::Extension(config.format);
    const bool video = config.format == CAPTURE_FORMAT_VIDEO;
    if (!extension || !IsSafeCaptureName(CaptureWriter::Stem(config)) || config.folder.empty()
        || (video && !AviWriter::IsSupportedCodec(config.codecFourcc)))
        return false;

    int width = 0, height = 0;
    {
        std::lock_guard lock(mutex_);
        SimulatedCamera* cam = Current();
        if (!cam || !running_ || run_ || !PresentLocked(*cam))
            return false;
        const SensorSize size = video ? cam->PreviewSize() : cam->CaptureSize();
        const RECT region = IsEmpty(crop_) ? RECT {0, 0, size.width, size.height}
            : video                        ? crop_
                                           : ScaleRect(crop_, cam->PreviewSize(), size);
        width = region.right - region.left;
        height = region.bottom - region.top;
    }
    QImage overlay;
    MeasureOverlayHook hook;
    {
        std::lock_guard lock(mutex_);
        hook = overlayHook_;
    }
    if (config.combinedMeasure && config.measure && hook)
        overlay = hook(config.measure, width, height);
    // Noted before the recording's file exists, so a crash at any point after leaves a
    // recording the next start knows where to look for.
    if (video)
        recordingFolders_.Add(config.folder);

    ReapEndedRuns();
    std::lock_guard lock(mutex_);
    if (run_ || !running_)
        return false;
    storedConfig_ = config;
    run_ = std::make_shared<ActiveRun>(config, std::move(overlay), NowLocked());
    if (run_->video)
        run_->writerThread = std::thread([this, run = run_.get()] { WriteRecording(*run); });
    wake_.notify_all();
    return true;
}

void CameraManager::SetCaptureConfig(const CaptureConfig& config)
{
    std::lock_guard lock(mutex_);
    storedConfig_ = config;
}

bool CameraManager::StopRecording()
{
    std::lock_guard lock(mutex_);
    if (!run_ || !run_->video)
        return false;
    run_->stop = true;
    wake_.notify_all();
    return true;
}

RecordingRecoveryReport CameraManager::RecoverRecordings()
{
    std::string captureFolder;
    {
        std::lock_guard lock(mutex_);
        captureFolder = storedConfig_.folder;
    }
    return RecoverInterruptedRecordings(captureFolder, recordingFolders_);
}

bool CameraManager::SaveImageFileName(int index, std::string& out)
{
    std::lock_guard lock(mutex_);
    if (index < 0 || index >= int(savedNames_.size())) {
        out.clear();
        return false;
    }
    out = savedNames_[std::size_t(index)];
    return true;
}

bool CameraManager::CaptureFailureAt(int index, CaptureFailure& out)
{
    std::lock_guard lock(mutex_);
    if (index < 0 || index >= int(failures_.size())) {
        out = CaptureFailure();
        return false;
    }
    out = failures_[std::size_t(index)];
    return true;
}

void CameraManager::SetMeasureOverlayHook(MeasureOverlayHook hook)
{
    std::lock_guard lock(mutex_);
    overlayHook_ = std::move(hook);
}

// ---------------------------------------------------------------- live picture

bool CameraManager::ImageSize(int& width, int& height)
{
    std::lock_guard lock(mutex_);
    const SimulatedCamera* cam = Current();
    if (!cam)
        return false;
    // A cropped camera delivers the cropped area, as its captures do.
    if (!IsEmpty(crop_)) {
        width = crop_.right - crop_.left;
        height = crop_.bottom - crop_.top;
        return true;
    }
    const SensorSize size = cam->PreviewSize();
    width = size.width;
    height = size.height;
    return true;
}

RECT CameraManager::ShowRect()
{
    std::lock_guard lock(mutex_);
    const SimulatedCamera* cam = Current();
    if (!cam)
        return {};
    if (!IsEmpty(crop_))
        return crop_;
    const SensorSize size = cam->PreviewSize();
    return {0, 0, size.width, size.height};
}

void CameraManager::SetDestRect(const RECT& rect)
{
    std::lock_guard lock(mutex_);
    dest_ = rect;
}

RECT CameraManager::DestRect()
{
    std::lock_guard lock(mutex_);
    return dest_;
}

RECT CameraManager::MapDrawingRectLocked(const RECT& r) const
{
    const SimulatedCamera* cam = current_ >= 0 && current_ < int(cameras_.size())
        ? cameras_[std::size_t(current_)].get()
        : nullptr;
    if (!cam)
        return {};
    const SensorSize size = cam->PreviewSize();
    const RECT show = IsEmpty(crop_) ? RECT {0, 0, size.width, size.height} : crop_;
    const RECT dest
        = IsEmpty(dest_) ? RECT {0, 0, show.right - show.left, show.bottom - show.top} : dest_;
    const double sx = double(show.right - show.left) / double(dest.right - dest.left);
    const double sy = double(show.bottom - show.top) / double(dest.bottom - dest.top);
    auto mapX = [&](int x) {
        return std::clamp(show.left + int(std::floor((x - dest.left) * sx)), show.left, show.right);
    };
    auto mapY = [&](int y) {
        return std::clamp(show.top + int(std::floor((y - dest.top) * sy)), show.top, show.bottom);
    };
    RECT out {mapX(std::min(r.left, r.right)), mapY(std::min(r.top, r.bottom)),
        mapX(std::max(r.left, r.right)), mapY(std::max(r.top, r.bottom))};
    return out;
}

bool CameraManager::Crop(const RECT& drawingRect)
{
    std::lock_guard lock(mutex_);
    if (!running_)
        return false;
    const RECT sensor = MapDrawingRectLocked(drawingRect);
    if (sensor.right - sensor.left < 8 || sensor.bottom - sensor.top < 8)
        return false;
    crop_ = sensor;
    return true;
}

void CameraManager::RestoreCrop()
{
    std::lock_guard lock(mutex_);
    crop_ = {};
}

CameraFrameSink* CameraManager::DrawTarget()
{
    std::lock_guard sinkLock(sinkMutex_);
    return sink_;
}

void CameraManager::SetDrawTarget(CameraFrameSink* sink)
{
    std::lock_guard sinkLock(sinkMutex_);
    sink_ = sink;
}

std::shared_ptr<const CxImage> CameraManager::LatestFrame()
{
    std::lock_guard slotLock(slotMutex_);
    return slotOwner_;
}

bool CameraManager::DrawFrame(CameraFrameSink* sink, QPainter& painter, const QRect& exposed)
{
    if (!sink || DrawTarget() != sink)
        return false;
    std::shared_ptr<const CxImage> frame = LatestFrame();
    // Let go of the frame under the slot's lock: the frame thread reuses a frame it finds
    // unshared there, and the lock orders this thread's reads before its writes.
    const auto release = qScopeGuard([&] {
        std::lock_guard slotLock(slotMutex_);
        frame.reset();
    });
    if (!frame || !frame->IsValid())
        return false;
    RECT show = ShowRect();
    RECT dest = DestRect();
    show.right = std::min(show.right, frame->GetWidth());
    show.bottom = std::min(show.bottom, frame->GetHeight());
    if (IsEmpty(show))
        return false;
    if (IsEmpty(dest))
        dest = {0, 0, show.right - show.left, show.bottom - show.top};
    const QRect target(dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top);
    const QRect visible = target.intersected(exposed);
    if (visible.isEmpty())
        return true;

    const BgrPicture region {frame->GetBits() + std::size_t(show.top) * frame->GetEffWidth()
            + std::size_t(show.left) * 3,
        std::size_t(frame->GetEffWidth()), show.right - show.left, show.bottom - show.top};

    // Scaled once, on this thread, straight into the painter's own picture where it is a
    // plain 32-bit one, so the frame is not written twice.
    QPoint offset;
    if (QImage* device = DirectTarget(painter, offset)) {
        QRegion area(visible.translated(offset));
        const QRegion systemClip = painter.paintEngine()->systemClip();
        if (!systemClip.isEmpty())
            area &= systemClip;
        area &= device->rect();
        const std::size_t stride = std::size_t(device->bytesPerLine());
        for (const QRect& part : area) {
            const QPoint inTarget = part.topLeft() - offset - target.topLeft();
            displayScaler_.Scale(region, target.width(), target.height(), inTarget.x(),
                inTarget.y(),
                {device->bits() + std::size_t(part.top()) * stride + std::size_t(part.left()) * 4,
                    stride, part.width(), part.height()});
        }
        return true;
    }
    // Otherwise in the painter's native format, so Qt only copies pixels.
    if (paintBuffer_.size() != visible.size())
        paintBuffer_ = QImage(visible.size(), QImage::Format_RGB32);
    const QPoint inTarget = visible.topLeft() - target.topLeft();
    displayScaler_.Scale(region, target.width(), target.height(), inTarget.x(), inTarget.y(),
        {paintBuffer_.bits(), std::size_t(paintBuffer_.bytesPerLine()), paintBuffer_.width(),
            paintBuffer_.height()});
    painter.drawImage(visible.topLeft(), paintBuffer_);
    return true;
}

// ---------------------------------------------------------------- settings

bool CameraManager::Apply(const std::function<void(SimulatedCamera&)>& change)
{
    std::lock_guard lock(mutex_);
    SimulatedCamera* cam = Current();
    if (!cam)
        return false;
    change(*cam);
    return true;
}

bool CameraManager::ChangeGroups(const std::function<bool(SimulatedCamera&)>& change)
{
    std::string path;
    std::vector<ParameterGroup> groups;
    {
        std::lock_guard lock(mutex_);
        SimulatedCamera* cam = Current();
        if (!cam || !change(*cam))
            return false;
        path = cam->DevicePath();
        groups = cam->Groups();
    }
    // Written outside the lock so the frame thread never waits for the disk. A file that
    // cannot be written costs only the groups' survival past this run; the store keeps a
    // notice of it for the program to show.
    groupStore_.Save(path, groups);
    return true;
}

std::vector<GroupFileNotice> CameraManager::TakeGroupFileNotices()
{
    return groupStore_.TakeNotices();
}

std::unique_ptr<SimulatedCamera> CameraManager::MakeCameraLocked(
    const CameraProfile& profile, const std::string& devicePath)
{
    auto camera = std::make_unique<SimulatedCamera>(profile, devicePath, NowLocked());
    camera->RestoreGroups(groupStore_.Load(devicePath));
    return camera;
}

bool CameraManager::Read(const std::function<void(const SimulatedCamera&)>& look)
{
    std::lock_guard lock(mutex_);
    const SimulatedCamera* cam = Current();
    if (!cam)
        return false;
    look(*cam);
    return true;
}

bool CameraManager::SetResPreview(int index)
{
    std::lock_guard lock(mutex_);
    SimulatedCamera* cam = Current();
    if (!cam || !cam->SetPreviewResolution(index))
        return false;
    crop_ = {};
    return true;
}

bool CameraManager::SetAwb()
{
    return WhiteBalance(nullptr);
}

bool CameraManager::SetAreaAwb(const RECT& drawingRect)
{
    return WhiteBalance(&drawingRect);
}

bool CameraManager::WhiteBalance(const RECT* drawingRect)
{
    RenderSettings settings;
    RECT region;
    {
        std::lock_guard lock(mutex_);
        SimulatedCamera* cam = Current();
        if (!cam || !running_ || !cam->Profile().info.hasWhiteBalance)
            return false;
        const SensorSize size = cam->PreviewSize();
        // An area is one of the picture as shown, wherever the stage has crept to.
        settings = Live(cam->Render(size), liveLook_, NowLocked());
        region = drawingRect ? MapDrawingRectLocked(*drawingRect)
            : IsEmpty(crop_) ? RECT {0, 0, size.width, size.height}
                             : crop_;
    }
    if (IsEmpty(region))
        return false;
    ChannelStats stats;
    {
        std::lock_guard renderLock(rendererMutex_);
        stats = previewRenderer_.Stats(settings, PipelineStage::Linear, &region);
    }
    // Grey world: a blank field is grey, so equal channel means are white. Clipped pixels
    // hide the true colour, so an overexposed field (or a black one) is refused.
    if (stats.SaturatedFraction() > 0.01 || stats.Mean(1) < 8.0)
        return false;
    std::lock_guard lock(mutex_);
    SimulatedCamera* cam = Current();
    if (!cam)
        return false;
    const CameraCurParameter& cur = cam->Settings().cur;
    const double green = stats.Mean(1);
    cam->SetChannelGains(int(std::lround(cur.redGain * green / std::max(1.0, stats.Mean(2)))),
        cur.greenGain, int(std::lround(cur.blueGain * green / std::max(1.0, stats.Mean(0)))));
    cam->MutableSettings().cur.wbMode = 0;
    return true;
}

bool CameraManager::BlackBalance()
{
    std::lock_guard lock(mutex_);
    SimulatedCamera* cam = Current();
    if (!cam || !running_)
        return false;
    // The sensor's optically black rows give each channel's dark offset.
    for (int c = 0; c < 3; ++c)
        cam->MutableSettings().blackBalance[c] = cam->Profile().darkOffset[c];
    return true;
}

bool CameraManager::CalcFlatField()
{
    RenderSettings settings;
    {
        std::lock_guard lock(mutex_);
        SimulatedCamera* cam = Current();
        if (!cam || !running_ || !cam->Profile().info.hasFlatField)
            return false;
        settings = cam->Render(cam->PreviewSize());
        settings.flatField = false;
    }
    ChannelStats stats;
    {
        std::lock_guard renderLock(rendererMutex_);
        stats = previewRenderer_.Stats(settings, PipelineStage::Linear);
    }
    // The reference must be neither clipped nor dark, or the correction would amplify noise.
    if (stats.SaturatedFraction() > 0.01 || stats.Mean(1) < 20.0)
        return false;
    std::lock_guard lock(mutex_);
    SimulatedCamera* cam = Current();
    if (!cam)
        return false;
    cam->SetFlatFieldCalibrated();
    cam->MutableSettings().cur.flatField = 1;
    return true;
}

bool CameraManager::CalcAreaLevels(const RECT& drawingRect)
{
    RenderSettings settings;
    RECT region;
    {
        std::lock_guard lock(mutex_);
        SimulatedCamera* cam = Current();
        if (!cam || !running_)
            return false;
        settings = Live(cam->Render(cam->PreviewSize()), liveLook_, NowLocked());
        region = MapDrawingRectLocked(drawingRect);
    }
    if (IsEmpty(region))
        return false;
    ChannelStats stats;
    {
        std::lock_guard renderLock(rendererMutex_);
        stats = previewRenderer_.Stats(settings, PipelineStage::Tone, &region);
    }
    std::lock_guard lock(mutex_);
    SimulatedCamera* cam = Current();
    if (!cam)
        return false;
    const int ch = cam->Settings().showChannel;
    const int histogramChannel = ch == 3 ? 1 : ch;
    int low = stats.Percentile(histogramChannel, 0.005);
    int high = stats.Percentile(histogramChannel, 0.995);
    if (high <= low)
        high = std::min(255, low + 1), low = high - 1;
    cam->SetLevels(low, high);
    return true;
}

bool CameraManager::FluorescenceGuide(HWND window, int step)
{
    std::lock_guard lock(mutex_);
    SimulatedCamera* cam = Current();
    if (!cam || !running_ || (step != 1 && step != 2) || !cam->Profile().info.hasFluoTools)
        return false;
    guideWindow_ = window;
    guideStep_ = step;
    // The guide measures a few frames before it settles.
    guideFramesLeft_ = 3;
    wake_.notify_all();
    return true;
}

bool CameraManager::StopFluorescenceGuide()
{
    std::lock_guard lock(mutex_);
    const bool running = guideFramesLeft_ > 0;
    guideFramesLeft_ = 0;
    guideWindow_ = 0;
    return running;
}

void CameraManager::SetFluorescenceDye(const FluoDyeSetting& setting)
{
    std::lock_guard lock(mutex_);
    if (SimulatedCamera* cam = Current())
        cam->MutableSettings().dye = setting;
    else
        dyeWithoutCamera_ = setting;
}

void CameraManager::RunGuideLocked()
{
    SimulatedCamera* cam = Current();
    if (!cam)
        return;
    RenderSettings settings = cam->Render(cam->PreviewSize());
    ChannelStats stats;
    {
        std::lock_guard renderLock(rendererMutex_);
        stats = previewRenderer_.Stats(settings, PipelineStage::Linear);
    }
    CameraSettings& s = cam->MutableSettings();
    if (guideStep_ == 1) {
        // Imaging: exposure so that the brightest labelled structures reach about 80 %.
        s.cur.autoExposure = 0;
        const double top = std::max(1, stats.Percentile(1, 0.999));
        const double wanted = double(std::uint32_t(s.cur.exposureUs)) * 200.0 / top;
        cam->SetExposureUs(std::uint32_t(std::clamp(wanted, 1.0, 4.0e9)), true);
    } else {
        // Optimise: the black level takes out the background, the gain stretches the rest.
        const int background = stats.Percentile(1, 0.05);
        cam->SetBlackLevel(std::max(0, background - 2));
        const double top = std::max(1, stats.Percentile(1, 0.999) - background);
        const double gainDb = 20.0 * std::log10(std::max(1.0, 220.0 / top));
        cam->SetAnalogGain(s.cur.analogGain + int(gainDb / 0.0351));
    }
    PostMessage(guideWindow_, WM_FLUOGUIDE_DONE, WPARAM(guideStep_), 0);
}

void CameraManager::EndGuideLocked()
{
    if (guideFramesLeft_ == 0)
        return;
    guideFramesLeft_ = 0;
    // Without frames the guide cannot finish, and the wizard waits for this notice before it
    // lets the operator go on; the notice has no way to say "not done", and the settings are
    // simply left as they were.
    PostMessage(guideWindow_, WM_FLUOGUIDE_DONE, WPARAM(guideStep_), 0);
}

void CameraManager::RestartLongExposure()
{
    std::lock_guard lock(mutex_);
    frames_.Restart(NowLocked() + std::uint64_t(Current() ? Current()->FrameIntervalMs() : 0));
    wake_.notify_all();
}

// ---------------------------------------------------------------- drawing

void CameraManager::DrawHistogramData(QPainter& painter, const RECT& rect)
{
    FrameHistogram histogram;
    bool colour = true;
    int channel = 3;
    {
        std::lock_guard lock(mutex_);
        histogram = histogram_;
        if (const SimulatedCamera* cam = Current()) {
            colour = cam->Profile().colourSensor && !cam->Settings().cur.monochrome;
            channel = cam->Settings().showChannel;
        }
    }
    DrawHistogramCurves(painter, rect, histogram, colour, channel);
}

void CameraManager::DrawHistogramFrame(QPainter& painter, const RECT& rect)
{
    int low = 0, high = 255;
    {
        std::lock_guard lock(mutex_);
        if (const SimulatedCamera* cam = Current()) {
            const int ch = cam->Settings().showChannel;
            low = cam->Settings().levelsLow[ch];
            high = cam->Settings().levelsHigh[ch];
        }
    }
    DrawHistogramLevels(painter, rect, low, high);
}

void CameraManager::DrawTemperature(QPainter& painter, const RECT& rect)
{
    TemperatureGraph graph;
    {
        std::lock_guard lock(mutex_);
        const SimulatedCamera* cam = Current();
        if (!cam || !cam->Profile().info.hasCooling)
            return;
        graph.history = temperatureHistory_;
        graph.target = cam->Settings().cur.coolingValue;
        graph.minimum = cam->Profile().info.coolingMin;
        graph.maximum
            = std::max(cam->Profile().info.coolingMax, int(SimulatedCamera::kAmbientCelsius));
    }
    DrawTemperatureGraph(painter, rect, graph);
}

bool CameraManager::CurrentTemperature(float& celsius)
{
    std::lock_guard lock(mutex_);
    const SimulatedCamera* cam = Current();
    if (!cam || !cam->Profile().info.hasCooling)
        return false;
    celsius = float(cam->TemperatureAt(NowLocked()));
    return true;
}

void CameraManager::SetTemperatureReceiver(HWND window)
{
    std::lock_guard lock(mutex_);
    temperatureReceiver_ = window;
    StartEngineLocked();
    wake_.notify_all();
}

// ---------------------------------------------------------------- simulation hooks

std::string CameraManager::PlugCamera(const CameraProfile& profile)
{
    std::string path;
    PlugHandler handler;
    {
        std::lock_guard lock(mutex_);
        std::string key = profile.key;
        std::transform(key.begin(), key.end(), key.begin(),
            [](unsigned char c) { return char(std::toupper(c)); });
        // The path has the form of a USB camera's ("USB#VID_vvvv&PID_pppp#device"), so the
        // program's hot-plug listener reads it as it reads a real one. The simulated
        // devices share a vendor id of their own; the product id is the model code.
        // A device keeps its path across unplugging, as a real one in the same port does,
        // so its parameter groups (kept by path) come back with it: the smallest serial
        // that no present device of the model holds.
        char ids[32];
        std::snprintf(ids, sizeof ids, "USB#VID_F0E2&PID_%04X#",
            static_cast<unsigned>(profile.modelCode) & 0xFFFFu);
        const std::string prefix = ids + ("SIM-" + key + "-");
        for (int serial = 1;; ++serial) {
            path = prefix + std::to_string(serial);
            if (std::none_of(devices_.begin(), devices_.end(),
                    [&](const Device& d) { return SameDevice(d.path, path); }))
                break;
        }
        devices_.push_back({&profile, path});
        handler = plugHandler_;
    }
    if (handler)
        handler(path, true);
    return path;
}

bool CameraManager::UnplugCamera(const std::string& devicePath)
{
    PlugHandler handler;
    {
        std::lock_guard lock(mutex_);
        const auto device = std::find_if(devices_.begin(), devices_.end(),
            [&](const Device& d) { return SameDevice(d.path, devicePath); });
        if (device == devices_.end())
            return false;
        devices_.erase(device);
        handler = plugHandler_;
    }
    wake_.notify_all();
    if (handler)
        handler(devicePath, false);
    return true;
}

void CameraManager::SetPlugHandler(PlugHandler handler)
{
    std::lock_guard lock(mutex_);
    plugHandler_ = std::move(handler);
}

void CameraManager::SetLiveLook(bool on)
{
    std::lock_guard lock(mutex_);
    liveLook_ = on;
}

void CameraManager::RequestCaptureFromCamera()
{
    std::lock_guard lock(mutex_);
    captureRequest_ = true;
    wake_.notify_all();
}
