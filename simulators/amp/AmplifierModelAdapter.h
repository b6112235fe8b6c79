#pragma once

#include <memory>

#include "circuit/AudioProcessorLite.h"

namespace Pyrix
{
/**
    The family of the amp simulator's model adapters: one owning handle on a
    circuit model (an amplifier or the overdrive pedal) behind the common
    processor interface.

    The adapter's own table has the model's number of records, each
    {-1, no name, 0.5, 0.5}. A value travels one road at every level,
    setRecordedParameter: its caller (the frame, or the simulator for the
    pedal) stores it in the adapter's record and calls setParameter, which
    hands it on the same way into the model's record and the model's
    setParameter, so both tables hold the current value. The model's names
    live in the model's table only.

    Two gates decide whether a sample reaches the circuit: the adapter's own
    effective state (forcedState unless it is 10, else state; re-pointed by
    updateProcessFunctions), and the model's own state, which the model sets
    from its parameter 0 "Status".

    Every forwarding operation is a single call into the model: nothing is
    allocated after construction and nothing is synchronised here.
*/
template <class Model>
class AmplifierModelAdapter : public AudioProcessorLite<double>
{
public:
    using ModelType = Model;
    static constexpr int kNumParameters = static_cast<int>(Model::kParameterCount);

    /** Builds the model for the rate; an exception from the model's
        construction leaves nothing behind and passes to the caller. */
    explicit AmplifierModelAdapter(float sampleRate)
        : AudioProcessorLite<double>(sampleRate, kNumParameters), model(std::make_unique<Model>(sampleRate))
    {}

    ~AmplifierModelAdapter() override = default;

    /** Stores the rate in the model and prepares it. The adapter's own rate
        is stored by its caller. */
    void prepare(float rate) override
    {
        model->sampleRate = rate;
        model->prepare(rate);
    }

    /** Indices outside the model's table do nothing; otherwise the model's
        record takes the value, then the model's setParameter runs. */
    void setParameter(int index, float value) override { model->setRecordedParameter(index, value); }

    void reset() override { model->reset(); }

    /** The model's public entry: its render while the model's own status is
        on, a copy of in to out while it has bypassed itself. */
    void renderMono(const double* in, double* out, int n) override { model->processMono(in, out, n); }

    Model& getModel() noexcept { return *model; }
    const Model& getModel() const noexcept { return *model; }

private:
    const std::unique_ptr<Model> model;
};
} // namespace Pyrix
