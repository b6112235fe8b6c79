#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace PyrixTest
{
// Seed files of the fuzz targets (tests/fuzz/corpus/<target>/<name>) are made
// by the tests that know the formats: the test builds the bytes and checks
// that the committed file holds exactly them, so a seed always stays a valid
// input of its reader. With PYRIX_WRITE_FUZZ_CORPUS=1 in the environment the
// file is written instead (once, after a format change), to be committed.
// Answers the file's path.
std::string checkFuzzCorpusFile(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes);
std::string checkFuzzCorpusFile(const std::string& target, const std::string& name, const std::string& text);
}
