#pragma once

#include <cstdint>
#include <string>

// The port list of the product's LV2 plug-in, shared by the plug-in and the
// writer of its description: two audio inputs and outputs (the second of
// each may stay unconnected: a mono input or output), an optional atom
// input for MIDI and the host's time position, the latency, the
// freewheeling flag and then one control input per host parameter, in the
// host parameters' order. Control ports are what every LV2 host can show,
// set, automate and save.
class Lv2Ports
{
public:
    enum Index : std::uint32_t
    {
        inputLeft = 0,
        inputRight = 1,
        outputLeft = 2,
        outputRight = 3,
        events = 4,
        latency = 5,
        freewheel = 6,
        firstParameter = 7
    };

    static std::uint32_t count();
    static std::uint32_t parameterPort(int parameterIndex)
    {
        return firstParameter + static_cast<std::uint32_t>(parameterIndex);
    }

    // The control port's symbol: the parameter identifier as a Turtle name
    // ("Input Level" -> "Input_Level").
    static std::string parameterSymbol(int parameterIndex);
    // The name hosts show: the parameter's legacy name, or its own name where
    // the legacy name is none or only says "Unused".
    static std::string parameterName(int parameterIndex);
};
