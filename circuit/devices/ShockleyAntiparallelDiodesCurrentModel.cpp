/*
 * Defines the shared diode pair, constant-initialised so that other static initialisers can use
 * it.
 */
#include "circuit/devices/ShockleyAntiparallelDiodesCurrentModel.h"

namespace PyrixLib
{

constinit const ShockleyAntiparallelDiodesCurrentModel kShockleyAntiparallelDiodes{
    {2.228224e-8, 17.691988579516337, 1.92e-7}};

} // namespace PyrixLib
