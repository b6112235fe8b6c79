#include "core/JSON.h"

#include <cmath>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/NamedVariant.h"
#include "core/NumberText.h"
#include "core/StringBuilder.h"
#include "core/Utf8.h"

namespace Pyrix
{
namespace
{
bool isBlank(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

void skipBlanks(const char*& p)
{
    while (isBlank(*p))
        ++p;
}

// Steps over one whole UTF-8 sequence, never past the end of the text.
void stepCharacter(const char*& p)
{
    int trailing = utf8TrailingBytes[static_cast<uint8_t>(*p)];
    ++p;
    while (trailing-- > 0 && *p != '\0')
        ++p;
}

Result success()
{
    return Result(true, "OK", 0);
}

Result failure(const char* message)
{
    return Result(false, message, 0);
}

bool matchesWord(const char* p, const char* word)
{
    for (; *word != '\0'; ++p, ++word)
    {
        if (*p != *word)
            return false;
    }
    return true;
}

// The member names of one object being read, as views into the text, and
// where each one sits: a repeated name is found in constant time, so an
// object of n members is read in time linear in n. Small objects (the most
// common kind) are searched directly and never allocate a table.
class MemberNames
{
public:
    // The index of an earlier member of that name, or -1 after noting the
    // name as the member at index.
    int32_t findOrAdd(std::string_view name, int32_t index)
    {
        if (table.empty())
        {
            for (int32_t i = 0; i < count; ++i)
                if (first[i] == name)
                    return positions[i];
            if (count < directLimit)
            {
                first[count] = name;
                positions[count] = index;
                ++count;
                return -1;
            }
            table.reserve(2 * directLimit);
            for (int32_t i = 0; i < count; ++i)
                table.emplace(first[i], positions[i]);
        }
        const auto [entry, added] = table.emplace(name, index);
        return added ? -1 : entry->second;
    }

private:
    static constexpr int32_t directLimit = 16;
    std::string_view first[directLimit];
    int32_t positions[directLimit] = {};
    int32_t count = 0;
    std::unordered_map<std::string_view, int32_t> table;
};

const char* const tooDeep = "Nesting too deep: more than 512 levels of arrays and objects.";

void write(StringBuilder& out, const Variant& value)
{
    switch (value.getType())
    {
        case Variant::Type::Bool:
            out.append(value.getBool() ? "true" : "false");
            break;
        case Variant::Type::Int:
            out.append(String(static_cast<int>(value.getInt()), "%i"));
            break;
        case Variant::Type::Double:
        {
            const double d = value.getDouble();
            out.append(std::isfinite(d) ? String(d, "%f") : String("0"));
            break;
        }
        case Variant::Type::String:
        {
            const String text = value.getString();
            if (text.isNull())
                out.append("null");
            else
            {
                out.append("\"");
                const String escaped = JSON::escapeText(text);
                if (!escaped.isEmpty())
                    out.append(escaped);
                out.append("\"");
            }
            break;
        }
        case Variant::Type::Object:
        {
            const Array<NamedVariant>& members = value.getObject();
            out.append("{ ");
            for (int32_t i = 0; i < members.size(); ++i)
            {
                if (i > 0)
                    out.append(", ");
                out.append("\"");
                const String& name = members.get(i).name;
                if (!name.isNullOrEmpty())
                    out.append(name);
                out.append("\" : ");
                write(out, members.get(i).value);
            }
            out.append(" }");
            break;
        }
        case Variant::Type::Array:
        {
            const Array<Variant>& elements = value.getArray();
            out.append("[ ");
            for (int32_t i = 0; i < elements.size(); ++i)
            {
                if (i > 0)
                    out.append(", ");
                write(out, elements.get(i));
            }
            out.append(" ]");
            break;
        }
        default:
            out.append("null");
            break;
    }
}
}

Result JSON::parseJsonText(const String& text, Variant& out)
{
    const char* p = text.isNull() ? "" : text.cString();
    skipBlanks(p);
    if (*p == '\0')
    {
        out = Variant();
        return success();
    }
    if (*p == '[')
    {
        ++p;
        return parseArray(p, out, 1);
    }
    if (*p == '{')
    {
        ++p;
        return parseObject(p, out, 1);
    }
    return failure("Not a valid JSON root.");
}

Result JSON::parseValue(const char*& p, Variant& out, int depth)
{
    skipBlanks(p);
    const char c = *p;
    if (c == '"')
    {
        ++p;
        return parseString(p, out);
    }
    if (c == '+' || c == '-' || (c >= '0' && c <= '9'))
        return parseNumber(p, out);
    if (c == '[')
    {
        ++p;
        return parseArray(p, out, depth + 1);
    }
    if (c == '{')
    {
        ++p;
        return parseObject(p, out, depth + 1);
    }
    // A literal moves the position only when the whole word is there, so a
    // cut-off word makes the enclosing array or object fail on it.
    if (c == 't')
    {
        out = true;
        if (matchesWord(p, "true"))
            p += 4;
        return success();
    }
    if (c == 'f')
    {
        out = false;
        if (matchesWord(p, "false"))
            p += 5;
        return success();
    }
    if (c == 'n')
    {
        out = Variant();
        if (matchesWord(p, "null"))
            p += 4;
        return success();
    }
    out = Variant();
    return failure("Unexpected value.");
}

Result JSON::parseArray(const char*& p, Variant& out, int depth)
{
    if (depth > maximumDepth)
    {
        out = Variant();
        return failure(tooDeep);
    }
    // No storage reserved up front (an array value of the type reserves room
    // for 16): a document of many small or empty arrays costs no more than
    // its elements.
    out = Variant(Array<Variant>());
    Array<Variant>& elements = out.getArray();
    for (;;)
    {
        skipBlanks(p);
        if (*p == ']')
        {
            ++p;
            return success();
        }
        if (*p == '\0')
        {
            out = Variant();
            return failure("Unexpected end-of-input in object declaration.");
        }
        // The element is read in place (no copy of its subtree); a failed
        // element is taken out again.
        elements.add(Variant());
        const Result element = parseValue(p, elements.get(elements.size() - 1), depth);
        if (!element.ok)
        {
            // Emptied first, so removing it copies nothing.
            elements.get(elements.size() - 1) = Variant();
            elements.removeLast();
            return element;
        }
        skipBlanks(p);
        const char next = *p;
        if (next != '\0')
            stepCharacter(p);
        if (next == ']')
            return success();
        if (next != ',')
        {
            out = Variant();
            return failure("Expected end of array character ']'.");
        }
    }
}

Result JSON::parseObject(const char*& p, Variant& out, int depth)
{
    if (depth > maximumDepth)
    {
        out = Variant();
        return failure(tooDeep);
    }
    out = Variant(Variant::Type::Object);
    Array<NamedVariant>& members = out.getObject();
    MemberNames names;
    for (;;)
    {
        skipBlanks(p);
        if (*p == '}')
        {
            ++p;
            return success();
        }
        if (*p == '\0')
        {
            out = Variant();
            return failure("Unexpected end-of-input in object declaration");
        }
        if (*p != '"')
        {
            out = Variant();
            return failure("Expected object member declaration.");
        }
        ++p;
        const char* nameStart = p;
        while (*p != '\0' && *p != '"')
            stepCharacter(p);
        if (*p == '\0')
        {
            out = Variant();
            return failure("Expected terminating \" char.");
        }
        const char* nameEnd = p;
        ++p;
        if (nameEnd == nameStart)
        {
            out = Variant();
            return failure("Expected object member declaration.");
        }
        const String name(nameStart, 0, nameEnd - nameStart);

        skipBlanks(p);
        while (*p != '\0' && *p != ':')
            stepCharacter(p);
        if (*p == '\0')
        {
            out = Variant();
            return failure("Expected ':' char.");
        }
        ++p;

        // A repeated name keeps its first place and takes the last value.
        const std::string_view nameText(nameStart, static_cast<size_t>(nameEnd - nameStart));
        const int32_t existing = names.findOrAdd(nameText, members.size());
        if (existing >= 0)
        {
            Variant value;
            const Result member = parseValue(p, value, depth);
            if (!member.ok)
                return member;
            members.get(existing).value = std::move(value);
        }
        else
        {
            members.add(NamedVariant(name, Variant()));
            const Result member = parseValue(p, members.get(members.size() - 1).value, depth);
            if (!member.ok)
            {
                members.get(members.size() - 1).value = Variant();
                members.removeLast();
                return member;
            }
        }

        skipBlanks(p);
        const char next = *p;
        if (next != '\0')
            stepCharacter(p);
        if (next == '}')
            return success();
        if (next != ',')
        {
            out = Variant();
            return failure("Expected object member declaration.");
        }
    }
}

Result JSON::parseString(const char*& p, Variant& out)
{
    const char* start = p;
    bool escaped = false;
    bool armed = false;
    while (*p != '\0')
    {
        const char c = *p;
        if (armed)
        {
            if (c != '\\' && c != '"')
            {
                out = Variant();
                return failure("Invalid character escaping sequence.");
            }
            armed = false;
        }
        else if (c == '\\')
        {
            escaped = true;
            armed = true;
        }
        else if (c == '"')
        {
            String text(start, 0, p - start);
            ++p;
            out = escaped ? unescapeText(text) : text;
            return success();
        }
        stepCharacter(p);
    }
    out = Variant();
    return failure("Expected end of string character '\"'.");
}

Result JSON::parseNumber(const char*& p, Variant& out)
{
    const char* start = p;
    ++p; // the first character belongs to the number whatever it is
    while (*p != '\0' && !isBlank(*p) && *p != ',' && *p != ']' && *p != '}')
        ++p;
    const std::string number(start, static_cast<size_t>(p - start));
    if (!isDoubleText(number.c_str()))
    {
        out = Variant();
        return Result(false, String("Number format not valid: ").concat(String(start, 0, p - start)), 0);
    }
    if (number.find_first_of(".eE") != std::string::npos)
        out = parseDouble(number.c_str());
    else
        out = parseInt(number.c_str());
    return success();
}

String JSON::toJsonText(const Variant& value)
{
    StringBuilder out;
    write(out, value);
    return out.toString();
}

String JSON::escapeText(const String& text)
{
    if (text.isNullOrEmpty())
        return text;
    return text.replace(String("\\"), String("\\\\")).replace(String("\""), String("\\\""));
}

String JSON::unescapeText(const String& text)
{
    if (text.isNullOrEmpty())
        return text;
    std::string result;
    const char* p = text.cString();
    result.reserve(static_cast<size_t>(text.sizeInBytes(false)));
    while (*p != '\0')
    {
        if (p[0] == '\\' && (p[1] == '\\' || p[1] == '"'))
        {
            result.push_back(p[1]);
            p += 2;
        }
        else
            result.push_back(*p++);
    }
    return String(result.data(), 0, static_cast<int64_t>(result.size()));
}
}
