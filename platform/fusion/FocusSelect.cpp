// The per-pixel choice between the fused picture so far and one more picture.
#include "platform/fusion/FocusSelect.h"

#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace fusion {
namespace {

// Copies Count pixels at x; the size is a constant, so the copy is a few moves.
template <int Channels, int Count>
void CopyPixels(const std::uint8_t* in, std::uint8_t* out, int x)
{
    std::memcpy(out + x * Channels, in + x * Channels, Count * Channels);
}

template <int Channels>
void SelectRows(cv::Mat& fused, cv::Mat& fusedFocus, const cv::Mat& image,
    const cv::Mat& imageFocus, const cv::Range& rows)
{
    const int width = fused.cols;
    for (int y = rows.start; y < rows.end; ++y) {
        std::uint8_t* out = fused.ptr<std::uint8_t>(y);
        float* kept = fusedFocus.ptr<float>(y);
        const std::uint8_t* in = image.ptr<std::uint8_t>(y);
        const float* offered = imageFocus.ptr<float>(y);
        // Four comparisons at a time (an ordered comparison is false when either value
        // is NaN); a picture is sharp over whole regions, so the four mostly agree and
        // their pixels go in one copy.
        int x = 0;
        for (; x + 4 <= width; x += 4) {
            const cv::v_float32x4 o = cv::v_load(offered + x);
            const cv::v_float32x4 k = cv::v_load(kept + x);
            const cv::v_float32x4 take = cv::v_abs(o) >= cv::v_abs(k);
            const int bits = cv::v_signmask(take);
            if (bits == 0)
                continue;
            cv::v_store(kept + x, cv::v_select(take, o, k));
            if (bits == 0xF) {
                CopyPixels<Channels, 4>(in, out, x);
                continue;
            }
            for (int i = 0; i < 4; ++i)
                if ((bits >> i) & 1)
                    CopyPixels<Channels, 1>(in, out, x + i);
        }
        for (; x < width; ++x)
            if (std::fabs(offered[x]) >= std::fabs(kept[x])) {
                kept[x] = offered[x];
                CopyPixels<Channels, 1>(in, out, x);
            }
    }
}

} // namespace

bool KeepSharper(
    cv::Mat& fused, cv::Mat& fusedFocus, const cv::Mat& image, const cv::Mat& imageFocus)
{
    const int type = fused.type();
    if (fused.empty() || (type != CV_8UC1 && type != CV_8UC3) || image.type() != type
        || image.size() != fused.size() || fusedFocus.type() != CV_32F
        || imageFocus.type() != CV_32F || fusedFocus.size() != fused.size()
        || imageFocus.size() != fused.size())
        return false;
    // As many stripes as workers: the work per row is small, and finer stripes cost more
    // in hand-overs than they win in balance.
    cv::parallel_for_(
        cv::Range(0, fused.rows),
        [&](const cv::Range& rows) {
            if (type == CV_8UC3)
                SelectRows<3>(fused, fusedFocus, image, imageFocus, rows);
            else
                SelectRows<1>(fused, fusedFocus, image, imageFocus, rows);
        },
        std::max(1, cv::getNumThreads()));
    return true;
}

} // namespace fusion
