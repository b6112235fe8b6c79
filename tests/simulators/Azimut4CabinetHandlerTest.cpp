/*
 * Opens a zip reader on the built-in pack and checks that a handler made from it reports success
 * and holds a grid.
 */
#include "simulators/Azimut4CabinetHandler.h"
#include "simulators/CabinetResources.h"

#include <gtest/gtest.h>

TEST (Azimut4CabinetHandler, ReadsTheBuiltInPack)
{
    Pyrix::ZipFile zip (Pyrix::CabinetResources::builtInPack, Pyrix::CabinetResources::builtInPackSize);
    Pyrix::Azimut4CabinetHandler handler (&zip);
    EXPECT_TRUE (handler.status.ok) << handler.status.message.cString();
    ASSERT_NE (handler.grid, nullptr);
}
