#pragma once

#include "core/String.h"

namespace Pyrix
{
class Program;

// Told by the program and bank readers about names in a document that the
// program being read does not define. The readers carry on after each call;
// without a listener such names are dropped silently.
class ProgramReadListener
{
public:
    virtual ~ProgramReadListener() = default;

    // A "Parameters" element names a parameter the program does not have.
    virtual void unknownParameter(Program& program, const String& name) = 0;
    // A "Metadata" member has a key the program does not have.
    virtual void unknownMetadata(Program& program, const String& key) = 0;
};
}
