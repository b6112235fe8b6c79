#pragma once

// A small application on the framework's base that logs every hook it
// receives, with three float parameters, a bank "Factory" of three programs
// and an optional MIDI-learn handler. Header only, shared by the tests of the
// application base.

#include "core/String.h"
#include "core/Variant.h"
#include "framework/ApplicationDescriptor.h"
#include "framework/MidiLearnHandler.h"
#include "framework/Program.h"
#include "framework/ProgramBank.h"
#include "framework/juce_ext/AudioApplication.h"
#include "support/MessageLoop.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace PyrixTest
{
inline const Pyrix::ApplicationDescriptor& applicationDescriptor()
{
    static const Pyrix::ApplicationDescriptor descriptor = [] {
        Pyrix::ApplicationDescriptor d(1);
        d.setName(Pyrix::String("Corvane"));
        d.setVendor(Pyrix::String("Vardeck"));
        d.setVersion(Pyrix::String("2.0.3"));
        d.setParameterCount(3);
        return d;
    }();
    return descriptor;
}

inline const Pyrix::String& bindingsKey()
{
    static const Pyrix::String key("MIDI Bindings");
    return key;
}

// "Gain", "Bass", "Level" over 0..1; metadata "Cabinet", "Tempo" and the
// preset bindings key (null).
inline Pyrix::Program applicationPrototype()
{
    using namespace Pyrix;
    Program p(String("Default"), 3, String("Corvane"));
    const ParameterRange unit(0.0f, 1.0f, ParameterRange::Linear, true, true);
    p.defineParameter(0, String("Gain"), 0.5f, unit);
    p.defineParameter(1, String("Bass"), 0.5f, unit);
    p.defineParameter(2, String("Level"), 0.5f, unit);
    p.defineMetadata(String("Cabinet"), Variant("4x12"));
    p.defineMetadata(String("Tempo"), Variant(120.0));
    p.defineMetadata(bindingsKey(), Variant());
    return p;
}

// A stored program whose defaults are the given values.
inline Pyrix::Program applicationProgram(const char* name, float gain, float bass, float level)
{
    Pyrix::Program p = Pyrix::Program::duplicate(Pyrix::String(name), applicationPrototype());
    p.setValue(0, gain);
    p.setValue(1, bass);
    p.setValue(2, level);
    p.commitAsDefaults();
    p.setModified(false);
    return p;
}

// A bank of the given programs (the bank's initial "Default" copy removed).
inline Pyrix::ProgramBank applicationBank(const char* name, const std::vector<Pyrix::Program>& programs)
{
    Pyrix::ProgramBank bank(Pyrix::String(name), applicationPrototype(), &applicationDescriptor());
    // The bank's own first program must not be replaced by a program named
    // "Default" of the list.
    bank.getProgram(0)->setName(Pyrix::String("\x01initial"));
    for (const auto& program : programs)
        bank.putProgram(program, false);
    bank.removeProgram(0);
    bank.setCurrentProgramIndex(0);
    return bank;
}

inline std::string text(const Pyrix::String& s)
{
    return s.isNull() ? std::string("<null>") : s.toStdString();
}

class TestApplication : public Pyrix::juce_ext::AudioApplication
{
public:
    // Bank "Factory" [Clean, Crunch, Lead] is current with Clean; host
    // parameters built; nothing applied and nothing logged yet.
    TestApplication() : AudioApplication(&applicationDescriptor())
    {
        getProgramBankAggregator().putBank(applicationBank("Factory", {applicationProgram("Clean", 0.1f, 0.2f, 0.3f),
                                                                       applicationProgram("Crunch", 0.4f, 0.5f, 0.6f),
                                                                       applicationProgram("Lead", 0.7f, 0.8f, 0.9f)}),
                                           true);
        buildHostParameters(applicationPrototype());
        startMessageThreadWork();
    }

    const Pyrix::ApplicationDescriptor& getDescriptor() const override { return applicationDescriptor(); }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    // Installs a handler with an empty global bindings file in folder.
    Pyrix::MidiLearnHandler* installHandler(const std::string& globalFile)
    {
        auto* handler = new Pyrix::MidiLearnHandler(applicationPrototype(), Pyrix::String(globalFile), bindingsKey());
        setMidiLearnHandler(handler);
        return handler;
    }

    Pyrix::Program& current() { return *getCurrentProgramPointer(); }
    // An editor's knob turn: the value inside a gesture.
    void gesture(int index, float value)
    {
        auto* parameter = getHostParameter(index);
        parameter->beginChangeGesture();
        parameter->setValueNotifyingHost(value);
        parameter->endChangeGesture();
    }
    float hostValue(int index) const { return getHostParameter(index)->getValue(); }

    // Values stored from other threads reach the program when the message
    // thread runs; tests call this to run it.
    static void runMessageLoop(int milliseconds = 30) { PyrixTest::runMessageLoop(milliseconds); }

    void clearLog() { log.clear(); }

    using AudioApplication::onMessageThread;
    using AudioApplication::postTapAt;
    using AudioApplication::storeParameterValue;

    std::vector<std::string> log;
    std::set<std::string> refusedKeys;
    // When set, host parameter changes go through the base listener (store,
    // then applyParameterChange); otherwise they are only logged and stored,
    // as a product that routes its parameters itself does.
    bool baseListener = false;
    std::vector<bool> undoEmptyAtMetadata;
    // Runs inside applyProgramMetadata, after the entry is logged.
    std::function<void(const std::string&)> metadataProbe;
    bool refuseProgram = false;

protected:
    void parameterValueChanged(int index, float value) override
    {
        log.push_back("host " + std::to_string(index));
        if (baseListener)
            AudioApplication::parameterValueChanged(index, value);
        else
            storeParameterValue(index, value);
    }

    void parameterGestureChanged(int index, bool starting) override
    {
        log.push_back(std::string(starting ? "begin " : "end ") + std::to_string(index));
        AudioApplication::parameterGestureChanged(index, starting);
    }

    void applyParameterChange(int index, float) override { log.push_back("apply " + std::to_string(index)); }

    Pyrix::Result validateProgramMetadata(const Pyrix::String& key, const Pyrix::Variant&) override
    {
        log.push_back("validate " + text(key));
        if (refusedKeys.count(text(key)) != 0)
            return Pyrix::Result(false, "refused");
        return Pyrix::Result(true, "OK");
    }

    void applyProgramMetadata(const Pyrix::String& key, const Pyrix::Variant&) override
    {
        log.push_back("metadata " + text(key));
        undoEmptyAtMetadata.push_back(!getUndoRedoHandler().canUndo());
        if (metadataProbe)
            metadataProbe(text(key));
    }

    Pyrix::Result validateProgram(const Pyrix::Program& program) override
    {
        log.push_back("validate program " + text(program.getName()));
        return refuseProgram ? Pyrix::Result(false, "refused") : Pyrix::Result(true, "OK");
    }

    Pyrix::Result validateBank(const Pyrix::ProgramBank& bank) override
    {
        log.push_back("validate bank " + text(bank.getName()));
        return Pyrix::Result(true, "OK");
    }

    Pyrix::Result validateSessionMetadata(const Pyrix::String& key, const Pyrix::Variant&) override
    {
        log.push_back("validate session " + text(key));
        if (refusedKeys.count(text(key)) != 0)
            return Pyrix::Result(false, "refused");
        return Pyrix::Result(true, "OK");
    }

    void applySessionMetadata(const Pyrix::String& key, const Pyrix::Variant&) override
    {
        log.push_back("session " + text(key));
    }

    void programOrBankSelected() override { log.push_back("selected"); }
    void resetAllProcessors() override { log.push_back("reset"); }
    void prepareSampleRate(float rate) override { log.push_back("rate " + std::to_string(static_cast<int>(rate))); }
    void prepareBlockSize(int size) override { log.push_back("block size " + std::to_string(size)); }
    void releaseProcessors() override { log.push_back("release"); }

    void processAudioBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        denormalsDisabledInBlock = juce::FloatVectorOperations::areDenormalsDisabled();
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            blockStartedCleared.push_back(buffer.getMagnitude(channel, 0, buffer.getNumSamples()) == 0.0f);
        for (const auto metadata : midi)
        {
            const auto message = metadata.getMessage();
            if (getMidiLearnHandler() != nullptr && getMidiLearnHandler()->isLearning())
                feedMidiLearn(message, true);
            else
                handleMidiMessage(message);
        }
    }

public:
    // Per channel of the last blocks: silent when the product's routine began.
    std::vector<bool> blockStartedCleared;
    bool denormalsDisabledInBlock = false;
};
}
