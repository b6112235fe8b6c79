#pragma once

#include "online/service/SharvoAccountSource.h"
#include "online/service/SharvoApiClient.h"

namespace Pyrix::online
{
// What a product supplies to the service layer: its service configuration
// and its account source. The application core implements it.
class SharvoPluginInterface
{
public:
    virtual ~SharvoPluginInterface() = default;
    // A new configuration record (its headerText empty).
    virtual SharvoApiClient createApiClient() = 0;
    // The account source; not owned, it outlives every AutoLoginManager.
    virtual SharvoAccountSource& getAccountSource() = 0;
};
}
