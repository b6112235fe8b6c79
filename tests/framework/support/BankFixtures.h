#pragma once

#include "core/String.h"
#include "core/Variant.h"
#include "framework/ApplicationDescriptor.h"
#include "framework/Program.h"
#include "framework/ProgramBank.h"
#include "framework/ProgramReadListener.h"

#include <string>
#include <vector>

namespace PyrixTest
{
// A descriptor named "Corvane" by "Vardeck", version 2.0.3, 3 parameters.
inline Pyrix::ApplicationDescriptor makeDescriptor()
{
    Pyrix::ApplicationDescriptor descriptor(1);
    descriptor.setName(Pyrix::String("Corvane"));
    descriptor.setVendor(Pyrix::String("Vardeck"));
    descriptor.setVersion(Pyrix::String("2.0.3"));
    descriptor.setParameterCount(3);
    return descriptor;
}

// A prototype with the parameters "Gain", "Bass" and "Level" and the metadata
// keys "Cabinet" and "Tempo".
inline Pyrix::Program makePrototype()
{
    using namespace Pyrix;
    Program p(String("Default"), 3, String("Corvane"));
    p.defineParameter(0, String("Gain"), 0.25f, ParameterRange(0.0f, 10.0f, ParameterRange::Linear, true, true));
    p.defineParameter(1, String("Bass"), 0.5f, ParameterRange(-12.0f, 12.0f, ParameterRange::Linear, true, true));
    p.defineParameter(2, String("Level"), 0.75f, ParameterRange(0.0f, 1.0f, ParameterRange::Linear, true, true));
    p.defineMetadata(String("Cabinet"), Variant("4x12"));
    p.defineMetadata(String("Tempo"), Variant(120.0));
    return p;
}

// A writable copy of the prototype under another name with the given gain.
inline Pyrix::Program makeProgram(const char* name, float gain)
{
    Pyrix::Program p = Pyrix::Program::duplicate(Pyrix::String(name), makePrototype());
    p.setValue(0, gain);
    p.commitAsDefaults();
    return p;
}

// Records the names the readers report.
class RecordingListener : public Pyrix::ProgramReadListener
{
public:
    void unknownParameter(Pyrix::Program&, const Pyrix::String& name) override
    {
        parameters.push_back(name.toStdString());
    }
    void unknownMetadata(Pyrix::Program&, const Pyrix::String& key) override { keys.push_back(key.toStdString()); }
    std::vector<std::string> parameters;
    std::vector<std::string> keys;
};

inline std::vector<std::string> programNames(const Pyrix::ProgramBank& bank)
{
    std::vector<std::string> names;
    for (int i = 0; i < bank.getNumPrograms(); ++i)
        names.push_back(bank.getProgram(i)->getName().toStdString());
    return names;
}
}
