#pragma once

#include "core/ReferenceCountedObject.h"
#include "core/String.h"

namespace Pyrix
{
// A named notification for an application's event hook, with an optional
// shared payload. Copies share the payload; the last event that holds it
// releases it.
class Event
{
public:
    // The shared data an event carries.
    class Payload : public ReferenceCountedObject<Payload>
    {
    public:
        ~Payload() override = default;
    };

    // name: UTF-8 text; payload may be null.
    explicit Event(const String& name, Payload* payload = nullptr);
    Event(const Event& other);
    Event& operator=(const Event& other);
    virtual ~Event();

    const String& getName() const { return name; }
    Payload* getPayload() const { return payload; }

private:
    String name;
    Payload* payload = nullptr;
};
}
