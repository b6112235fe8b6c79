/*
 * Runs a mono signal through a first filter cascade, a circuit, a second filter cascade and a
 * fixed gain, with out as the working buffer. Filters are made either flat by makeFlatFilters or
 * to a given setting by setModelEqFilter. Rate changes and resets go to the circuit first and then
 * to both arrays, while parameter changes go to the circuit alone. The object owns the circuit and
 * both arrays from construction on, and renderMono looks at the filters afresh in each block to
 * decide which cascades to run.
 */
#include "simulators/amp/AmpSimulatorAmplifierModel.h"

#include <cmath>
#include <stdexcept>
#include <utility>

#include "core/String.h"

namespace
{
// The base class is initialised before the members, so this reads the circuit while the
// constructor's argument still owns it, and a null pointer throws before it is dereferenced.
int parameterCountOf(const AudioProcessorLite<double>* circuit)
{
    if (circuit == nullptr)
        throw std::invalid_argument("AmplifierModel needs a circuit");
    return circuit->parameterCount;
}

void redesign(AmpSimulator::AmplifierModel::Filters& filters, float rate)
{
    for (int i = 0; i < filters.size(); ++i)
    {
        filters[i].sampleRate = rate;
        filters[i].computeCoefficients();
    }
}

bool allUnity(const AmpSimulator::AmplifierModel::Filters& filters)
{
    for (int i = 0; i < filters.size(); ++i)
        if (!AmpSimulator::AmplifierModel::isUnity(filters[i]))
            return false;
    return true;
}

void clearHistories(AmpSimulator::AmplifierModel::Filters& filters)
{
    for (int i = 0; i < filters.size(); ++i)
        filters[i].resetHistory();
}
} // namespace

AmpSimulator::AmplifierModel::AmplifierModel(std::unique_ptr<AudioProcessorLite<double>>&& circuitToOwn,
                                             std::unique_ptr<Filters>&& pre, std::unique_ptr<Filters>&& post,
                                             double gain, float sampleRate)
    : Pyrix::ProgrammableSpecializedAudioProcessor<double>(Pyrix::String(""), parameterCountOf(circuitToOwn.get()), 1,
                                                           1, sampleRate),
      circuit(std::move(circuitToOwn)), preFilters(std::move(pre)), postFilters(std::move(post)), outputGain(gain)
{
    // Null is tested before size() is called. By now the members own the parts, so the throw
    // destroys them and the caller gets nothing back.
    if (!preFilters || !postFilters || preFilters->size() < 1 || postFilters->size() < 1)
        throw std::invalid_argument("AmplifierModel needs at least one filter before and after the circuit");
}

bool AmpSimulator::AmplifierModel::isUnity(const Filter& filter)
{
    return (filter.type == Filter::peak || filter.type == Filter::peakConstantQ) && filter.gain == 1.0f &&
           filter.outputGain == 1.0f && filter.mix == 1.0f;
}

AmpSimulator::AmplifierModel::~AmplifierModel()
{
    // The circuit first, then the pre and the post array.
    circuit.reset();
    preFilters.reset();
    postFilters.reset();
}

AmpSimulator::AmplifierModel::Filter AmpSimulator::AmplifierModel::setModelEqFilter(int type, float frequency, float q,
                                                                                    float gainDb, float outputGainDb,
                                                                                    float sampleRate)
{
    Filter filter;
    filter.sampleRate = sampleRate;
    filter.frequency = frequency;
    filter.q = q;
    filter.type = type;
    // 6 dB gives 10 to the power 0.3, about 1.995. 0 dB gives exactly 1, which the exact
    // comparisons in isUnity depend on.
    filter.gain = std::pow(10.0f, gainDb * 0.05f);
    filter.outputGain = std::pow(10.0f, outputGainDb * 0.05f);
    filter.mix = 1.0f;
    filter.closedFormNumerator = false;
    filter.resetHistory();
    filter.computeCoefficients();
    return filter;
}

std::unique_ptr<AmpSimulator::AmplifierModel::Filters> AmpSimulator::AmplifierModel::makeFlatFilters(int count,
                                                                                                     float sampleRate)
{
    return std::make_unique<Filters>(count, Filter::peak, 1000.0f, 0.70710677f, 1.0f, sampleRate);
}

void AmpSimulator::AmplifierModel::prepareSampleRate(float rate)
{
    circuit->sampleRate = rate;
    circuit->prepare(rate);
    redesign(*preFilters, rate);
    redesign(*postFilters, rate);
}

void AmpSimulator::AmplifierModel::resetState()
{
    circuit->reset();
    clearHistories(*preFilters);
    clearHistories(*postFilters);
}

void AmpSimulator::AmplifierModel::parameterChanged(int index, float value)
{
    circuit->setRecordedParameter(index, value);
}

void AmpSimulator::AmplifierModel::renderMono(const double* in, double* out, std::int32_t n)
{
    if (n < 1)
        return;
    const double* circuitInput = in;
    // The cascade writes to out, so the circuit then works in place; with only unity filters it
    // reads in directly.
    if (!allUnity(*preFilters))
    {
        Filter::processCascade(*preFilters, in, out, n);
        circuitInput = out;
    }
    circuit->processMono(circuitInput, out, n);
    if (!allUnity(*postFilters))
        Filter::processCascade(*postFilters, out, out, n);
    const double gain = outputGain;
    if (gain != 1.0)
        for (std::int32_t i = 0; i < n; ++i)
            out[i] *= gain;
}
