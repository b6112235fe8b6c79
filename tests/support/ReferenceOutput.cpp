/*
 * Compares a test's samples with a recorded text file, or rewrites that file when the environment
 * asks for it. Both public overloads go to one template, which first dumps the samples if
 * requested, then reduces them to a length, a hash and an excerpt. In a comparison the lengths
 * must agree before anything else is judged; then either the excerpt's relative error or the hash
 * decides, never both.
 */
#include "support/ReferenceOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace PyrixTest
{
namespace
{
constexpr std::size_t excerptLength = 256;

bool writing()
{
    const char* v = std::getenv("PYRIX_WRITE_REFERENCE_OUTPUT");
    return v != nullptr && std::string(v) == "1";
}

// 0 when unset: bit for bit.
double tolerance()
{
    // Text that doesn't start with a number also gives 0, and so the exact comparison.
    const char* v = std::getenv("PYRIX_REFERENCE_TOLERANCE");
    return v != nullptr ? std::strtod(v, nullptr) : 0.0;
}

// Hashes the bytes in memory, so a sample's type and even the sign of a zero change the result:
// 0.0 and -0.0 compare equal but hash differently.
std::uint64_t fnv1a(const void* data, std::size_t size)
{
    std::uint64_t h = 14695981039346656037ull;
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i)
    {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

// With PYRIX_REFERENCE_OUTPUT_DUMP set to a folder, every checked output is
// also written there whole (<suite>/<name>.f64, native doubles), so that two
// builds' outputs can be compared beyond the excerpt:
// tests/support/reference_difference.py gives their difference in dB.
template <typename T>
void dump(const std::string& suite, const std::string& name, const std::vector<T>& samples)
{
    const char* v = std::getenv("PYRIX_REFERENCE_OUTPUT_DUMP");
    if (v == nullptr || *v == '\0')
        return;
    const std::filesystem::path folder = std::filesystem::path(v) / suite;
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / (name + ".f64"), std::ios::binary | std::ios::trunc);
    for (const T x : samples)
    {
        // Float samples are widened so that dumps of either type have the same layout.
        const double d = static_cast<double>(x);
        out.write(reinterpret_cast<const char*>(&d), sizeof d);
    }
    EXPECT_TRUE(out.good()) << (folder / name).string();
}

template <typename T>
void check(const std::string& suite, const std::string& name, const std::vector<T>& samples)
{
    // The dump comes before the comparison, so a failing output is still there to examine.
    dump(suite, name, samples);
    const std::filesystem::path folder = std::filesystem::path(PYRIX_REFERENCE_OUTPUT_DIR) / suite;
    const std::string path = (folder / (name + ".txt")).string();
    const std::uint64_t hash = fnv1a(samples.data(), samples.size() * sizeof(T));
    const std::size_t n = samples.size();
    std::vector<double> excerpt;
    // Integer division spreads the picks: with n = 1000, k = 1 takes sample 3 and k = 255 takes
    // sample 996. Fewer than 256 samples are repeated (n = 100 takes sample 0 for k = 0 to 2), and
    // an empty output has an empty excerpt.
    for (std::size_t k = 0; n > 0 && k < excerptLength; ++k)
        excerpt.push_back(static_cast<double>(samples[k * n / excerptLength]));

    if (writing())
    {
        std::filesystem::create_directories(folder);
        std::ofstream out(path, std::ios::trunc);
        char line[64];
        std::snprintf(line, sizeof line, "%zu %016" PRIx64 "\n", n, hash);
        out << line;
        for (double x : excerpt)
        {
            // Seventeen significant digits are enough for a double to read back unchanged.
            std::snprintf(line, sizeof line, "%.17g\n", x);
            out << line;
        }
        EXPECT_TRUE(out.good()) << path;
        return;
    }

    std::ifstream in(path);
    // The ASSERT macros return from this function, which must therefore stay void.
    ASSERT_TRUE(in.good()) << path << " is missing: run the test with PYRIX_WRITE_REFERENCE_OUTPUT=1 and commit it";
    std::size_t recordedLength = 0;
    std::string recordedHash;
    in >> recordedLength >> recordedHash;
    std::vector<double> recorded;
    for (double x; in >> x;)
        recorded.push_back(x);
    // Equal sizes are required here because the loop below indexes both excerpts with the same k.
    ASSERT_EQ(recordedLength, n) << path;
    ASSERT_EQ(recorded.size(), excerpt.size()) << path;

    double peak = 0.0;
    double largest = 0.0;
    std::size_t at = 0;
    for (std::size_t k = 0; k < excerpt.size(); ++k)
    {
        peak = std::max(peak, std::fabs(recorded[k]));
        const double d = std::fabs(excerpt[k] - recorded[k]);
        // A NaN difference fails every ordinary comparison, so it is tested for by itself. Once
        // stored it stays, since no later d is greater than NaN, and it makes the tolerance check
        // fail too.
        if (d > largest || std::isnan(d))
        {
            largest = d;
            at = k;
        }
    }
    // A silent recording has no peak to divide by, so the absolute difference is used. Otherwise a
    // difference of 0.001 against a peak of 0.5 gives 0.002.
    const double relative = peak > 0.0 ? largest / peak : largest;
    char hashText[32];
    std::snprintf(hashText, sizeof hashText, "%016" PRIx64, hash);
    const double allowed = tolerance();
    if (allowed > 0.0)
    {
        EXPECT_LE(relative, allowed) << path << ": excerpt sample " << at << " is " << excerpt[at] << ", recorded "
                                     << recorded[at];
        return;
    }
    // Hashes are compared as text, so the padding to 16 digits must be the same here as in the
    // writing branch.
    EXPECT_EQ(recordedHash, std::string(hashText))
        << path << ": the output differs from the recording; largest difference in the excerpt " << largest
        << " (relative to its peak " << relative << ") at excerpt sample " << at;
}
}

void checkReferenceOutput(const std::string& suite, const std::string& name, const std::vector<float>& samples)
{
    check(suite, name, samples);
}

void checkReferenceOutput(const std::string& suite, const std::string& name, const std::vector<double>& samples)
{
    check(suite, name, samples);
}
}
