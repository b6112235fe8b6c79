#pragma once

#include "dsp/tuner/BufferedAccumulator.h"
#include "dsp/tuner/PitchDetector.h"
#include "framework/BufferUtilities.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace Pyrix
{
/**
    Keeps the pitch of the stream's last window (cycles per sample; 0 before
    the first window and after a reset).

    The audio thread only hands each complete window over (a copy into a
    triple buffer: no lock, no allocation); the pitch detector runs on the
    thread that asks for the result, on the newest window handed over since
    its last question. A reading therefore equals the detection of the last
    window, as if every window had been analysed as it arrived, while windows
    nobody reads are never analysed, and the audio thread carries none of the
    detector's two FFTs. Readers on several threads take turns (a lock the
    audio thread never touches).
*/
template <typename T>
class PitchAccumulator : public BufferedAccumulator<T, T>
{
public:
    PitchAccumulator(int32_t methodToUse, int32_t windowSize, float sampleRate, int32_t hopSize)
        : BufferedAccumulator<T, T>(windowSize, hopSize), detector(windowSize, sampleRate), method(methodToUse),
          slotSize(std::max<int32_t>(windowSize, 0))
    {
        for (T*& slot : slots)
            slot = allocateAlignedBuffer<T>(slotSize);
    }

    ~PitchAccumulator() override
    {
        for (T* slot : slots)
            freeAlignedBuffer(slot);
    }

    /** Reading thread: the frequency of the last window (detected here when
        a window arrived since the previous call). */
    void getResult(T* out) override
    {
        std::lock_guard<std::mutex> lock(readerTurn);
        if ((shared.load(std::memory_order_acquire) & freshBit) != 0)
        {
            readSlot = shared.exchange(readSlot, std::memory_order_acq_rel) & slotMask;
            const auto estimate = slotHolds[readSlot] != 0 && slots[readSlot] != nullptr
                                      ? detector.detect(slots[readSlot], method)
                                      : typename PitchDetector<T>::Estimate{T(0), T(0)};
            result = estimate.frequency;
            resultClarity = estimate.clarity;
        }
        *out = result;
    }

    /** Reading thread: how periodic the window of the last getResult was
        (0 for silence or noise, near 1 for a steady tone); runs no
        detection. */
    T getClarity()
    {
        std::lock_guard<std::mutex> lock(readerTurn);
        return resultClarity;
    }

    /** Audio thread: hands the window over. */
    void processWindow(const T* window, int32_t n) override
    {
        T* slot = slots[writeSlot];
        const bool whole = slot != nullptr && n == slotSize;
        if (whole)
            std::copy(window, window + n, slot);
        slotHolds[writeSlot] = whole ? 1 : 0;
        publish();
    }

    /** Audio thread: the next reading is 0 until a window arrives. */
    void onReset() override
    {
        slotHolds[writeSlot] = 0;
        publish();
    }

private:
    static constexpr int32_t slotMask = 3;
    static constexpr int32_t freshBit = 4;

    // Swaps the slot just written with the shared one, marked fresh; the
    // audio thread goes on with the slot it gets back (the reader's previous
    // one, or an older unread window).
    void publish() { writeSlot = shared.exchange(writeSlot | freshBit, std::memory_order_acq_rel) & slotMask; }

    PitchDetector<T> detector;
    int32_t method;
    int32_t slotSize;
    T* slots[3] = {};
    // Whether the slot holds a window (0 after a reset); it travels with its
    // slot, so only the slot's present owner reads or writes it.
    int32_t slotHolds[3] = {};
    int32_t writeSlot = 0;          // audio thread
    std::atomic<int32_t> shared{1}; // the slot between the two, and whether it is fresh
    int32_t readSlot = 2;           // reading thread
    T result = T(0);                // reading thread
    T resultClarity = T(0);         // reading thread
    std::mutex readerTurn;
};
} // namespace Pyrix
