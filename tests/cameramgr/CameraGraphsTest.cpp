// The live histogram's sample: every fourth pixel of every fourth row, counted exactly.
#include "platform/cameramgr/CameraGraphs.h"

#include "platform/imagekit/CxImage.h"

#include <gtest/gtest.h>

#include <random>

TEST(CameraGraphs, SampledHistogramCountsEveryFourthPixelOfEveryFourthRow)
{
    // Widths whose last sample falls in a pair or alone, down to a single pixel; a picture
    // of one level, whose counts all land in one bin per channel.
    struct Case
    {
        int width, height;
        bool flat;
    };
    std::mt19937 random(23);
    for (const Case c :
        {Case {1, 1, false}, Case {4, 4, false}, Case {5, 5, false}, Case {8, 3, false},
            Case {9, 9, false}, Case {13, 6, false}, Case {2048, 9, false}, Case {37, 17, true}}) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        CxImage frame;
        frame.Create(c.width, c.height, 24);
        FrameHistogram expected {};
        for (int y = 0; y < c.height; ++y) {
            std::uint8_t* row = frame.GetBits() + std::size_t(y) * frame.GetEffWidth();
            for (int i = 0; i < 3 * c.width; ++i)
                row[i] = c.flat ? std::uint8_t(200 + i % 3) : std::uint8_t(random() & 0xFF);
            for (int x = 0; x < c.width; ++x)
                for (int ch = 0; ch < 3; ++ch)
                    if (x % 4 == 0 && y % 4 == 0)
                        ++expected[std::size_t(ch)][row[3 * x + ch]];
        }
        EXPECT_EQ(SampleHistogram(frame), expected);
    }
}
