/*
 * Tests the byte-level helpers of the online service: MD5 digests and their hex form, conversion
 * between text and byte blocks, whole-file reading and writing, and the rules for the address
 * override. One block is often reused from step to step, so every call has to replace the former
 * size and content. The override tests work on a file below a temporary home folder. The last test
 * feeds in broken and random bytes, where the only outcomes allowed are valid text or none.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "online/service/ByteBlocks.h"
#include "online/service/Md5Digest.h"
#include "online/service/SharvoServiceUrl.h"
#include "support/TestEnvironment.h"

using namespace Pyrix::online;

namespace
{
// Reads through the standard library, so a fault in readFileToBlock cannot hide one in
// writeBlockToFile.
std::string contentOf(const juce::File& file)
{
    std::ifstream in(file.getFullPathName().toStdString(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
}

TEST(Md5Digest, Rfc1321TestSuite)
{
    // The last two texts, 62 and 80 bytes long, need a second 64-byte MD5 block; up to 55 bytes
    // fit into one together with the padding and the length.
    const std::vector<std::pair<juce::String, juce::String>> suite = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"}};
    for (const auto& [text, hex] : suite)
        EXPECT_EQ(hexOfDigest(md5OfBytes(text)), hex) << text;
    EXPECT_EQ(hexOfDigest(md5OfBytes(juce::String())), "d41d8cd98f00b204e9800998ecf8427e");
    // One character but two bytes, C3 A9: the digest is taken over the UTF-8 form.
    EXPECT_EQ(hexOfDigest(md5OfBytes(juce::String::fromUTF8("\xc3\xa9"))), "66ddcd97cfdeabb2f6fb8a999b4bc76f");
}

TEST(ByteBlocks, TextsGoIntoBlocksAsUtf8WithoutTerminator)
{
    Pyrix::HeapBlock<Pyrix::uint8> block;
    textToBlock(juce::String::fromUTF8("\xc3\xa9"), block);
    ASSERT_EQ(block.getSize(), 2);
    EXPECT_EQ(block[0], 0xC3);
    EXPECT_EQ(block[1], 0xA9);
    EXPECT_EQ(blockToText(block), juce::String::fromUTF8("\xc3\xa9"));
    // The same block shrinks from two bytes to none and must give up its memory too, not just
    // report size 0.
    textToBlock("", block);
    EXPECT_EQ(block.getSize(), 0);
    EXPECT_EQ(block.getData(), nullptr);
    EXPECT_EQ(blockToText(block), "");
}

TEST(ByteBlocks, FilesAreReadWholeAndWrittenReplacingOrAppending)
{
    const juce::File folder(juce::String(PyrixTest::makeTemporaryFolder("blocks")));
    const juce::File file = folder.getChildFile("data.bin");
    Pyrix::HeapBlock<Pyrix::uint8> block;
    textToBlock("leftover", block);
    // The file does not exist yet. The block must come back empty and not keep the eight bytes of
    // "leftover".
    readFileToBlock(file, block);
    EXPECT_EQ(block.getSize(), 0);

    // The old content is longer than the new, so a write that failed to cut the file would leave a
    // tail behind "new".
    file.replaceWithText("a much longer old content");
    textToBlock("new", block);
    ASSERT_TRUE(writeBlockToFile(file, block, true).wasOk());
    EXPECT_EQ(contentOf(file), "new");
    ASSERT_TRUE(writeBlockToFile(file, block, false).wasOk());
    EXPECT_EQ(contentOf(file), "newnew");
    readFileToBlock(file, block);
    EXPECT_EQ(blockToText(block), "newnew");

    Pyrix::HeapBlock<Pyrix::uint8> empty;
    // An empty block still counts as content when replacing: the file is cut to zero bytes, not
    // left as it was.
    ASSERT_TRUE(writeBlockToFile(file, empty, true).wasOk());
    EXPECT_EQ(file.getSize(), 0);

    const juce::File missing = folder.getChildFile("no/such/folder/file.bin");
    const juce::Result appended = writeBlockToFile(missing, block, false);
    EXPECT_EQ(appended.getErrorMessage(), "Error writing file: " + missing.getFullPathName());
    const juce::Result replaced = writeBlockToFile(missing, block, true);
    EXPECT_TRUE(replaced.failed());
    // Neither way of writing creates missing parent folders.
    EXPECT_FALSE(missing.getParentDirectory().exists());
}

TEST(SharvoServiceUrl, OnlyATrimmedHttpsAddressIsAccepted)
{
    const std::vector<std::pair<juce::String, juce::String>> cases = {
        {"https://service.example.com", "https://service.example.com"},
        {"  https://service.example.com/api\n", "https://service.example.com/api"},
        {"http://service.example.com", ""},
        {"http://127.0.0.1:8000", ""},
        {"", ""},
        {"file:///etc/passwd", ""},
        {"https://", ""},
        {"https://a.com https://b.com", ""},
        {"service.example.com", ""}};
    for (const auto& [text, address] : cases)
        EXPECT_EQ(parseServiceAddressOverride(text), address) << text;
}

TEST(SharvoServiceUrl, TheOverrideFileIsReadFromTheDocumentsFolderAndNoAddressIsBuiltIn)
{
    const juce::File file = getSharvoServiceUrlFile();
    // The test deletes and overwrites this file, so it has to lie in the temporary home and not in
    // a user's documents.
    EXPECT_TRUE(file.getFullPathName().startsWith(juce::String(PyrixTest::temporaryHome())));
    EXPECT_TRUE(file.getFullPathName().endsWith("/VDK/Sonavel/Corvane/sharvo_service_url.txt"));
    file.deleteFile();
    // With no file the address is empty, which shows that there is no default to fall back on.
    EXPECT_EQ(getSharvoServiceUrl(), "");
    file.getParentDirectory().createDirectory();
    file.replaceWithText("https://override.example.com\n");
    EXPECT_EQ(getSharvoServiceUrl(), "https://override.example.com");
    file.replaceWithText("http://plain.example.com");
    // A refused address is not dropped silently: the reason goes to stderr, which is captured
    // around this one call.
    testing::internal::CaptureStderr();
    EXPECT_EQ(getSharvoServiceUrl(), "");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("only an https:// address"), std::string::npos);
    file.deleteFile();
    // A folder that bears the file's name must read as no address.
    file.createDirectory();
    EXPECT_EQ(getSharvoServiceUrl(), "");
    file.deleteRecursively();
}

// Deciphered with a wrong key or read from a damaged file, a block holds
// arbitrary bytes; JUCE's UTF-8 conversion reads and writes past its buffers
// for invalid sequences, so such a block must give an empty text.
TEST(ByteBlocks, BytesThatAreNotUtf8GiveAnEmptyText)
{
    // One bad sequence rejects the whole block, so "abc" before a cut-off character is lost as
    // well. The cases cover bytes that never occur in UTF-8, sequences that end too early and
    // continuation bytes without a lead. The text with a NUL needs its explicit length, or the
    // literal would end at "a".
    const std::vector<std::pair<std::string, juce::String>> cases = {
        {"plain|text", "plain|text"},
        {"\xc3\xa9t\xc3\xa9", juce::String::fromUTF8("\xc3\xa9t\xc3\xa9")},
        {"\xff\xfe\xfd", ""},
        {"abc\xc3", ""},
        {"\xf0\x80\x80", ""},
        {"x\xe2\x82", ""},
        {"\x80\xbf", ""},
        {std::string("a\0b", 3), ""},
    };
    for (const auto& [bytes, expected] : cases)
    {
        // The block is exactly as long as the bytes and has no terminator, so a read beyond the
        // end leaves the allocation, where a memory checker can notice it.
        Pyrix::HeapBlock<Pyrix::uint8> block(static_cast<int64_t>(bytes.size()));
        std::memcpy(block.getData(), bytes.data(), bytes.size());
        EXPECT_EQ(blockToText(block), expected) << bytes;
    }
    // Random blocks, as a random key deciphers them: never more than empty
    // or valid text, and no damage to the heap (run under valgrind or ASan).
    juce::Random random(17);
    // The fixed seed gives the same 2000 blocks in each run, so a failure can be repeated.
    for (int round = 0; round < 2000; ++round)
    {
        // nextInt(96) gives 0 to 95, so the sizes run from 1 to 96 and no block is empty.
        Pyrix::HeapBlock<Pyrix::uint8> block(1 + random.nextInt(96));
        for (int64_t i = 0; i < block.getSize(); ++i)
            block[i] = static_cast<Pyrix::uint8>(random.nextInt(256));
        const juce::String text = blockToText(block);
        // A short random block can be valid UTF-8 by chance, so both outcomes pass. The -1 makes
        // the check run up to the terminator.
        EXPECT_TRUE(text.isEmpty() || juce::CharPointer_UTF8::isValidString(text.toRawUTF8(), -1));
    }
}
