/*
 * Derives the port count, symbols and shown names from the one HostParameters table.
 */
#include "plugin/lv2/Lv2Ports.h"

#include "app/HostParameters.h"
#include "framework/juce_ext/HostParameterBuilder.h"

#include <cstring>

std::uint32_t Lv2Ports::count()
{
    // The index one past the last parameter is the count: 10 parameters would give 7 + 10 = 17
    // ports.
    return parameterPort(HostParameters::count);
}

std::string Lv2Ports::parameterSymbol(int parameterIndex)
{
    const char* name = HostParameters::table[static_cast<std::size_t>(parameterIndex)].name;
    return Pyrix::juce_ext::HostParameterBuilder::turtleName(juce::String::fromUTF8(name)).toStdString();
}

std::string Lv2Ports::parameterName(int parameterIndex)
{
    const HostParameters::Definition& d = HostParameters::table[static_cast<std::size_t>(parameterIndex)];
    // The null test comes first, since strcmp needs a string.
    if (d.legacyName == nullptr || std::strcmp(d.legacyName, "Unused") == 0)
        return d.name;
    return d.legacyName;
}
