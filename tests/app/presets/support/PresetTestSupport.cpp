/*
 * Builds the data that the preset tests share and wraps the file and JSON access they need. The
 * parameter names come first: the prototype program takes its 92 parameters from that list by
 * index, so the order of the list is the parameter numbering. The names, the descriptor and the
 * prototype are each created on first use and then handed out by const reference, so tests copy
 * the prototype before changing it. The remaining functions read and write raw bytes and look into
 * parsed documents.
 */
#include "PresetTestSupport.h"

#include "core/JSON.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

namespace PresetTest
{
const std::vector<std::string>& parameterNames()
{
    // The count has to come to 92: 24 names here, 5 * 7 = 35 for Amp1 to Amp5, 13 from Amp6 to the
    // output level, 19 for the two cabinets and 1 for the balance. Moving an entry renumbers those
    // after it.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list = {
            "Input Level",     "Tuner Status",     "Noise Gate Status", "Noise Gate Threshold",
            "Stomps Status",   "Delay Status",     "Delay Delay Time",  "Delay Delay Tempo",
            "Delay BPM Sync",  "Delay Feedback",   "Delay Mix",         "Delay Position",
            "Reverb Status",   "Reverb Wet Level", "Reverb Pre Delay",  "Reverb Time",
            "Reverb Position", "OD Status",        "OD Model",          "Amp Status",
            "Amp Model",       "OD1 Drive",        "OD1 Tone",          "OD1 Level"};
        for (int a = 1; a <= 5; ++a)
            for (const char* knob : {"Mode", "Gain", "Bass", "Mids", "Treble", "Presence", "Volume"})
                list.push_back("Amp" + std::to_string(a) + " " + knob);
        for (const char* name :
             {"Amp6 Mode", "Amp6 Gain", "Amp6 UltraLow", "Amp6 UltraHigh", "Amp6 Bass", "Amp6 Mids", "Amp6 Midrange",
              "Amp6 Treble", "Amp6 Volume", "Cab Status", "Cab Model", "Routing", "Output Level"})
            list.push_back(name);
        for (const char* prefix : {"Cab", "Cab2"})
        {
            // "Cab Model" is already in the list above at index 69, whereas "Cab2 Model" belongs
            // directly before the second cabinet's knobs, at index 81.
            if (std::string(prefix) == "Cab2")
                list.push_back("Cab2 Model");
            for (const char* knob : {"Mic X", "Mic Y", "Mic Z", "Mic W", "HPF", "LPF", "Resonance", "Phase", "Level"})
                list.push_back(std::string(prefix) + " " + knob);
        }
        list.push_back("Balance");
        return list;
    }();
    return names;
}

const Pyrix::AudioApplicationDescriptor& descriptor()
{
    // Allocated once and never deleted, so references and pointers to it stay valid even while
    // other static objects are destroyed at exit.
    static const Pyrix::AudioApplicationDescriptor* const instance = [] {
        auto* d = new Pyrix::AudioApplicationDescriptor(0);
        d->setName("VDK Sonavel - Corvane");
        d->setVendor("Vardeck");
        d->setVersion("2.0.3");
        // Has to agree with the length of parameterNames and with the size of the prototype.
        d->setParameterCount(92);
        return d;
    }();
    return *instance;
}

