#pragma once

#include "core/Array.h"
#include "core/HashMap.h"
#include "core/Result.h"
#include "core/Set.h"
#include "core/String.h"
#include "core/Variant.h"
#include "framework/MidiBinding.h"
#include "framework/MidiBindingChangeBroadcaster.h"
#include "framework/MidiBindingChangeListener.h"
#include "framework/Program.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace Pyrix
{
// Learns, keeps and stores the MIDI bindings of an application in two
// scopes: global bindings, which hold for every preset and live in the global
// bindings file, and preset bindings, which belong to the current program and
// travel in its metadata under the program bindings key. Each scope has a
// control-change table and a program-change table from a MIDI number to the
// bindings on that number; a preset binding hides every global binding of
// the same message.
//
// Threads. Everything that changes the tables runs on the message thread:
// learning, editing, reading JSON, importing, and the saves of the global
// bindings file that follow. The audio thread touches only three things,
// none of which locks, allocates or opens a file:
//   - isLearning();
//   - postLearnEvent(), which hands a received control or program change to
//     the message thread (and ends learning at once when asked), so that a
//     learned message is never also dispatched; the owner then runs
//     handlePendingWork() on the message thread, which learns the message,
//     saves the global file and tells the listeners there;
//   - AudioThreadReader, a view of the bindings for the dispatch of bound
//     messages. The message thread publishes a fresh read-only copy of the
//     tables after every change; the view pins the copy it reads, and the
//     message thread frees old copies only once no view holds them.
// The operations without such a note are for the message thread.
class MidiLearnHandler : public MidiBindingChangeBroadcaster
{
    // The four binding tables: preset CC, preset PC, global CC, global PC.
    struct Tables;

public:
    using BindingSet = Set<MidiBinding>;
    using BindingTable = HashMap<uint8_t, Set<MidiBinding>>;

    // A message a binding answers to: the binding to replace during a learn,
    // or the message of a binding to remove.
    struct MessageKey
    {
        int32_t kind = MidiBinding::noKind;
        uint8_t number = 0;
    };

    // A control change (kind 0, controller number, value / 127, channel) or
    // a program change (kind 1, program number, 0, 0) received while
    // learning. Only kind and number are used.
    struct LearnEvent
    {
        int32_t kind = MidiBinding::controlChange;
        uint8_t number = 0;
        float value = 0.0f;
        int32_t channel = 0;
    };

    // parameters turns parameter names into indexes and back (a copy is
    // kept). The global tables are read from globalBindingsFile; a missing
    // or bad file leaves them empty.
    MidiLearnHandler(const Program& parameters, const String& globalBindingsFile, const String& programBindingsKey);
    ~MidiLearnHandler() override;

    MidiLearnHandler(const MidiLearnHandler&) = delete;
    MidiLearnHandler& operator=(const MidiLearnHandler&) = delete;

    // ---- Learning -------------------------------------------------------

    // The next message completes a copy of bindingTemplate (a "Tap Tempo"
    // target always gets the tap flag). With replace, that message of the
    // same target gives way to the new one. Replaces a pending learn, and
    // drops any message posted for it that was not handled yet.
    void beginLearning(const MidiBinding& bindingTemplate, const MessageKey* replace);
    void stopLearning();
    // Any thread.
    bool isLearning() const noexcept { return (learnState.load(std::memory_order_acquire) & 1u) != 0; }

    // Completes the pending learn with the message at once (message thread):
    // the binding is placed, the global file saved for a global learn, the
    // listeners told. Null when no learn is pending; otherwise the completed
    // template, which stays the handler's own record.
    const MidiBinding* learn(const LearnEvent& event, bool stopAfterThis);

    // Audio thread: when a learn is pending, queues the message for the
    // message thread, ends learning when stopAfterThis is true, calls the
    // pending-work callback and answers true (the caller must not dispatch
    // the message). Answers false when no learn is pending.
    bool postLearnEvent(const LearnEvent& event, bool stopAfterThis) noexcept;
    // Called by postLearnEvent on the audio thread; it must neither lock nor
    // allocate (triggering an asynchronous update of the message thread
    // fits). Set it before audio runs.
    void setPendingWorkCallback(std::function<void()> callback);
    // Any thread: messages are waiting for handlePendingWork().
    bool hasPendingWork() const noexcept;
    // Message thread: learns every queued message that belongs to the current
    // learn, in the order received.
    void handlePendingWork();

    const MidiBinding& getLearnTemplate() const noexcept { return learnTemplate; }

    // ---- Lookup (message thread; the audio thread uses AudioThreadReader) -

    // The preset table has a non-empty set for n, or else the global one.
    bool hasControlChangeBindings(uint8_t n) const;
    // The preset set for n when it is not empty, else the global set (an
    // empty set when neither exists).
    const BindingSet& getControlChangeBindings(uint8_t n) const;
    bool hasProgramChangeBindings(uint8_t n) const;
    const BindingSet& getProgramChangeBindings(uint8_t n) const;

    // The binding with that target on that message in the table of the scope
    // (0 preset, 1 global) and kind (0 control change, 1 program change);
    // null for any other scope or kind, or when there is none. Change
    // bindings only through the handler's operations.
    MidiBinding* findBinding(int scope, int kind, int target, uint8_t number);

    // The table of a scope (0 preset, otherwise global) and kind (0 control
    // change, otherwise program change), for the bindings window.
    const BindingTable& getBindingTable(int scope, int kind) const;

    // The four tables by name: the current preset's control-change and
    // program-change bindings, then the global ones.
    const BindingTable& programControlChangeBindings() const
    {
        return getBindingTable(MidiBinding::presetScope, MidiBinding::controlChange);
    }
    const BindingTable& programProgramChangeBindings() const
    {
        return getBindingTable(MidiBinding::presetScope, MidiBinding::programChange);
    }
    const BindingTable& globalControlChangeBindings() const
    {
        return getBindingTable(MidiBinding::globalScope, MidiBinding::controlChange);
    }
    const BindingTable& globalProgramChangeBindings() const
    {
        return getBindingTable(MidiBinding::globalScope, MidiBinding::programChange);
    }

    // Any thread: counts the changes of the four tables (each change on the
    // message thread adds one). A view that keeps a copy of the bindings
    // reads them again, on the message thread, once the count has moved.
    uint64_t getBindingsVersion() const noexcept { return bindingsVersion.load(std::memory_order_acquire); }

    // The parameter definitions the handler was built with (names, legacy
    // names and indexes of the bindable parameters).
    const Program& getParameters() const noexcept { return parameters; }

    // Read-only view of the bindings for the audio thread. Lock-free and
    // allocation-free; one view at a time, held for at most one block.
    class AudioThreadReader
    {
    public:
        explicit AudioThreadReader(const MidiLearnHandler& handler) noexcept;
        ~AudioThreadReader();
        AudioThreadReader(const AudioThreadReader&) = delete;
        AudioThreadReader& operator=(const AudioThreadReader&) = delete;

        bool hasControlChangeBindings(uint8_t n) const noexcept;
        const BindingSet& getControlChangeBindings(uint8_t n) const noexcept;
        bool hasProgramChangeBindings(uint8_t n) const noexcept;
        const BindingSet& getProgramChangeBindings(uint8_t n) const noexcept;

    private:
        const MidiLearnHandler& handler;
        const Tables* tables;
    };

    // ---- Editing (the bindings window) ------------------------------------

    // Removes the first binding of target on the key's message (table order,
    // each set from its last element down) and answers it; listeners hear
    // change 4 and the global variant saves the global file. The empty
    // binding when there is none (nothing saved, nobody told).
    MidiBinding removeGlobalBinding(int target, const MessageKey& key);
    MidiBinding removeProgramBinding(int target, const MessageKey& key);

    // The first binding of target (control-change table, then program-change
    // table, in table order) takes the value, unlimited; listeners hear
    // change 1 (minimum) or 2 (maximum) and the global variants save the
    // global file. Nothing happens when the target has no binding.
    void setGlobalBindingMinimum(int target, float value);
    void setGlobalBindingMaximum(int target, float value);
    void setProgramBindingMinimum(int target, float value);
    void setProgramBindingMaximum(int target, float value);

    // ---- Preset bindings in the program -----------------------------------

    // When the program has the program bindings key among its metadata, the
    // preset bindings object becomes its value (true); otherwise false.
    bool storeProgramBindings(Program& program) const;
    // readBindings(json, preset).
    Result loadProgramBindings(const Variant& json);
    // Empties both preset tables; nobody is told.
    void clearProgramBindings();

    // ---- JSON and files ---------------------------------------------------

    // Adds the "CC" and "PC" members of the bindings object of a scope.
    void bindingsToJson(Variant& object, bool preset) const;
    // Replaces both tables of a scope from a bindings object; any failure
    // leaves them unchanged. Nobody is told.
    Result readBindings(const Variant& json, bool preset);
    // The global tables as a bindings file; the old file is replaced whole
    // or kept.
    Result exportBindingsFile(const String& path) const;
    // A bindings file into the global tables; neither saves nor tells.
    // Failures: "File does not exist: <path>"; "Cannot read file: <path>:
    // <reason>" for a FIFO, a device, a file above 16 MB or a read error;
    // "The selected file doesn't contain valid MIDI bindings data".
    Result importBindingsFile(const String& path);
    // The global tables to the global bindings file.
    Result saveGlobalBindings() const;

    const String& getGlobalBindingsFile() const noexcept { return globalBindingsFile; }
    const String& getProgramBindingsKey() const noexcept { return programBindingsKey; }

private:
    struct QueuedLearnEvent
    {
        LearnEvent event;
        uint32_t generation = 0;
    };

    static constexpr uint32_t learnQueueSize = 32;

    const MidiBinding* learnMessage(const LearnEvent& event);
    MidiBinding removeBinding(BindingTable& table, int target, const MessageKey& key);
    bool setBindingRange(int scope, int target, float value, bool minimum);
    void notify(const MidiBinding& binding, int change);
    String targetName(int32_t target) const;
    bool readBindingTable(BindingTable& table, const Variant& elements, int32_t kind, int32_t scope) const;
    BindingTable& tableOf(int scope, int kind);
    void publish();
    void reclaimSnapshots();

    Program parameters;
    String globalBindingsFile;
    String programBindingsKey;
    MidiBinding learnTemplate;
    MidiBinding replaceRecord;
    std::unique_ptr<Tables> tables;

    // Learn state shared with the audio thread: generation << 1 | pending.
    std::atomic<uint32_t> learnState{0};
    std::array<QueuedLearnEvent, learnQueueSize> learnQueue{};
    std::atomic<uint32_t> learnQueueWrite{0};
    std::atomic<uint32_t> learnQueueRead{0};
    std::function<void()> pendingWorkCallback;

    // Published read-only copies of the tables for the audio thread.
    mutable std::atomic<const Tables*> publishedTables{nullptr};
    mutable std::atomic<const Tables*> tablesInUse{nullptr};
    Array<const Tables*> retiredTables;
    std::atomic<uint64_t> bindingsVersion{0};
};
}
