/*
 * Keeps each pairing in two hash maps, one per direction, so that a lookup from either side is a
 * single keyed access. Indexes and names use separate pairs of maps and never consult each other.
 * Binding and unbinding write both maps of a pair, and the lookups with a fallback first ask the
 * matching bound test.
 */
#include "framework/ParameterBinder.h"

namespace Pyrix
{
ParameterBinder::ParameterBinder() = default;

std::int32_t ParameterBinder::getTargetIndex(std::int32_t source, std::int32_t fallback) const
{
    return isSourceBound(source) ? sourceToTarget.get(source) : fallback;
}

std::int32_t ParameterBinder::getTargetIndex(std::int32_t source) const
{
    return sourceToTarget.get(source);
}

std::int32_t ParameterBinder::getSourceIndex(std::int32_t target, std::int32_t fallback) const
{
    return isTargetBound(target) ? targetToSource.get(target) : fallback;
}

std::int32_t ParameterBinder::getSourceIndex(std::int32_t target) const
{
    return targetToSource.get(target);
}

bool ParameterBinder::isSourceBound(std::int32_t source) const
{
    // Tests for the entry, not its value, so a source bound to target 0 or -1 still counts as
    // bound.
    return sourceToTarget.findEntry(source) != nullptr;
}

bool ParameterBinder::isTargetBound(std::int32_t target) const
{
    return targetToSource.findEntry(target) != nullptr;
}

const String& ParameterBinder::getTargetName(const String& source, const String& fallback) const
{
    // An unbound source answers the fallback reference itself, so the caller's string must outlive
    // the use of the result.
    return isSourceNameBound(source) ? sourceNameToTarget.get(source) : fallback;
}

const String& ParameterBinder::getTargetName(const String& source) const
{
    return sourceNameToTarget.get(source);
}

const String& ParameterBinder::getSourceName(const String& target, const String& fallback) const
{
    return isTargetNameBound(target) ? targetNameToSource.get(target) : fallback;
}

const String& ParameterBinder::getSourceName(const String& target) const
{
    return targetNameToSource.get(target);
}

bool ParameterBinder::isSourceNameBound(const String& name) const
{
    // A null name counts as unbound without reaching the map.
    return !name.isNull() && sourceNameToTarget.findEntry(name) != nullptr;
}

bool ParameterBinder::isTargetNameBound(const String& name) const
{
    return !name.isNull() && targetNameToSource.findEntry(name) != nullptr;
}

void ParameterBinder::bind(std::int32_t source, std::int32_t target)
{
    // After bind(3, 7) and bind(3, 9), source 3 answers 9, while targets 7 and 9 both answer 3.
    sourceToTarget.set(source, target);
    targetToSource.set(target, source);
}

bool ParameterBinder::unbind(std::int32_t source, std::int32_t target)
{
    sourceToTarget.remove(source);
    return targetToSource.remove(target);
}

std::int32_t ParameterBinder::getNumIndexBindings() const
{
    // Counts bound sources: two sources on one target count as 2.
    return sourceToTarget.size();
}

void ParameterBinder::bindName(const String& source, const String& target)
{
    sourceNameToTarget.set(source, target);
    targetNameToSource.set(target, source);
}

bool ParameterBinder::unbindName(const String& source, const String& target)
{
    sourceNameToTarget.remove(source);
    return targetNameToSource.remove(target);
}

std::int32_t ParameterBinder::getNumNameBindings() const
{
    return sourceNameToTarget.size();
}
}
