/*
 * Checks the file and memory streams by comparing the exact bytes that end up in a file or block.
 * Output tests write through a stream and look at the target, for buffered files also before
 * close, to see when bytes really leave the buffer. Input tests prepare a file with writeFile and
 * read it back as lines, text or blocks. The remaining tests cover paths that cannot be opened,
 * where a stream object still exists and reports the failure through its status. Files live in the
 * temporary folder that the fixture makes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "core/FileInputStream.h"
#include "core/FileOutputStream.h"
#include "core/HeapBlock.h"
#include "core/MemoryOutputStream.h"
#include "support/FileBytes.h"
#include "support/TestEnvironment.h"

using namespace Pyrix;
using PyrixTest::blockText;
using PyrixTest::readFile;
using PyrixTest::writeFile;

namespace
{
class StreamsTest : public ::testing::Test
{
protected:
    std::string folder = PyrixTest::makeTemporaryFolder("streams");
    std::string pathOf(const char* name) const { return folder + "/" + name; }
};
}

TEST_F(StreamsTest, FileOutputStreamAppendsAndEmptyFileReplacesContent)
{
    const std::string path = pathOf("ten.bin");
    writeFile(path, "0123456789");
    {
        // Opening an existing file keeps its content and starts at its end, hence position 10.
        FileOutputStream out(String(path.c_str()), 16384);
        ASSERT_TRUE(out.getStatus().ok);
        EXPECT_EQ(out.position(), 10);
        EXPECT_TRUE(out.writeBytes("ab", 2));
    }
    EXPECT_EQ(readFile(path), "0123456789ab");
    {
        FileOutputStream out(String(path.c_str()), 16384);
        // Without this call the new bytes would land after the twelve already there.
        const Result emptied = out.emptyFile();
        EXPECT_TRUE(emptied.ok);
        EXPECT_EQ(out.position(), 0);
        EXPECT_TRUE(out.writeBytes("xyz", 3));
        // Closing first lets the status below also cover the write of the buffered bytes.
        out.close();
        EXPECT_TRUE(out.getStatus().ok);
    }
    EXPECT_EQ(readFile(path), "xyz");
}

TEST_F(StreamsTest, SmallWritesStayBufferedUntilTheBufferIsFull)
{
    const std::string path = pathOf("buffered.bin");
    FileOutputStream out(String(path.c_str()), 16384);
    const std::string hundred(100, 'q');
    // 163 writes of 100 bytes make 16300, which still fits into the 16384-byte buffer, so the file
    // stays empty while position already counts the bytes.
    for (int i = 0; i < 163; ++i)
        ASSERT_TRUE(out.writeBytes(hundred.data(), 100));
    EXPECT_EQ(out.position(), 16300);
    EXPECT_EQ(readFile(path).size(), 0u);

    // 16300 + 100 exceeds 16384: the old 16300 bytes go out and the new 100 wait in the emptied
    // buffer.
    ASSERT_TRUE(out.writeBytes(hundred.data(), 100));
    EXPECT_EQ(out.position(), 16400);
    EXPECT_EQ(readFile(path).size(), 16300u);

    // A large write sends out the buffered bytes, then goes straight to the file.
    const std::string big(20000, 'z');
    ASSERT_TRUE(out.writeBytes(big.data(), 20000));
    // 16300 + 100 + 20000 = 36400 bytes are in the file before close, which then has nothing left
    // to add.
    EXPECT_EQ(readFile(path).size(), 36400u);
    out.close();
    EXPECT_EQ(readFile(path).size(), 36400u);
}

TEST_F(StreamsTest, PutTextWritesWindowsLineEnds)
{
    HeapBlock<uint8> block;
    MemoryOutputStream out(block);
    // Covers three line ends: a bare \n gains a \r, an existing \r\n is not doubled, and a lone \r
    // stays as it is.
    EXPECT_TRUE(out.putText(String("a\nb\r\nc\rd")));
    EXPECT_EQ(blockText(block), "a\r\nb\r\nc\rd");
    EXPECT_TRUE(out.putText(String())); // a null text writes nothing
    EXPECT_EQ(block.getSize(), 9);
}

TEST_F(StreamsTest, PutTextAsUtf16WithMark)
{
    HeapBlock<uint8> block;
    MemoryOutputStream out(block);
    EXPECT_TRUE(out.putText(String("a\n\xC3\xA9"), true, true));
    // The length is passed because the text contains NUL bytes: the mark and four UTF-16 units
    // make 2 + 4 * 2 = 10. The literal is split after \xFE because a following a would be read as
    // another hex digit.
    const std::string expected("\xFF\xFE"
                               "a\0"
                               "\r\0"
                               "\n\0"
                               "\xE9\0",
                               10);
    EXPECT_EQ(blockText(block), expected);
}

TEST_F(StreamsTest, TextOperatorsFormatValues)
{
    struct Case
    {
        const char* expected;
        // A lambda without captures converts to this pointer, so each case picks its operator by
        // the static type it writes.
        void (*write)(OutputStream&);
    };
    // The type decides the form: char16_t 65 is written as a number, char as a letter, and
    // unsigned char 0xE9 as the code point U+00E9 in UTF-8. Both zeros become a bare 0, while
    // other floating-point values get six decimals.
    const Case cases[] = {
        {"0", [](OutputStream& o) { o << 0.0; }},
        {"0", [](OutputStream& o) { o << -0.0; }},
        {"0.250000", [](OutputStream& o) { o << 0.25; }},
        {"1.500000", [](OutputStream& o) { o << 1.5f; }},
        {"true", [](OutputStream& o) { o << true; }},
        {"false", [](OutputStream& o) { o << false; }},
        {"-5", [](OutputStream& o) { o << static_cast<int64_t>(-5); }},
        {"18446744073709551615", [](OutputStream& o) { o << static_cast<uint64_t>(UINT64_MAX); }},
        {"-7", [](OutputStream& o) { o << static_cast<int32_t>(-7); }},
        {"4000000000", [](OutputStream& o) { o << static_cast<uint32_t>(4000000000u); }},
        {"-3", [](OutputStream& o) { o << static_cast<int16_t>(-3); }},
        {"65535", [](OutputStream& o) { o << static_cast<uint16_t>(65535); }},
        {"65", [](OutputStream& o) { o << static_cast<char16_t>(65); }},
        {"x", [](OutputStream& o) { o << 'x'; }},
        {"\xC3\xA9", [](OutputStream& o) { o << static_cast<unsigned char>(0xE9); }},
        {"ab", [](OutputStream& o) { o << "a" << String("b"); }},
    };
    for (const auto& c : cases)
    {
        HeapBlock<uint8> block;
        MemoryOutputStream out(block);
        c.write(out);
        EXPECT_EQ(blockText(block), c.expected);
    }
}

TEST_F(StreamsTest, BinaryValuesAreLittleEndian)
{
    HeapBlock<uint8> block;
    MemoryOutputStream out(block);
    // The low byte comes first: 44 33 22 11, then -2 as FE FF, true as a single 01 and 0x20AC as
    // AC 20, which makes 4 + 2 + 1 + 2 = 9 bytes.
    out.writeValue(static_cast<uint32_t>(0x11223344));
    out.writeValue(static_cast<int16_t>(-2));
    out.writeValue(true);
    out.writeValue(static_cast<char16_t>(0x20AC));
    EXPECT_EQ(blockText(block), std::string("\x44\x33\x22\x11\xFE\xFF\x01\xAC\x20", 9));
}

TEST_F(StreamsTest, MemoryOutputStreamWritesAndSeeks)
{
    HeapBlock<uint8> block;
    MemoryOutputStream out(block);
    out.writeBytes("abc", 3);
    out.writeBytes("de", 2);
    EXPECT_EQ(blockText(block), "abcde");
    EXPECT_EQ(out.position(), 5);
    EXPECT_FALSE(out.seek(-1));
    EXPECT_TRUE(out.seek(1));
    // A write inside the block overwrites bytes and does not insert.
    out.writeBytes("X", 1);
    EXPECT_EQ(blockText(block), "aXcde");
    // Seeking past the end is allowed; the one-byte write at 8 then grows the block from 5 to 9
    // bytes.
    EXPECT_TRUE(out.seek(8));
    out.writeBytes("Z", 1);
    EXPECT_EQ(block.getSize(), 9);
    EXPECT_EQ(block[8], 'Z');
}

TEST_F(StreamsTest, ReadLineSplitsAtEveryLineEnd)
{
    const std::string path = pathOf("lines.txt");
    writeFile(path, "one\r\ntwo\rthree\nfour");
    FileInputStream in(String(path.c_str()));
    ASSERT_TRUE(in.getStatus().ok);
    // \r\n counts as one line end, otherwise an empty line would follow one. The fifth read finds
    // nothing left and yields an empty line.
    for (const char* expected : {"one", "two", "three", "four", ""})
        EXPECT_EQ(in.readLine().toStdString(), expected);
    EXPECT_TRUE(in.atEnd());
}

TEST_F(StreamsTest, ReadTextStopsAtNul)
{
    const std::string path = pathOf("nul.bin");
    // The explicit length keeps the bytes after the NUL, which a plain literal conversion would
    // cut off.
    writeFile(path, std::string("ab\0cd", 5));
    FileInputStream in(String(path.c_str()));
    EXPECT_EQ(in.totalSize(), 5);
    // The size counts all 5 bytes, but the text ends at the NUL, so cd is not part of it.
    EXPECT_EQ(in.readRemainingText().toStdString(), "ab");
}

TEST_F(StreamsTest, SeekClampsToTheFileSize)
{
    const std::string path = pathOf("seek.txt");
    writeFile(path, "hello");
    FileInputStream in(String(path.c_str()));
    // An out-of-range target is moved to the nearer end and still answers true: 100 becomes 5 and
    // -3 becomes 0. The memory output stream differs and refuses a negative position.
    EXPECT_TRUE(in.seek(100));
    EXPECT_EQ(in.position(), 5);
    EXPECT_TRUE(in.atEnd());
    EXPECT_TRUE(in.seek(-3));
    EXPECT_EQ(in.position(), 0);
    EXPECT_TRUE(in.seek(2));
    EXPECT_EQ(in.readRemainingText().toStdString(), "llo");
}

TEST_F(StreamsTest, MissingFileFailsQuietly)
{
    FileInputStream in(String(pathOf("missing.txt").c_str()));
    EXPECT_FALSE(in.getStatus().ok);
    // The code stays 0 despite the failure, so callers must test ok and not the code.
    EXPECT_EQ(in.getStatus().code, 0);
    EXPECT_FALSE(in.getStatus().message.isNullOrEmpty());
    EXPECT_EQ(in.totalSize(), 0);
    EXPECT_TRUE(in.atEnd());
    EXPECT_TRUE(in.readRemainingText().isEmpty());
    char c;
    // Reading from a stream that did not open gives 0 bytes, the same answer as an end of file.
    EXPECT_EQ(in.readBytes(&c, 1), 0);
}

TEST_F(StreamsTest, FolderIsNotReadableAsFile)
{
    FileInputStream in(String(folder.c_str()));
    EXPECT_FALSE(in.getStatus().ok);
    EXPECT_FALSE(in.isOpen());
}

TEST_F(StreamsTest, OnlyRegularFilesAreOpenedAndNothingBlocks)
{
    // A FIFO without a writer would block a plain open for ever.
    const std::string fifo = pathOf("pipe.bank");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case
    {
        std::string path;
        const char* message;
    };
    const Case cases[] = {{fifo, "Not a regular file: a FIFO"},
                          {"/dev/zero", "Not a regular file: a device"},
                          {"/dev/null", "Not a regular file: a device"},
                          {folder, "Is a directory"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        FileInputStream in(String(c.path.c_str()));
        EXPECT_FALSE(in.isOpen());
        EXPECT_FALSE(in.getStatus().ok);
        EXPECT_EQ(in.getStatus().message.toStdString(), c.message);

        // Starts non-empty to show that a refused read clears the caller's text.
        String text("untouched");
        const Result r = FileInputStream::readTextFile(String(c.path.c_str()), 1000, text);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message.toStdString(), c.message);
        EXPECT_TRUE(text.isEmpty());
    }
}

TEST_F(StreamsTest, ReadTextFileRefusesFilesAboveTheCapBeforeReading)
{
    const std::string path = pathOf("doc.json");
    writeFile(path, "{ \"a\" : 1 }");
    String text;
    // The file is exactly 11 bytes long, and a size equal to the cap is accepted.
    ASSERT_TRUE(FileInputStream::readTextFile(String(path.c_str()), 11, text).ok);
    EXPECT_EQ(text.toStdString(), "{ \"a\" : 1 }");

    // text still holds the content of the successful read, so the empty result below proves that
    // it was cleared.
    Result r = FileInputStream::readTextFile(String(path.c_str()), 10, text);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message.toStdString(), "File too large: 11 bytes, at most 10");
    EXPECT_TRUE(text.isEmpty());

    // Sparse: no disk space and, refused before reading, no memory either.
    const std::string huge = pathOf("huge.json");
    writeFile(huge, "{");
    // 200 << 20 is 209715200 bytes, far above the default cap of 16777216.
    ASSERT_EQ(::truncate(huge.c_str(), int64_t(200) << 20), 0);
    r = FileInputStream::readTextFile(String(huge.c_str()), FileInputStream::defaultMaximumTextSize, text);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message.toStdString(), "File too large: 209715200 bytes, at most 16777216");

    r = FileInputStream::readTextFile(String(pathOf("missing.json").c_str()), 100, text);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message.toStdString(), "No such file or directory");
}

TEST_F(StreamsTest, WritingIntoUnopenableFileFailsOnceTheBufferIsWritten)
{
    // A folder cannot be opened for writing.
    FileOutputStream out(String(folder.c_str()), 8);
    EXPECT_FALSE(out.getStatus().ok);
    // This succeeds although the file could not be opened, because three bytes fit into the 8-byte
    // buffer. A true result therefore does not mean that anything reached a file.
    EXPECT_TRUE(out.writeBytes("abc", 3));       // buffered
    EXPECT_FALSE(out.writeBytes("abcdefgh", 8)); // the buffer must go out now
    EXPECT_FALSE(out.emptyFile().ok);
}

TEST_F(StreamsTest, ReadIntoBlockAppendsTheWholeFileInChunks)
{
    const std::string path = pathOf("block.bin");
    std::string content;
    for (int i = 0; i < 1000; ++i)
        content += static_cast<char>('a' + i % 26);
    writeFile(path, content);
    FileInputStream in(String(path.c_str()));
    HeapBlock<char> block(3);
    block[0] = 'X';
    // 1000 is not a multiple of 64 (15 * 64 = 960), so the tail of 40 bytes is covered too. The
    // three bytes already in the block stay in front, giving 1003.
    EXPECT_TRUE(in.readIntoBlock(block, 64));
    ASSERT_EQ(block.getSize(), 1003);
    EXPECT_EQ(std::string(block.getData() + 3, 1000), content);
    EXPECT_EQ(block[0], 'X');
}

TEST_F(StreamsTest, Utf8ValidityOfTheRemainingBytesKeepsThePosition)
{
    const std::string good = pathOf("good.txt"), bad = pathOf("bad.txt");
    writeFile(good, "x\xE2\x82\xAC");
    // The euro sign without its third byte, so the text ends inside a sequence.
    writeFile(bad, "x\xE2\x82");
    FileInputStream goodIn(String(good.c_str())), badIn(String(bad.c_str()));
    EXPECT_TRUE(goodIn.isValidUtf8Remaining());
    // The check has to go back to where it began, whether it succeeds or fails, so that the text
    // can still be read afterwards.
    EXPECT_EQ(goodIn.position(), 0);
    EXPECT_FALSE(badIn.isValidUtf8Remaining());
    EXPECT_EQ(badIn.position(), 0);
}
