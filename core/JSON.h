#pragma once

#include <cstdint>

#include "core/Result.h"
#include "core/String.h"
#include "core/Variant.h"

namespace Pyrix
{
// The JSON dialect of every document the system keeps: the writer puts a
// whole document on one line with fixed spacing and escapes only '\\' and
// '"'; the reader accepts what the writer produces and a little more (blanks
// between all tokens, a comma before a closing bracket or brace, any text
// between a member name and its colon), but only those two escapes. Numbers
// are 32-bit integers or doubles, told apart by their text. Both functions
// keep no state and may run on any thread.
class JSON
{
public:
    // Objects that persist themselves as a document.
    class Convertible
    {
    public:
        // Fills the object variant made by the caller with this object's document.
        virtual void toJson(Variant& object) const = 0;
        // Takes this object's state from the document.
        virtual Result fromJson(const Variant& document) = 0;
        virtual ~Convertible() = default;
    };

    // Arrays and objects nested deeper than this are refused, so hostile text
    // cannot exhaust the stack; the system's own documents use a handful.
    static constexpr int maximumDepth = 512;

    // Reads a document whose root is an array or an object (empty or
    // all-blank text reads as null). On failure the result carries one of the
    // reader's messages and out holds what was read before the fault.
    static Result parseJsonText(const String& text, Variant& out);

    // The document as one line. A double that is not finite (NaN, infinity)
    // is written as 0, so that the text always reads back.
    static String toJsonText(const Variant& value);

    // '\\' doubled, then '"' preceded by '\\'.
    static String escapeText(const String& text);
    // "\\\\" to '\\' and "\\\"" to '"', left to right.
    static String unescapeText(const String& text);

private:
    static Result parseValue(const char*& p, Variant& out, int depth);
    static Result parseObject(const char*& p, Variant& out, int depth);
    static Result parseArray(const char*& p, Variant& out, int depth);
    static Result parseString(const char*& p, Variant& out);
    static Result parseNumber(const char*& p, Variant& out);
};
}
