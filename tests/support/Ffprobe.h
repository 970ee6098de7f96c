// Reads a video file's first video stream with ffprobe, the way an outside player sees it:
// codec, frame size, the frames it decodes, the frame rate it reports and how long it plays.
#pragma once

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

struct ProbedVideo
{
    bool ok = false;
    std::string codec; // ffprobe's codec name
    std::string tag; // the stored four-character code
    int width = 0;
    int height = 0;
    int frames = 0; // frames ffprobe decoded
    std::string frameRate; // "30/1"
    double duration = 0.0; // seconds; 0 when ffprobe tells none
};

inline ProbedVideo Ffprobe(const std::filesystem::path& file)
{
    // Test folders have no quotes in their names.
    const std::string command = "ffprobe -v error -select_streams v:0 -count_frames "
                                "-show_entries "
                                "stream=codec_name,codec_tag_string,width,height,"
                                "nb_read_frames,r_frame_rate,duration -of default=nw=1 '"
        + file.string() + "' 2>/dev/null";
    ProbedVideo video;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return video;
    std::map<std::string, std::string> fields;
    std::array<char, 512> line {};
    while (std::fgets(line.data(), int(line.size()), pipe) != nullptr) {
        std::string text(line.data());
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        const std::size_t equals = text.find('=');
        if (equals != std::string::npos)
            fields[text.substr(0, equals)] = text.substr(equals + 1);
    }
    const int status = ::pclose(pipe);
    video.ok = status == 0 && fields.count("codec_name") != 0;
    video.codec = fields["codec_name"];
    video.tag = fields["codec_tag_string"];
    video.width = std::atoi(fields["width"].c_str());
    video.height = std::atoi(fields["height"].c_str());
    video.frames = std::atoi(fields["nb_read_frames"].c_str());
    video.frameRate = fields["r_frame_rate"];
    video.duration = std::atof(fields["duration"].c_str());
    return video;
}
