#pragma once

#include "app/EditorConnection.h"

class SignalChain;

// The editor's connection to the product's signal chain: the meters, the
// held input peak and the tuner of the chain, and the range of its pre-amp
// left delay's time (the one the delay pedal shows). Owned by the
// processor, next to the chain it reads; the threads are those of
// EditorConnection.
class ChainEditorConnection : public EditorConnection
{
public:
    explicit ChainEditorConnection(SignalChain& chain);

    float getInputLevel(int channel) const override;
    float getOutputLevel(int channel) const override;
    float getHeldInputPeak() const override;
    void resetHeldInputPeak() override;

    Pyrix::ParameterRange getDelayTimeRange() const override;

    void getTunerReading(Pyrix::TunerReading& reading) override;
    double getTunerSmoothedPosition() override;
    double getTunerCalibrationFrequency() const override;
    bool isTunerRunning() const override;
    void setTunerRunning(bool running) override;
    void setTunerMuted(bool muted) override;

private:
    SignalChain& chain;
};
