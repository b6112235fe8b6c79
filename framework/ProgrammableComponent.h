#pragma once

#include "core/PointersArray.h"
#include "core/Result.h"
#include "core/String.h"
#include "core/Variant.h"
#include "framework/ParameterRange.h"
#include "framework/Program.h"

#include <cstdint>

namespace Pyrix
{
// The parameter side of a processor: a live program whose values the
// processor runs with, and a reference program that fixes names, ranges,
// defaults and flags. Every change passes through a fixed sequence of checks
// and hooks that concrete processors override:
//   setParameter: index known? -> limitParameterValue -> locked? ->
//                 acceptParameterValue -> parameterChanging -> store ->
//                 parameterChanged -> listeners
//   setMetadata:  locked? -> validateMetadata -> store -> metadataChanged ->
//                 listeners
// A component is changed by one thread at a time; it takes no lock.
class ProgrammableComponent
{
public:
    using Parameter = ParametricComponent::Parameter;
    using Metadata = ParametricComponent::Metadata;
    using MetadataTable = ParametricComponent::MetadataTable;

    // Told about every accepted change, in list order.
    class ParameterChangeListener
    {
    public:
        virtual ~ParameterChangeListener() = default;
        virtual void parameterChanged(ProgrammableComponent* component, int index, float value) = 0;
        virtual void metadataChanged(ProgrammableComponent* component, const String& key, const Variant& value) = 0;
    };

    // Both programs are Program("Default", numParameters, name).
    ProgrammableComponent(const String& name, int numParameters);
    virtual ~ProgrammableComponent() = default;

    ProgrammableComponent(const ProgrammableComponent&) = delete;
    ProgrammableComponent& operator=(const ProgrammableComponent&) = delete;

    // False, with no hook called, for an index outside the parameters, a
    // locked parameter or a value refused by acceptParameterValue. What is
    // checked, stored and announced is the value limitParameterValue makes
    // of the one given.
    virtual bool setParameter(int index, float value);
    // Sends the current live value through the same chain; with force the
    // lock and acceptance are not consulted; listeners only with notify.
    // False for an index outside the parameters.
    virtual bool reapplyParameter(int index, bool force, bool notify);
    // setParameter with the reference range's clamped normalised value.
    virtual bool setPlainParameter(int index, float plain);
    // Sets both defaults and the reference value (not the live value), then
    // defaultChanged; false when the value is refused.
    virtual bool setDefault(int index, float value);
    virtual void addParameterFlags(int index, std::uint64_t bits);
    // A failed Result "Metadata locked" for a locked entry; otherwise the
    // validation result, the value stored and announced only when it is ok.
    // A key the component has not defined changes nothing and calls no hook
    // besides the validation.
    virtual Result setMetadata(const String& key, const Variant& value);
    // setMetadata(key, value) into out, which is returned.
    Result& setMetadata(Result& out, const String& key, const Variant& value)
    {
        out = setMetadata(key, value);
        return out;
    }
    virtual void addMetadataFlags(const String& key, std::uint64_t bits);

    virtual const Parameter& getParameter(int index) const;
    virtual float getDefaultValue(int index) const;
    // The live value; 0 for an index outside the parameters.
    virtual float getValue(int index) const;
    virtual float getPlainValue(int index) const;
    virtual const std::uint64_t& getParameterFlags(int index) const;
    virtual const ParameterRange& getParameterRange(int index) const;
    virtual const MetadataTable& getMetadataEntries() const;
    virtual const Variant& getMetadata(const String& key) const;
    virtual const std::uint64_t& getMetadataFlags(const String& key) const;

    // The live values become the defaults of both programs and the reference
    // values; then referenceCommitted.
    virtual void commitAsReference();
    // parameterChanged for every parameter (index order), then
    // metadataChanged for every live entry (table order).
    virtual void applyAllParameters();
    virtual void loadReference();
    // Takes the parameters and metadata keys of program that the live program
    // has. Through the setters: each with lock, acceptance, hooks and
    // listeners (a refusal only skips that one). Otherwise: stored directly,
    // then applyAllParameters announces everything once.
    virtual void loadProgram(const Program& program, bool throughSetters);
    virtual void setParameterRange(int index, const ParameterRange& range);
    virtual void defineParameter(int index, const String& name, float defaultValue, const ParameterRange& range);
    virtual void defineMetadata(const String& key, const Variant& defaultValue);

    // Customisation points.
    // The value setParameter goes on with (default: the value given), e.g. a
    // processor's own bounds, so that no store ever holds a value outside
    // them.
    virtual float limitParameterValue(int index, float value);
    virtual bool acceptParameterValue(int index, float value);
    virtual Result validateMetadata(const String& key, const Variant& value);
    virtual void parameterChanging(int index, float value);
    virtual void parameterChanged(int index, float value);
    virtual void defaultChanged(int index, float value);
    virtual void rangeChanged(int index, const ParameterRange& range);
    virtual void referenceCommitted();
    virtual void metadataChanged(const String& key, const Variant& value);

    // Validates a metadata value without applying it: validateMetadata into
    // out, which is returned.
    Result& checkMetadata(Result& out, const String& key, const Variant& value);

    const String& getComponentName() const { return componentName; }
    int getNumParameters() const { return liveProgram.getNumParameters(); }
    bool hasParameter(int index) const { return index >= 0 && index < getNumParameters(); }
    const Program& getLiveProgram() const { return liveProgram; }
    const Program& getReferenceProgram() const { return referenceProgram; }

    // Listeners are not owned; adding one twice has no effect.
    void addListener(ParameterChangeListener* listener);
    void removeListener(ParameterChangeListener* listener);

protected:
    String componentName;
    Program liveProgram;
    Program referenceProgram;
    PointersArray<ParameterChangeListener> listeners{16};
};
}
