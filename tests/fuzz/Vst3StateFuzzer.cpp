// Fuzz target: lumbra-vst3's setState, through the raw VST3 interface, as a
// host hands over a state block from a project file.  The module is loaded
// once; each input is given to the same component as its state, then the
// component's own state is asked for, and that state must load again.

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
using namespace Steinberg;

/** A memory stream as hosts hand to getState and setState; it lives on the
    stack, so its reference count never deletes it. */
class MemoryStream  : public IBStream,
                      public ISizeableStream
{
public:
    // Copies the input, so the stream reads its own bytes from position zero.
    MemoryStream() = default;
    MemoryStream (const std::uint8_t* data, std::size_t size) : bytes (data, data + size) {}

    const std::vector<std::uint8_t>& getBytes() const noexcept  { return bytes; }

    // IBStream and FUnknown get the IBStream base and ISizeableStream its own base; any other ID
    // clears obj and answers kNoInterface.
    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual (iid, IBStream::iid) || FUnknownPrivate::iidEqual (iid, FUnknown::iid))
            *obj = static_cast<IBStream*> (this);
        else if (FUnknownPrivate::iidEqual (iid, ISizeableStream::iid))
            *obj = static_cast<ISizeableStream*> (this);
        else
            return (*obj = nullptr, kNoInterface);

        // A successful query hands out a reference, as FUnknown requires; the count only moves and
        // never frees the stream.
        addRef();
        return kResultOk;
    }

    uint32 PLUGIN_API addRef() override   { return ++refCount; }
    uint32 PLUGIN_API release() override  { return --refCount; }

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        // Reads what is left, up to numBytes, and never less than zero: with 10 bytes at position
        // 8, a read of 5 gives 2, then 0, and a negative numBytes reads nothing; a short read is
        // seen only through numBytesRead.
        const auto count = (int32) std::clamp<int64> ((int64) bytes.size() - position, 0, std::max (numBytes, 0));
        std::memcpy (buffer, bytes.data() + position, (size_t) count);
        position += count;

        if (numBytesRead != nullptr)
            *numBytesRead = count;

        return kResultOk;
    }

    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        if (numBytes < 0)
            return kInvalidArgument;

        // Writing past the end grows the stream; writing 3 bytes at position 4 of 10 only
        // overwrites.
        if ((size_t) position + (size_t) numBytes > bytes.size())
            bytes.resize ((size_t) position + (size_t) numBytes);

        std::memcpy (bytes.data() + position, buffer, (size_t) numBytes);
        position += numBytes;

        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;

        return kResultOk;
    }

    tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
    {
        // kIBSeekSet counts from 0, kIBSeekCur from the position, any other mode from the end, and
        // the result is clamped to the stream: on 10 bytes, -3 from the end gives 7 and 20 from
        // the start gives 10.
        const auto base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? position : (int64) bytes.size();
        position = std::clamp<int64> (base + pos, 0, (int64) bytes.size());

        if (result != nullptr)
            *result = position;

        return kResultTrue;
    }

    tresult PLUGIN_API tell (int64* pos) override
    {
        if (pos == nullptr)
            return kInvalidArgument;

        *pos = position;
        return kResultTrue;
    }

    tresult PLUGIN_API getStreamSize (int64& size) override  { size = (int64) bytes.size(); return kResultTrue; }
    tresult PLUGIN_API setStreamSize (int64 size) override   { bytes.resize ((size_t) size); return kResultTrue; }

private:
    std::vector<std::uint8_t> bytes;
    int64 position = 0;
    // Starts at one for the stack owner; nothing acts on it reaching zero.
    uint32 refCount = 1;
};

// Aborts after naming the failure, so the fuzzer records the input as a crash.
[[noreturn]] void fail (const char* what)
{
    std::fprintf (stderr, "Vst3StateFuzzer: %s\n", what);
    std::abort();
}

/** The module's audio component, made once for the whole run. */
Vst::IComponent* makeComponent()
{
    // RTLD_NOW resolves all of the module's symbols at once, so an unresolved one stops the run
    // here rather than during an input.
    auto* library = dlopen (LUMBRA_VST3_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);

    if (library == nullptr)
        fail (dlerror());

    using ModuleEntry = bool (*) (void*);
    auto* moduleEntry = reinterpret_cast<ModuleEntry> (dlsym (library, "ModuleEntry"));
    auto* getFactory = reinterpret_cast<GetFactoryProc> (dlsym (library, "GetPluginFactory"));

    if (moduleEntry == nullptr || getFactory == nullptr || ! moduleEntry (library))
        fail ("the module has no VST3 entry points");

    auto* factory = getFactory();

    // Takes the first class of category Audio Module Class; one that makes no component aborts the
    // run rather than moving on.
    for (int32 i = 0; factory != nullptr && i < factory->countClasses(); ++i)
    {
        PClassInfo info {};

        if (factory->getClassInfo (i, &info) != kResultOk || std::strcmp (info.category, "Audio Module Class") != 0)
            continue;

        void* component = nullptr;

        if (factory->createInstance (info.cid, Vst::IComponent::iid, &component) != kResultOk)
            fail ("the component class makes no component");

        auto* result = static_cast<Vst::IComponent*> (component);
        // Initialised with no host context; its answer is not checked.
        result->initialize (nullptr);
        return result;
    }

    // Reached when there is no factory or no class of that category; fail never returns, so no
    // value is needed.
    fail ("the module offers no audio component");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // Made on the first input only; every later input goes to the same component, so each input
    // replaces the state the previous one left.
    static auto* component = makeComponent();

    MemoryStream hostState (data, size);
    // Any answer is accepted: a refused input is no failure, only a crash or the checks below are.
    component->setState (&hostState);

    MemoryStream ownState;

    if (component->getState (&ownState) != kResultOk)
        fail ("getState failed");

    // What the module wrote must load again, to the same state.
    MemoryStream again (ownState.getBytes().data(), ownState.getBytes().size());

    if (component->setState (&again) != kResultTrue)
        fail ("the module refused its own state");

    MemoryStream check;
    component->getState (&check);

    // A second save must match the first byte for byte, so loading its own state changes nothing.
    if (check.getBytes() != ownState.getBytes())
        fail ("the module's own state did not read back to the same bytes");

    return 0;
}
