#pragma once

#include <string>

namespace PyrixTest
{
// The temporary folder that HOME and the XDG folders point at for this test
// process. Created before main() runs; removed when the process ends.
const std::string& temporaryHome();

// A fresh, empty folder below temporaryHome() for one test.
std::string makeTemporaryFolder(const std::string& name);
}
