// MJPEG frames as USB cameras send them (made by the simulated camera's frame maker), plus
// libjpeg-turbo's own decode of them as the quality reference.
#pragma once

#include "driver/platform/SimulatedMjpegFrames.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace mjpeg_fixtures {

using Chroma = ostrelin::platform::MjpegChroma;
using ostrelin::platform::CameraFrameOptions;
using ostrelin::platform::Corrupted;
using ostrelin::platform::EncodeWithLibjpeg;
using ostrelin::platform::FindMarker;
using ostrelin::platform::InsertSegmentAfterSoi;
using ostrelin::platform::MakeCameraFrame;
using ostrelin::platform::NaturalPictureRgb;
using ostrelin::platform::ScanDataOffset;
using ostrelin::platform::StripHuffmanTables;
using ostrelin::platform::Truncated;

struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgr; // top row first, rows packed
};

// libjpeg-turbo's decode with its default settings; false when it refuses the frame.
bool DecodeWithLibjpeg(std::span<const std::uint8_t> jpeg, Picture& picture);

} // namespace mjpeg_fixtures
