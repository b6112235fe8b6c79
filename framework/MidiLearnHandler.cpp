/*
 * Learns, edits, looks up, loads and saves MIDI bindings, and shares them with the audio thread
 * without locks. The message thread edits one private set of tables, and publish() then hands out
 * a fresh copy that an AudioThreadReader pins while it reads. Messages to be learned travel the
 * other way, through a ring queue filled by postLearnEvent and emptied by handlePendingWork. Edits
 * made by learning or removing follow one order: change the tables, publish, save the file if
 * global bindings changed, then tell the listeners.
 */
#include "framework/MidiLearnHandler.h"

#include "core/File.h"
#include "core/FileInputStream.h"
#include "core/JSON.h"
#include "core/NamedVariant.h"
#include "core/SafeFileOutputStream.h"

#include <cmath>

namespace Pyrix
{
// One complete state of the bindings. The editable tables and every published copy share this
// type, so both threads apply the same lookup rule.
struct MidiLearnHandler::Tables
{
    BindingTable programControlChanges{16, 0.75f};
    BindingTable programProgramChanges{16, 0.75f};
    BindingTable globalControlChanges{16, 0.75f};
    BindingTable globalProgramChanges{16, 0.75f};

    // The non-empty set of n in the preset table, else the global table's.
    static const BindingSet* lookup(const BindingTable& preset, const BindingTable& global, uint8_t n) noexcept
    {
        // Preset bindings hide the global ones of the same number instead of joining them: if
        // controller 7 has a preset set and a global set, just the preset set answers. An emptied
        // set counts as absent, because removals leave it in the table; otherwise it would go on
        // hiding the global set.
        if (const auto* entry = preset.findEntry(n); entry != nullptr && !entry->value.isEmpty())
            return &entry->value;
        if (const auto* entry = global.findEntry(n); entry != nullptr && !entry->value.isEmpty())
            return &entry->value;
        return nullptr;
    }

    const BindingSet* controlChanges(uint8_t n) const noexcept
    {
        return lookup(programControlChanges, globalControlChanges, n);
    }

