// The shared amp model properties, for both "Channel" values of the bass amp.

#include <memory>

#include "amps/svt/AmpegSVT.h"
#include "tests/amps/support/AmpModelProperties.h"

namespace
{
using PyrixLib::AmpegSVT;

PyrixTest::AmpModelUnderTest bassAmp(float channel)
{
    PyrixTest::AmpModelUnderTest m;
    m.name = channel < 0.5f ? "AmpegSVT channel 1" : "AmpegSVT channel 2";
    m.create = [](float rate) -> std::unique_ptr<PyrixLib::AudioProcessorLite<double>> {
        return std::make_unique<AmpegSVT>(rate);
    };
    m.setup = {{AmpegSVT::channelParameter, channel}};
    m.recoveries = PyrixTest::recoveriesOf<AmpegSVT>();
    // The continuous controls; the switches and selectors ("Ch1 Mode", "Ch1
    // Ultra Low", "Ch1 Ultra High", "Ch1 MidRange", "Pentodes Type") step by
    // design and are only pushed to their extremes.
    m.controls = {AmpegSVT::gainParameter,    AmpegSVT::bassParameter,     AmpegSVT::midsParameter,
                  AmpegSVT::trebleParameter,  AmpegSVT::volumeParameter,   AmpegSVT::saturationParameter,
                  AmpegSVT::balanceParameter, AmpegSVT::biasMainParameter, AmpegSVT::biasPushParameter,
                  AmpegSVT::biasPullParameter};
    m.parameterCount = AmpegSVT::kParameterCount;
    // An unstable pole in the ultra-low boost, the last network, makes the
    // state run away after every stage before it has run on.
    m.destabilise = [](PyrixLib::AudioProcessorLite<double>& model) {
        auto& amp = static_cast<AmpegSVT&>(model);
        amp.ultraLowFilter.a1 = -3.0;
        amp.ultraLowFilter.a2 = 0.0;
    };
    return m;
}

PyrixTest::AmpModelUnderTest firstChannel()
{
    return bassAmp(0.0f);
}

PyrixTest::AmpModelUnderTest secondChannel()
{
    return bassAmp(1.0f);
}
} // namespace

PYRIX_AMP_MODEL_PROPERTY_TESTS(AmpegSVTChannel1Properties, firstChannel)
PYRIX_AMP_MODEL_PROPERTY_TESTS(AmpegSVTChannel2Properties, secondChannel)
