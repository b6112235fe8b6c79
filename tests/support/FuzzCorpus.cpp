/*
 * Keeps fuzz seed files in step with the tests that build them. Both overloads end in the string
 * one, which either writes the seed or reads it back and compares it, depending on the
 * environment. Mismatches are reported as non-fatal gtest expectations, so the caller gets the
 * path even then.
 */
#include "support/FuzzCorpus.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace PyrixTest
{
std::string checkFuzzCorpusFile(const std::string& target, const std::string& name, const std::string& text)
{
    const std::filesystem::path folder = std::filesystem::path(PYRIX_FUZZ_CORPUS_DIR) / target;
    const std::string path = (folder / name).string();
    const char* write = std::getenv("PYRIX_WRITE_FUZZ_CORPUS");
    if (write != nullptr && std::string(write) == "1")
    {
        std::filesystem::create_directories(folder);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        EXPECT_TRUE(out.good()) << path;
        return path;
    }
    // Binary mode, as for writing, keeps the bytes untranslated; a file that can't be opened reads
    // as empty.
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path << " is missing: run the test with PYRIX_WRITE_FUZZ_CORPUS=1 and commit it";
    const std::string committed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(committed == text) << path << " differs from what the test builds";
    return path;
}

std::string checkFuzzCorpusFile(const std::string& target, const std::string& name, const std::vector<uint8_t>& bytes)
{
    // The string is built from a range, so zero bytes are kept.
    return checkFuzzCorpusFile(target, name, std::string(bytes.begin(), bytes.end()));
}
}
