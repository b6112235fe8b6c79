#pragma once

#include <juce_core/juce_core.h>

#include "core/HeapBlock.h"

namespace Pyrix::online
{
// Texts and whole files into and out of byte blocks.

// The block holds the text's UTF-8 bytes, no terminating zero (an empty text
// gives an empty block without storage).
void textToBlock(const juce::String& text, HeapBlock<uint8>& block);
// The block's bytes read as UTF-8, exactly as many as its size; empty when
// they are not valid UTF-8 (see textFromUtf8Bytes).
juce::String blockToText(const HeapBlock<uint8>& block);
// size bytes read as UTF-8. Bytes that are not valid UTF-8 (a cache read with
// another key, a damaged token) give an empty text: JUCE's conversion trusts
// its input and reads and writes past its buffers for broken sequences.
juce::String textFromUtf8Bytes(const char* bytes, std::size_t size);
// The block takes the file's size (0 when it does not exist) and is filled
// from the file's start with one read. Nothing is reported: bytes that could
// not be read keep what the block held, zero where it grew.
void readFileToBlock(const juce::File& file, HeapBlock<uint8>& block);
// Writes the block's bytes through a 16384-byte buffered stream: with
// replaceExisting from position 0, cutting the file there (a failure of that
// step is returned as the stream reports it), else after the old content.
// Fails with "Error writing file: <full path>" when the write fails. The
// folder is never created.
juce::Result writeBlockToFile(const juce::File& file, const HeapBlock<uint8>& block, bool replaceExisting);
}
