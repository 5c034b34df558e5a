// Arbitrary bytes as the stored form of each serializable container, which is then used: added to,
// removed from, enumerated, trimmed, stored and loaded again.
#include "platform/Log.h"
#include "publisher/SerializableDictionary.h"
#include "publisher/SerializableTuple.h"
#include "publisher/TestDictionary.h"
#include "publisher/TestLookup.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace com::varnok::playforge;

namespace {

using Ref = std::shared_ptr<std::string>;
struct RefDictionary : SerializableDictionary<std::string, Ref> {};
struct RefLookup : SerializableLookup<std::string, Ref> {};
struct Tuple3 : SerializableTuple<std::string, Ref, std::int32_t> {};

// What a container stores it must load again, unchanged.
template <class C> void reloads(const C& c) {
    // Storing, loading into a fresh container and storing again must give equal JSON. A refused
    // load or any difference aborts, which the fuzzer reports as a crash.
    C again;
    StoredJson saved = c.toJson();
    if (!again.loadJson(saved) || again.toJson() != saved) std::abort();
}

template <class D> void useDictionary(D& d, const StoredJson& stored, typename D::Pair extra) {
    // The load result is ignored, so the steps below also run on whatever state a refused load
    // leaves.
    d.loadJson(stored);
    // Keys are gathered first because the next loop changes the dictionary, which must not happen
    // during an enumeration.
    std::vector<std::string> keys;
    for (auto e = d.GetEnumerator(); e.MoveNext();)
        keys.push_back(e.Current().Key);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // A key that was enumerated but can't be looked up is skipped.
        if (!d.ContainsKey(keys[i])) continue;
        // With three keys, the second is removed while the first and third are overwritten.
        if (i % 2)
            d.Remove(keys[i]);
        else
            d.Item(keys[i], extra.Value);
    }
    // Sets "k0" to "k4" when the extra key is "k", after the removals above.
    for (int i = 0; i < 5; ++i)
        d.Item(extra.Key + std::to_string(i), extra.Value);
    std::int32_t seen = 0;
    for (auto e = d.Keys().GetEnumerator(); e.MoveNext();)
        ++seen;
    if (seen != d.Count()) std::abort();
    std::vector<typename D::Pair> pairs(static_cast<std::size_t>(d.Count()));
    d.CopyTo(&pairs, 0);
    d.asUntyped().Contains(std::string("k"));
    reloads(d);
    d.TrimExcess();
    reloads(d);
    d.Clear();
    // Clearing first means a "k" from the input can't collide with this Add.
    d.Add(extra.Key, extra.Value);
}

template <class L, class V> void useLookup(L& l, const StoredJson& stored, const std::string& key, V value) {
    l.loadJson(stored);
    // Taken before the Add so that the enumeration below runs on a group obtained before the
    // change.
    auto before = l.Item(key);
    for (auto g = l.GetEnumerator(); g.MoveNext();) {
        for (auto e = g.Current().GetEnumerator(); e.MoveNext();)
            e.Current();
    }
    l.Add(key, value);
    // Finishing the enumeration and throwing InvalidOperationException are both accepted; another
    // exception type would escape.
    try {
        for (auto e = before.GetEnumerator(); e.MoveNext();)
            e.Current();
    } catch (const InvalidOperationException&) {
    }
    V last;
    // The key was just added, so failing to find it aborts.
    if (!l.TryGetValue(key, last)) std::abort();
    reloads(l);
    l.TrimExcess();
    reloads(l);
    l.Clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The static initializer installs the empty log sink once, on the first input.
    static bool quiet = (Morva::Platform::Log::setSink([](auto, auto) {}), true);
    (void)quiet;
    // With exceptions off, malformed text yields a discarded value, and the input ends there.
    StoredJson stored = StoredJson::parse(data, data + size, nullptr, false);
    if (stored.is_discarded()) return 0;

    TestDictionary ints;
    useDictionary(ints, stored, {"k", 7});
    RefDictionary refs;
    useDictionary(refs, stored, {"k", nullptr});
    TestLookup lookup;
    useLookup(lookup, stored, "k", std::int32_t{7});
    RefLookup refLookup;
    useLookup(refLookup, stored, "k", Ref());
    Tuple3 tuple;
    tuple.loadJson(stored);
    tuple.GetHashCode();
    tuple.ToString();
    return 0;
}
