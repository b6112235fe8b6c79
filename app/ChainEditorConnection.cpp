/*
 * Answers the editor's queries and commands by passing each one to the matching part of the signal
 * chain: meters, peak holder, pre-delay or tuner. It keeps no copy of their values, just a
 * reference, so the chain must outlive this object.
 */
#include "app/ChainEditorConnection.h"

#include "app/chain/SignalChain.h"

ChainEditorConnection::ChainEditorConnection(SignalChain& chain_) : chain(chain_)
{}

float ChainEditorConnection::getInputLevel(int channel) const
{
    return chain.getInputMeter(channel).getLevel();
}

float ChainEditorConnection::getOutputLevel(int channel) const
{
    return chain.getOutputMeter(channel).getLevel();
}

float ChainEditorConnection::getHeldInputPeak() const
{
    return chain.getInputPeakHolder().getPeak();
}

void ChainEditorConnection::resetHeldInputPeak()
{
    chain.getInputPeakHolder().setPeak(0.0f);
}

Pyrix::ParameterRange ChainEditorConnection::getDelayTimeRange() const
{
    return chain.getPreDelay(0).getParameterRange(SignalChain::Delay::delayTimeParameter);
}

void ChainEditorConnection::getTunerReading(Pyrix::TunerReading& reading)
{
    chain.getTuner().getReading(reading);
}

double ChainEditorConnection::getTunerSmoothedPosition()
{
    return chain.getTuner().getSmoothedPosition();
}

double ChainEditorConnection::getTunerCalibrationFrequency() const
{
    return chain.getTuner().getCalibrationFrequency();
}

bool ChainEditorConnection::isTunerRunning() const
{
    // The switch is a float parameter, so a stored value such as 0.7 also counts as running.
    return chain.getTuner().getValue(Pyrix::GuitarTuner::statusParameter) >= 0.5f;
}

void ChainEditorConnection::setTunerRunning(bool running)
{
    chain.getTuner().setParameter(Pyrix::GuitarTuner::statusParameter, running ? 1.0f : 0.0f);
}

void ChainEditorConnection::setTunerMuted(bool muted)
{
    const float value = muted ? 1.0f : 0.0f;
    auto& tuner = chain.getTuner();
    // An exact compare works because this method writes only 0 or 1; a value in between differs
    // from both and is replaced.
    if (tuner.getValue(Pyrix::GuitarTuner::muteParameter) != value)
        tuner.setParameter(Pyrix::GuitarTuner::muteParameter, value);
}