    const BindingSet* programChanges(uint8_t n) const noexcept
    {
        return lookup(programProgramChanges, globalProgramChanges, n);
    }
};

namespace
{
// The answer for a message without bindings; never changed.
const MidiLearnHandler::BindingSet noBindings;

// MIDI data bytes carry seven bits.
constexpr int maximumMidiNumber = 127;

// Adds binding to the set of its number, unless that set already holds a
// binding of the same target (which then stays as it was).
void addToTable(MidiLearnHandler::BindingTable& table, const MidiBinding& binding)
{
    const auto number = static_cast<uint8_t>(binding.number);
    if (auto* entry = table.findEntry(number))
    {
        entry->value.add(binding);
        return;
    }
    MidiLearnHandler::BindingSet fresh;
    fresh.add(binding);
    table.set(number, fresh);
}

// Removes every binding that the predicate selects from every set of table.
template <typename Predicate>
bool removeFromTable(MidiLearnHandler::BindingTable& table, Predicate&& selects)
{
    bool removed = false;
    for (auto& entry : table)
    {
        // Runs backwards so that a removal does not shift the elements still to be visited. A set
        // that becomes empty stays in the table, which keeps the outer iteration valid.
        for (int32_t i = entry.value.size() - 1; i >= 0; --i)
        {
            if (selects(entry.value.get(i)))
            {
                entry.value.removeAt(i);
                removed = true;
            }
        }
    }
    return removed;
}

// A member name that is the decimal text of a MIDI number: digits only (a
// sign is out of range), 0 to 127; -1 otherwise.
int parseMidiNumber(const String& name)
{
    const char* text = name.cString();
    if (text == nullptr || *text == '\0')
        return -1;
    int value = 0;
    for (const char* p = text; *p != '\0'; ++p)
    {
        if (*p < '0' || *p > '9')
            return -1;
        // "127" builds up as 1, 12, 127, while "128" is refused at its last digit. Checking after
        // each digit keeps value at 1279 or less, so a long digit string cannot overflow it.
        value = value * 10 + (*p - '0');
        if (value > maximumMidiNumber)
            return -1;
    }
    return value;
}

// A number member as float; false when it is not a number or not finite
// (a value that would turn a bound parameter into NaN).
bool readRangeValue(const Variant& value, float& out)
{
    if (!value.isNumber())
        return false;
    const double number = value.isInt() ? static_cast<double>(value.getInt()) : value.getDouble();
    // The check follows the narrowing because a finite double such as 1e39 lies beyond the range
    // of float.
    const auto narrowed = static_cast<float>(number);
    if (!std::isfinite(narrowed))
        return false;
    out = narrowed;
    return true;
}

float limitToUnit(float value)
{
    return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}
}

MidiLearnHandler::MidiLearnHandler(const Program& parameters_, const String& globalBindingsFile_,
                                   const String& programBindingsKey_)
    : parameters(parameters_), globalBindingsFile(globalBindingsFile_), programBindingsKey(programBindingsKey_),
      tables(std::make_unique<Tables>()), retiredTables(4)
{
    // Publishing the empty tables first gives an AudioThreadReader something to pin even when the
    // file is missing or refused. A successful import publishes again.
    publish();
    importBindingsFile(globalBindingsFile);
}

MidiLearnHandler::~MidiLearnHandler()
{
    // Frees the published copy and the retired ones whether pinned or not, so no AudioThreadReader
    // may outlive the handler.
    delete publishedTables.load();
    for (const Tables* old : retiredTables)
        delete old;
}

// ---- Learning -------------------------------------------------------------

void MidiLearnHandler::beginLearning(const MidiBinding& bindingTemplate, const MessageKey* replace)
{
    // A new generation, not pending while the template changes: messages the
    // audio thread posts for the previous learn are recognised and dropped.
    const uint32_t generation = (learnState.load(std::memory_order_acquire) >> 1) + 1;
    // Bit 0 says that a learn is pending and the bits above it hold the generation. From state 3
    // (generation 1, pending) this stores 4, and the last step stores 5.
    learnState.store(generation << 1, std::memory_order_release);

    learnTemplate = bindingTemplate;
    if (learnTemplate.target == MidiBinding::tapTempo)
        learnTemplate.tap = true;
    // The empty record has noKind, which learnMessage reads as nothing to replace.
    replaceRecord = MidiBinding();
    if (replace != nullptr)
    {
        replaceRecord.target = bindingTemplate.target;
        replaceRecord.kind = replace->kind;
        replaceRecord.number = replace->number;
    }
    learnState.store((generation << 1) | 1u, std::memory_order_release);
}

void MidiLearnHandler::stopLearning()
{
    // Clears just the pending bit. The generation stays, so a message queued before the stop still
    // matches and is learned by handlePendingWork.
    learnState.fetch_and(~1u, std::memory_order_acq_rel);
}

// The direct way to learn, without the queue; null when no learn is active. The result points at
// the handler's own template, which the next learn overwrites, so copy it to keep it.
const MidiBinding* MidiLearnHandler::learn(const LearnEvent& event, bool stopAfterThis)
{
    if (!isLearning())
        return nullptr;
    const MidiBinding* learned = learnMessage(event);
    if (stopAfterThis)
        stopLearning();
    return learned;
}

bool MidiLearnHandler::postLearnEvent(const LearnEvent& event, bool stopAfterThis) noexcept
{
    uint32_t state = learnState.load(std::memory_order_acquire);
    for (;;)
    {
        if ((state & 1u) == 0)
            return false;
        if (!stopAfterThis)
            break;
        // Clearing the bit atomically lets a single message claim a one-shot learn. A failed
        // exchange reloads state, so the loop sees a stop or a newer learn that came in between
        // and checks the pending bit again.
        if (learnState.compare_exchange_weak(state, state & ~1u, std::memory_order_acq_rel, std::memory_order_acquire))
            break;
    }

    const uint32_t write = learnQueueWrite.load(std::memory_order_relaxed);
    const uint32_t read = learnQueueRead.load(std::memory_order_acquire);
    // The counters run on freely and are reduced only when indexing. Their unsigned difference
    // stays right across the wrap: write 2 minus read 4294967295 is 3. The slot index continues
    // without a jump there only if learnQueueSize is a power of two.
    if (write - read < learnQueueSize)
    {
        // The slot is filled before the release store of the write counter, so the consumer cannot
        // see the new count without the event. There must be one posting thread and one consuming
        // thread, as neither counter is claimed atomically.
        learnQueue[write % learnQueueSize] = QueuedLearnEvent{event, state >> 1};
        learnQueueWrite.store(write + 1, std::memory_order_release);
    }
    // A full queue drops the message: it is still taken as learning input and
    // not dispatched.
    if (pendingWorkCallback)
        pendingWorkCallback();
    return true;
}

void MidiLearnHandler::setPendingWorkCallback(std::function<void()> callback)
{
    // A plain assignment without synchronisation: set the callback before another thread can call
    // postLearnEvent.
    pendingWorkCallback = std::move(callback);
}

bool MidiLearnHandler::hasPendingWork() const noexcept
{
    return learnQueueRead.load(std::memory_order_acquire) != learnQueueWrite.load(std::memory_order_acquire);
}

void MidiLearnHandler::handlePendingWork()
{
    uint32_t read = learnQueueRead.load(std::memory_order_relaxed);
    while (read != learnQueueWrite.load(std::memory_order_acquire))
    {
        // Copied out before the read counter advances, because from then on the posting thread may
        // reuse the slot.
        const QueuedLearnEvent queued = learnQueue[read % learnQueueSize];
        learnQueueRead.store(++read, std::memory_order_release);
        // An event queued under generation 4 is dropped once beginLearning has moved on to 5; it
        // would otherwise be bound to the new template's target.
        if (queued.generation == (learnState.load(std::memory_order_acquire) >> 1))
            learnMessage(queued.event);
    }
}

// Completes the template with the received message, clears the bindings that conflict with it,
// then adds, publishes, saves and notifies. It does not check that a learn is pending; learn and
// handlePendingWork decide that beforehand.
const MidiBinding* MidiLearnHandler::learnMessage(const LearnEvent& event)
{
    MidiBinding& binding = learnTemplate;
    binding.kind = event.kind;
    binding.number = event.number;
    const int32_t target = binding.target;
    const bool command = MidiBinding::isCommandTarget(target);
    const bool global = binding.scope != MidiBinding::presetScope;
    const uint8_t number = event.number;
    const bool controlChange = event.kind == MidiBinding::controlChange;

    // No other global binding shares a message with a command, whatever the
    // scope of the command.
    BindingTable& globalOfKind = controlChange ? tables->globalControlChanges : tables->globalProgramChanges;
    bool globalChanged = false;
    // A command drops the whole global set of this number. A global parameter binding, handled
    // below, pushes out only commands, so several parameters can share one message.
    if (command)
        globalChanged = globalOfKind.remove(number);
    else if (global)
    {
        if (auto* entry = globalOfKind.findEntry(number))
        {
            for (int32_t i = entry->value.size() - 1; i >= 0; --i)
                if (entry->value.get(i).isCommand())
                    entry->value.removeAt(i);
        }
    }

    BindingTable& controlChanges = global ? tables->globalControlChanges : tables->programControlChanges;
    BindingTable& programChanges = global ? tables->globalProgramChanges : tables->programProgramChanges;
    const bool replacing = replaceRecord.kind != MidiBinding::noKind;
    // presetUserSelected is left out because it may be bound many times, once for each chosen
    // preset.
    if (command && target != MidiBinding::presetUserSelected)
    {
        // A command is bound to one message per scope: learning it again moves it.
        const auto sameTarget = [target](const MidiBinding& b) { return b.target == target; };
        // Removal has to come before adding. A set that still holds this target would refuse the
        // new binding, and a later removal would leave the command with no message at all.
        removeFromTable(controlChanges, sameTarget);
        removeFromTable(programChanges, sameTarget);
    }
    else if (replacing)
    {
        // The binding being re-learned leaves its old message.
        BindingTable* replaced = replaceRecord.kind == MidiBinding::controlChange   ? &controlChanges
                                 : replaceRecord.kind == MidiBinding::programChange ? &programChanges
                                                                                    : nullptr;
        if (replaced != nullptr)
        {
            const int32_t replacedNumber = replaceRecord.number;
            // The number is compared as well as the target, so other messages of the same
            // parameter survive: with parameter 12 on controllers 7 and 11, re-learning the one on
            // 7 leaves 11 in place.
            removeFromTable(*replaced, [target, replacedNumber](const MidiBinding& b) {
                return b.target == target && b.number == replacedNumber;
            });
        }
    }
    else if (target == MidiBinding::presetUserSelected)
    {
        // One message per chosen preset.
        const Variant& data = binding.data;
        // The target is the same for every chosen preset, so data tells them apart.
        const auto samePreset = [&data](const MidiBinding& b) {
            return b.target == MidiBinding::presetUserSelected && b.data == data;
        };
        removeFromTable(controlChanges, samePreset);
        removeFromTable(programChanges, samePreset);
    }

    addToTable(controlChange ? controlChanges : programChanges, binding);
    publish();

    // The global file follows every change of the global tables, including
    // global bindings that a preset command pushed off its message.
    if (global || globalChanged)
        saveGlobalBindings();

    // Comes last, so a listener that queries the handler finds the new binding already in the
    // tables.
    notify(binding, MidiBindingChangeListener::bindingLearned);
    return &learnTemplate;
}

// ---- Lookup ---------------------------------------------------------------

bool MidiLearnHandler::hasControlChangeBindings(uint8_t n) const
{
    return tables->controlChanges(n) != nullptr;
}

// The reference points into the editable tables and holds only until the next edit. Code on the
// audio thread goes through AudioThreadReader instead.
const MidiLearnHandler::BindingSet& MidiLearnHandler::getControlChangeBindings(uint8_t n) const
{
    const BindingSet* set = tables->controlChanges(n);
    return set != nullptr ? *set : noBindings;
}

bool MidiLearnHandler::hasProgramChangeBindings(uint8_t n) const
{
    return tables->programChanges(n) != nullptr;
}

const MidiLearnHandler::BindingSet& MidiLearnHandler::getProgramChangeBindings(uint8_t n) const
{
    const BindingSet* set = tables->programChanges(n);
    return set != nullptr ? *set : noBindings;
}

// The result points into the editable tables. A change made through it does not reach the audio
// thread until something calls publish.
MidiBinding* MidiLearnHandler::findBinding(int scope, int kind, int target, uint8_t number)
{
    // tableOf sends any unknown scope to the global tables and any unknown kind to program
    // changes, so noKind would search the wrong table without this check.
    if ((scope != MidiBinding::presetScope && scope != MidiBinding::globalScope) ||
        (kind != MidiBinding::controlChange && kind != MidiBinding::programChange))
        return nullptr;
    auto* entry = tableOf(scope, kind).findEntry(number);
    if (entry == nullptr)
        return nullptr;
    for (MidiBinding& binding : entry->value)
        if (binding.target == target)
            return &binding;
    return nullptr;
}

const MidiLearnHandler::BindingTable& MidiLearnHandler::getBindingTable(int scope, int kind) const
{
    // The cast only reuses the selection in tableOf, which changes nothing; the result is const
    // again.
    return const_cast<MidiLearnHandler*>(this)->tableOf(scope, kind);
}

MidiLearnHandler::BindingTable& MidiLearnHandler::tableOf(int scope, int kind)
{
    if (scope == MidiBinding::presetScope)
        return kind == MidiBinding::controlChange ? tables->programControlChanges : tables->programProgramChanges;
    return kind == MidiBinding::controlChange ? tables->globalControlChanges : tables->globalProgramChanges;
}

// ---- Audio-thread view ----------------------------------------------------

MidiLearnHandler::AudioThreadReader::AudioThreadReader(const MidiLearnHandler& handler_) noexcept : handler(handler_)
{
    // Pin the published copy: announce it, then check that it is still the
    // published one (otherwise the message thread may already have retired
    // it without seeing the announcement).
    const Tables* current = handler.publishedTables.load();
    for (;;)
    {
        // There is one slot for the announcement, so just one reader may exist at a time; a second
        // would overwrite the pin of the first. These atomics keep the default sequentially
        // consistent order, since the store here must not move behind the load that follows.
        handler.tablesInUse.store(current);
        const Tables* again = handler.publishedTables.load();
        if (again == current)
            break;
        current = again;
    }
    tables = current;
}

MidiLearnHandler::AudioThreadReader::~AudioThreadReader()
{
    // Unpins without freeing anything; deleting retired copies is left to reclaimSnapshots.
    handler.tablesInUse.store(nullptr);
}

// The queries of one reader all use the pinned copy, so their answers agree even if bindings are
// edited in between.
bool MidiLearnHandler::AudioThreadReader::hasControlChangeBindings(uint8_t n) const noexcept
{
    return tables->controlChanges(n) != nullptr;
}

const MidiLearnHandler::BindingSet&
MidiLearnHandler::AudioThreadReader::getControlChangeBindings(uint8_t n) const noexcept
{
    const BindingSet* set = tables->controlChanges(n);
    return set != nullptr ? *set : noBindings;
}

bool MidiLearnHandler::AudioThreadReader::hasProgramChangeBindings(uint8_t n) const noexcept
{
    return tables->programChanges(n) != nullptr;
}

const MidiLearnHandler::BindingSet&
MidiLearnHandler::AudioThreadReader::getProgramChangeBindings(uint8_t n) const noexcept
{
    const BindingSet* set = tables->programChanges(n);
    return set != nullptr ? *set : noBindings;
}

// Makes the edits made so far visible to the audio thread in one step. Every change to the tables
// has to end with this call, and no reader meets a half-finished edit because the copy is complete
// before the exchange.
void MidiLearnHandler::publish()
{
    const Tables* previous = publishedTables.exchange(new Tables(*tables));
    if (previous != nullptr)
        retiredTables.add(previous);
    reclaimSnapshots();
    bindingsVersion.fetch_add(1, std::memory_order_acq_rel);
}

void MidiLearnHandler::reclaimSnapshots()
{
    // Must be read after the exchange in publish. A reader that announced an old copy earlier is
    // seen here; one that announces it later finds a different published pointer and moves on.
    const Tables* inUse = tablesInUse.load();
    for (int32_t i = retiredTables.size() - 1; i >= 0; --i)
    {
        // A copy that is still pinned stays on the list for a later call.
        if (retiredTables.get(i) != inUse)
        {
            delete retiredTables.get(i);
            retiredTables.removeAt(i);
        }
    }
}

// ---- Editing --------------------------------------------------------------

MidiBinding MidiLearnHandler::removeBinding(BindingTable& table, int target, const MessageKey& key)
{
    for (auto& entry : table)
    {
        for (int32_t i = entry.value.size() - 1; i >= 0; --i)
        {
            const MidiBinding& binding = entry.value.get(i);
            if (binding.target == target && binding.number == key.number)
                return entry.value.removeAt(i);
        }
    }
    return MidiBinding();
}

MidiBinding MidiLearnHandler::removeGlobalBinding(int target, const MessageKey& key)
{
    BindingTable& table =
        key.kind == MidiBinding::controlChange ? tables->globalControlChanges : tables->globalProgramChanges;
    MidiBinding removed = removeBinding(table, target, key);
    // Nothing was removed, so there is nothing to publish, save or announce.
    if (removed.target == MidiBinding::noTarget)
        return removed;
    publish();
    saveGlobalBindings();
    notify(removed, MidiBindingChangeListener::bindingRemoved);
    return removed;
}

MidiBinding MidiLearnHandler::removeProgramBinding(int target, const MessageKey& key)
{
    BindingTable& table =
        key.kind == MidiBinding::controlChange ? tables->programControlChanges : tables->programProgramChanges;
    MidiBinding removed = removeBinding(table, target, key);
    if (removed.target == MidiBinding::noTarget)
        return removed;
    // No file is written here: preset bindings reach storage through storeProgramBindings.
    publish();
    notify(removed, MidiBindingChangeListener::bindingRemoved);
    return removed;
}

// Changes the first binding found for the target, looking through control changes before program
// changes. False means that none exists, and the global setters then skip writing the file.
bool MidiLearnHandler::setBindingRange(int scope, int target, float value, bool minimum)
{
    for (int kind : {MidiBinding::controlChange, MidiBinding::programChange})
    {
        for (auto& entry : tableOf(scope, kind))
        {
            for (MidiBinding& binding : entry.value)
            {
                if (binding.target != target)
                    continue;
                (minimum ? binding.minimum : binding.maximum) = value;
                const MidiBinding changed = binding;
                publish();
                notify(changed,
                       minimum ? MidiBindingChangeListener::minimumChanged : MidiBindingChangeListener::maximumChanged);
                return true;
            }
        }
    }
    return false;
}

void MidiLearnHandler::setGlobalBindingMinimum(int target, float value)
{
    // The file is written after the listeners have been told, because setBindingRange notifies
    // before it returns.
    if (setBindingRange(MidiBinding::globalScope, target, value, true))
        saveGlobalBindings();
}

void MidiLearnHandler::setGlobalBindingMaximum(int target, float value)
{
    if (setBindingRange(MidiBinding::globalScope, target, value, false))
        saveGlobalBindings();
}

void MidiLearnHandler::setProgramBindingMinimum(int target, float value)
{
    setBindingRange(MidiBinding::presetScope, target, value, true);
}

void MidiLearnHandler::setProgramBindingMaximum(int target, float value)
{
    setBindingRange(MidiBinding::presetScope, target, value, false);
}

void MidiLearnHandler::notify(const MidiBinding& binding, int change)
{
    // The argument may be learnTemplate, which a listener can change by starting another learn.
    // The copy lets every listener hear the same binding.
    const MidiBinding heard(binding);
    // The index advances only if the listener is still in its place: when the first of A, B, C
    // removes itself, B moves to index 0 and is called next.
    for (int32_t i = 0; i < listeners.size();)
    {
        MidiBindingChangeListener* listener = listeners.get(i);
        if (heard.scope == MidiBinding::presetScope)
            listener->programBindingsChanged(this, heard, change);
        else if (heard.scope == MidiBinding::globalScope)
            listener->globalBindingsChanged(this, heard, change);
        // A listener that removed itself leaves its place to the next one.
        if (i < listeners.size() && listeners.get(i) == listener)
            ++i;
    }
}

// ---- Preset bindings in the program ----------------------------------------

bool MidiLearnHandler::storeProgramBindings(Program& program) const
{
    // Bindings are written only over an existing entry; a program without that key is left as it
    // is.
    if (!program.hasMetadata(programBindingsKey))
        return false;
    Variant object(Variant::Type::Object);
    bindingsToJson(object, true);
    program.setMetadata(programBindingsKey, object);
    return true;
}

Result MidiLearnHandler::loadProgramBindings(const Variant& json)
{
    return readBindings(json, true);
}

void MidiLearnHandler::clearProgramBindings()
{
    // Only the preset tables are emptied, so global bindings hidden by them answer again.
    // Listeners are not told.
    tables->programControlChanges = BindingTable(16, 0.75f);
    tables->programProgramChanges = BindingTable(16, 0.75f);
    publish();
}

// ---- JSON and files ---------------------------------------------------------

String MidiLearnHandler::targetName(int32_t target) const
{
    if (MidiBinding::isCommandTarget(target))
        return MidiBinding::commandName(target);
    if (target >= 0 && target < parameters.getNumParameters())
        return parameters.getParameterName(target);
    return String();
}

void MidiLearnHandler::bindingsToJson(Variant& object, bool preset) const
{
    const int scope = preset ? MidiBinding::presetScope : MidiBinding::globalScope;
    // Indexed by kind, which works because controlChange is 0 and programChange is 1.
    const char* const memberNames[] = {"CC", "PC"};
    for (int kind : {MidiBinding::controlChange, MidiBinding::programChange})
    {
        const BindingTable& table = getBindingTable(scope, kind);
        if (table.isEmpty())
            continue;
        Variant elements(Variant::Type::Array);
        for (const auto& entry : table)
        {
            for (const MidiBinding& binding : entry.value)
            {
                const String name = targetName(binding.target);
                if (name.isNull())
                    continue; // a target without a name cannot be read back
                Variant element(Variant::Type::Object);
                Array<NamedVariant>& members = element.getObject();
                // This member has to come first, since readBindingTable finds it by position and
                // not by name. Controller 7 on a parameter called "Gain" starts as "7": "Gain",
                // followed by Min, Max, Data and Tap.
                members.add(NamedVariant(String(static_cast<unsigned int>(entry.key), "%u"), Variant(name)));
                members.add(NamedVariant("Min", Variant(static_cast<double>(binding.minimum))));
                members.add(NamedVariant("Max", Variant(static_cast<double>(binding.maximum))));
                members.add(NamedVariant("Data", binding.data));
                members.add(NamedVariant("Tap", Variant(binding.tap)));
                elements.getArray().add(element);
            }
        }
        object.getObject().setValue(memberNames[kind], elements);
    }
}

// Fails only when elements is not an array. An unusable element is skipped, so one bad entry does
// not cost the user the others.
bool MidiLearnHandler::readBindingTable(BindingTable& table, const Variant& elements, int32_t kind, int32_t scope) const
{
    if (!elements.isArray())
        return false;
    for (const Variant& element : elements.getArray())
    {
        if (!element.isObject())
            continue;
        const Array<NamedVariant>& members = element.getObject();
        if (members.isEmpty() || !members.valueAt(0).isString())
            continue;
        const int number = parseMidiNumber(members.nameAt(0));
        if (number < 0)
            continue;
        const String targetText = members.valueAt(0).getString();
        // Parameters are tried before commands, so a parameter that has the name of a command
        // wins.
        int32_t target = parameters.indexOfParameter(targetText);
        if (target == -1)
            target = MidiBinding::commandTarget(targetText);
        if (target == MidiBinding::noTarget)
            continue;
        float minimum = 0.0f;
        float maximum = 1.0f;
        if (!readRangeValue(members.getValue("Min"), minimum) || !readRangeValue(members.getValue("Max"), maximum))
            continue;
        const Variant& tapValue = members.getValue("Tap");
        const bool tap = tapValue.isBool() && tapValue.getBool();
        // Without the tap flag the range is limited to 0 to 1, so -0.5 and 1.5 become 0 and 1. A
        // tap binding keeps its values as read.
        if (!tap)
        {
            minimum = limitToUnit(minimum);
            maximum = limitToUnit(maximum);
        }
        // When two elements give the same number and target, the first one stays.
        addToTable(table, MidiBinding(scope, target, kind, number, minimum, maximum, members.getValue("Data"), tap));
    }
    return true;
}

// Builds both new tables before touching the current ones, so an error in either array leaves the
// bindings as they were.
Result MidiLearnHandler::readBindings(const Variant& json, bool preset)
{
    if (!json.isObject())
        return Result(false, "JSON root is not an Object.");
    const Array<NamedVariant>& members = json.getObject();
    const Variant& controlChanges = members.getValue("CC");
    const Variant& programChanges = members.getValue("PC");
    if (controlChanges.isNull() && programChanges.isNull())
        return Result(false, "JSON does not contain any CC or PC binding");

    const int32_t scope = preset ? MidiBinding::presetScope : MidiBinding::globalScope;
    BindingTable newControlChanges(16, 0.75f);
    if (!controlChanges.isNull() &&
        !readBindingTable(newControlChanges, controlChanges, MidiBinding::controlChange, scope))
        return Result(false, "CC array not valid.");
    BindingTable newProgramChanges(16, 0.75f);
    if (!programChanges.isNull() &&
        !readBindingTable(newProgramChanges, programChanges, MidiBinding::programChange, scope))
        return Result(false, "PC array not valid.");

    // Both tables are replaced even if the JSON has just one of the two arrays; the kind that is
    // absent ends up empty.
    tableOf(scope, MidiBinding::controlChange) = newControlChanges;
    tableOf(scope, MidiBinding::programChange) = newProgramChanges;
    publish();
    return Result(true, "OK");
}

// Writes the global bindings to a file of the caller's choice; preset bindings are not included.
Result MidiLearnHandler::exportBindingsFile(const String& path) const
{
    Variant object(Variant::Type::Object);
    bindingsToJson(object, false);
    const Result written = SafeFileOutputStream::replaceFileContent(File(path), JSON::toJsonText(object));
    if (!written.ok)
        return Result(false, String("Error writing file: ") + path +
                                 "\nCheck your user permission for the selected folder and the available drive space.");
    return Result(true, "OK");
}

Result MidiLearnHandler::saveGlobalBindings() const
{
    Variant object(Variant::Type::Object);
    bindingsToJson(object, false);
    const Result written = SafeFileOutputStream::replaceFileContent(File(globalBindingsFile), JSON::toJsonText(object));
    if (!written.ok)
        return Result(false, String("Error writing file: ") + globalBindingsFile);
    return Result(true, "OK");
}

// Replaces the global bindings in memory. It neither writes globalBindingsFile nor notifies
// listeners.
Result MidiLearnHandler::importBindingsFile(const String& path)
{
    const File file(path);
    if (!file.isExistingFile())
        return Result(false, String("File does not exist: ") + path);
    // A FIFO, a device or a huge file named like a bindings file is refused
    // without blocking and before anything is read.
    String text;
    const Result read = FileInputStream::readTextFile(file.getPath(), FileInputStream::defaultMaximumTextSize, text);
    if (!read.ok)
        return Result(false, String("Cannot read file: ") + path + ": " + read.message);
    Variant json;
    // Broken JSON and JSON without usable binding arrays get the same message; the detail from
    // readBindings is not passed on.
    if (!JSON::parseJsonText(text, json).ok || !readBindings(json, false).ok)
        return Result(false, "The selected file doesn't contain valid MIDI bindings data");
    return Result(true, "OK");
}
}
