#pragma once

/**
    The cabinet simulator: two cabinets, each a built-in cabinet heard
    through a movable microphone or an impulse-response file of the user.
    Its built-in data (the microphone-position grid, the built-in cabinets
    and their matching filters) is held by the process-wide CabinetHandler.
*/
class CabSimulator
{
public:
    class BuiltInIR;
    class CabinetHandler;
};