const Pyrix::Program& prototype()
{
    // Built once. It is used for new banks and as the source of program copies, so its defaults
    // are the starting values in those tests.
    static const Pyrix::Program program = [] {
        Pyrix::Program p("Default", 92, Pyrix::String());
        const Pyrix::ParameterRange unit(0.0f, 1.0f, Pyrix::ParameterRange::Linear, true, true);
        const auto& names = parameterNames();
        // The product's defaults where they are not 0.5.
        const std::map<std::string, float> defaults = {{"Noise Gate Status", 1.0f},
                                                       {"Noise Gate Threshold", 0.0f},
                                                       {"Cab Model", 0.0f},
                                                       {"Cab2 Model", 0.0f},
                                                       {"Cab Mic X", 0.3f},
                                                       {"Cab2 Mic X", 0.3f},
                                                       {"Cab LPF", 1.0f},
                                                       {"Cab2 LPF", 1.0f},
                                                       {"Cab Mic Z", 0.0f},
                                                       {"Cab2 Mic Z", 0.0f},
                                                       {"Cab Mic W", 0.0f},
                                                       {"Cab2 Mic W", 0.0f},
                                                       {"Cab HPF", 0.0f},
                                                       {"Cab2 HPF", 0.0f},
                                                       {"Cab Resonance", 0.0f},
                                                       {"Cab2 Resonance", 0.0f},
                                                       {"Cab Phase", 0.0f},
                                                       {"Cab2 Phase", 0.0f},
                                                       {"Balance", 0.0f}};
        // Names are taken by index without a bounds check, so the list must not be shorter than
        // this count.
        for (int i = 0; i < 92; ++i)
        {
            const std::string& name = names[static_cast<size_t>(i)];
            const auto found = defaults.find(name);
            // A parameter without an entry in the map starts at 0.5. Among the cabinet knobs these
            // are "Mic Y" and "Level", which the upgrade test expects at 0.5 after a reset.
            p.defineParameter(i, Pyrix::String(name), found == defaults.end() ? 0.5f : found->second, unit);
        }
        // Keys are defined with their default and thereby their type. "Routing" exists as a text
        // here and also as a parameter, and the two are looked up separately.
        p.defineMetadata("InternalCabinet", Pyrix::Variant(Pyrix::String("Cab 1")));
        p.defineMetadata("IRPath", Pyrix::Variant(Pyrix::String("")));
        p.defineMetadata("AmpCabinetLocked", Pyrix::Variant(true));
        p.defineMetadata("InternalCabinet2", Pyrix::Variant(Pyrix::String("Cab 1")));
        p.defineMetadata("IRPath2", Pyrix::Variant(Pyrix::String("")));
        p.defineMetadata("CabsLinkDistance", Pyrix::Variant(false));
        p.defineMetadata("CabsLinkHPF", Pyrix::Variant(false));
        p.defineMetadata("CabsLinkLPF", Pyrix::Variant(false));
        p.defineMetadata("Routing", Pyrix::Variant(Pyrix::String("Mono")));
        p.defineMetadata("Preset BPM", Pyrix::Variant(120.0));
        p.defineMetadata("MIDI Bindings", Pyrix::Variant());
        return p;
    }();
    return program;
}

Pyrix::File freshFolder(const std::string& name)
{
    return Pyrix::File(Pyrix::String(PyrixTest::makeTemporaryFolder(name)));
}

std::string readFile(const Pyrix::File& file)
{
    // Binary mode keeps line ends and zero bytes as they are on disk. If the file can't be opened,
    // nothing is copied and the result is "", the same as for an empty file.
    std::ifstream in(file.getPath().toStdString(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeFile(const Pyrix::File& file, const std::string& bytes)
{
    // Replaces any earlier contents. The parent folder must exist, as a file stream doesn't create
    // one. The stream closes on return, so the bytes can be read straight afterwards.
    std::ofstream out(file.getPath().toStdString(), std::ios::binary | std::ios::trunc);
    out << bytes;
}

Pyrix::Variant parse(const char* text)
{
    Pyrix::Variant document;
    const Pyrix::Result result = Pyrix::JSON::parseJsonText(Pyrix::String(text), document);
    // Marks the test as failed but goes on, so the caller still receives a document.
    EXPECT_TRUE(result.ok) << result.message.toStdString();
    return document;
}

const Pyrix::Variant& member(const Pyrix::Variant& object, const char* name)
{
    // Static, so that the reference returned for a missing member stays valid after the call.
    static const Pyrix::Variant null;
    if (!object.isObject())
        return null;
    const auto& members = object.getObject();
    // A linear search in stored order: if a name occurs twice, the first one is returned. The
    // result refers into the object, which the caller has to keep alive while using it.
    for (int i = 0; i < members.size(); ++i)
        if (members.get(i).name == Pyrix::String(name))
            return members.get(i).value;
    return null;
}
}
