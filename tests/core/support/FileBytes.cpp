/*
 * Reads files and blocks into byte strings and writes strings to files, in binary mode so line
 * ends stay unchanged.
 */
#include "FileBytes.h"

#include <fstream>
#include <iterator>

namespace PyrixTest
{
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string blockText(const Pyrix::HeapBlock<Pyrix::uint8>& block)
{
    // The explicit length keeps bytes after a zero.
    return std::string(reinterpret_cast<const char*>(block.getData()), static_cast<size_t>(block.getSize()));
}
}
