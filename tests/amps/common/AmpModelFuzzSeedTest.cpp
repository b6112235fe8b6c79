// The seed files of the amp-model fuzz target: each model played, with its
// controls moved, reset and at another rate, and each model given non-finite
// controls and input.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "amps/plexi1987/Plexi1987.h"
#include "amps/superreverb/SuperReverb.h"
#include "amps/svt/AmpegSVT.h"
#include "amps/ts999/TS999.h"
#include "amps/uberschall/Uberschall.h"
#include "circuit/CompactAmpModel.h"
#include "support/FuzzCorpus.h"
#include "tests/fuzz/AmpModelFuzzInput.h"

namespace
{
using PyrixTest::AmpModelFuzzInput;

constexpr int kParameterCounts[AmpModelFuzzInput::kModelCount] = {PyrixLib::CompactAmpModel::kParameterCount,
                                                                  PyrixLib::CompactAmpModel::kParameterCount,
                                                                  PyrixLib::Plexi1987::kParameterCount,
                                                                  PyrixLib::SuperReverb::kParameterCount,
                                                                  PyrixLib::AmpegSVT::kParameterCount,
                                                                  PyrixLib::Uberschall::kParameterCount,
                                                                  PyrixLib::TS999::kParameterCount};
} // namespace

TEST(AmpModelFuzzSeeds, AreTheEncodedCommands)
{
    for (int m = 0; m < AmpModelFuzzInput::kModelCount; ++m)
    {
        const int count = kParameterCounts[m];
        const std::string name = AmpModelFuzzInput::kModelNames[m];
        SCOPED_TRACE(name);
        AmpModelFuzzInput playing(m);
        playing.process(64, 0.5)
            .setParameter(2, count, 1) // a control to 1
            .process(64, 2.0)
            .setParameter(1, count, 0) // the second control (a channel or a switch) to 0
            .process(48, 0.5)
            .reset()
            .setRate(5) // 192 kHz
            .process(64, 0.25);
        PyrixTest::checkFuzzCorpusFile("ampmodel", name + "-playing", playing.bytes);

        AmpModelFuzzInput nonFinite(m);
        nonFinite
            .setParameter(count - 1, count, 5) // NaN
            .setParameterRaw(2, count, -std::numeric_limits<float>::infinity())
            .process(64, 1.0, 7, 0) // NaN every 7th sample
            .process(64, 1.0, 9, 1) // +infinity every 9th
            .process(64, 0.5);
        PyrixTest::checkFuzzCorpusFile("ampmodel", name + "-nonfinite", nonFinite.bytes);

        // The first block decodes to the sine it was written from, within a
        // level step, and holds no special sample.
        ASSERT_EQ(playing.bytes[1], AmpModelFuzzInput::kProcess);
        ASSERT_EQ(1 + playing.bytes[2] % AmpModelFuzzInput::kMaxBlock, 64);
        for (int i = 0; i < 64; ++i)
        {
            const uint8_t high = playing.bytes[3 + 2 * i];
            ASSERT_LT(high, AmpModelFuzzInput::kFirstSpecialSample) << i;
            EXPECT_NEAR(AmpModelFuzzInput::levelOf(high, playing.bytes[4 + 2 * i]), 0.5 * std::sin(0.03 * i),
                        16.0 / (AmpModelFuzzInput::kFirstSpecialSample * 256))
                << i;
        }
        // The index byte of "parameter 2" decodes to 2, that of the last
        // parameter to count - 1.
        EXPECT_EQ(playing.bytes[3 + 2 * 64 + 1] % (count + 2) - 1, 2);
        EXPECT_EQ(nonFinite.bytes[2] % (count + 2) - 1, count - 1);
        EXPECT_TRUE(std::isnan(AmpModelFuzzInput::valueOf(nonFinite.bytes[3])));
    }
}
