#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace CabinetPackFixture
{
using Member = std::pair<std::string, std::string>; // name, bytes

/** The members of the built-in pack, in archive order, extracted. */
std::vector<Member> builtInMembers();

/** A zip archive of the members (stored, with their CRC-32). */
std::string buildZip(const std::vector<Member>& members);

/** A mono 24-bit WAV of n frames (the pack's form). */
std::string wav24(const std::vector<float>& samples);

/** The pack's responses decoded: name -> the first frames samples. */
std::vector<float> decodeResponse(const std::string& wavBytes);
} // namespace CabinetPackFixture
