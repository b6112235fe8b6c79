#include <gtest/gtest.h>

#include <memory>

#include "amps/support/AmpModelProperties.h"
#include "amps/uberschall/Uberschall.h"

namespace
{
PyrixTest::AmpModelUnderTest uberschallChannel(const char* name, float channel, std::vector<int> controls)
{
    PyrixTest::AmpModelUnderTest m;
    m.name = name;
    m.create = [](float rate) { return std::make_unique<PyrixLib::Uberschall>(rate); };
    m.recoveries = PyrixTest::recoveriesOf<PyrixLib::Uberschall>();
    m.setup = {{1, channel}};
    m.controls = std::move(controls);
    m.parameterCount = PyrixLib::Uberschall::kParameterCount;
    return m;
}

// The clean chain's own controls, the shared presence and the bias controls.
PyrixTest::AmpModelUnderTest uberschallClean()
{
    return uberschallChannel("Uberschall clean", 0.0f, {2, 3, 4, 5, 6, 7, 12, 15, 16, 17});
}

// The lead chain clips hard: held at fixed settings its output already has
// steps up to 0.77 between samples at 48 kHz ("Lead Volume" at 1; 0.70 with
// "Lead Treble" at 1), the same as the largest steps measured while those
// controls sweep, so its step bound is that of the clipped waveform, 1.0.
PyrixTest::AmpModelUnderTest uberschallLead()
{
    auto m = uberschallChannel("Uberschall lead", 1.0f, {8, 9, 10, 11, 12, 13, 14, 15, 16, 17});
    m.sweepStepBound = 1.0;
    return m;
}
} // namespace

PYRIX_AMP_MODEL_PROPERTY_TESTS(UberschallCleanProperties, uberschallClean)
PYRIX_AMP_MODEL_PROPERTY_TESTS(UberschallLeadProperties, uberschallLead)
