#pragma once

namespace Pyrix::juce_ext
{
// A host parameter that JUCE reports as changing other parameters: P is
// juce::AudioParameterFloat or juce::AudioParameterChoice.
template <typename P>
class MetaParameter : public P
{
public:
    using P::P;

    bool isMetaParameter() const override { return true; }
};
}
