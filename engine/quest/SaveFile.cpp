#include "quest/SaveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>
#include <type_traits>

#include "data/Quest.h"
#include "platform/IApplication.h"
#include "platform/Log.h"
#include "platform/OS.h"
#include "platform/PathTemplate.h"
#include "platform/Text.h"
#include "resources/ResourcePack.h"
#include "Scenery/scene/SceneLoadResult.h"
#include "quest/Sha1.h"
#include "quest/TextArchive.h"

namespace Orv {

using Internal::CArchiveReader;
using Internal::CArchiveWriter;
using Internal::XArchiveError;

namespace {

const int64_t kFormatVersion = 10;
// What a game read from a file may take in memory: this many bytes per byte
// of the archive, plus a fixed allowance that small files never reach. The
// dearest thing a game writes is a text: its object takes 32 bytes, and the
// shortest it is written as, an empty one, 3 ("0" and two spaces); so every
// file a game writes reads within the budget, and a file made to be
// expensive costs no more than a game of its size did.
const size_t kMemoryPerByte = 16;
const size_t kMemoryAllowance = size_t(4) << 20;
// The allocator's bookkeeping of an object made on its own (an inventory
// slot), charged on top of the object itself.
const size_t kNodeBytes = 4 * sizeof(void*) + 16;

// The classes of the archive. Their class numbers come from the order in
// which a file meets them, not from this list.
enum EClass : size_t {
    kSavedGame,
    kQuestEngine,
    kQuestSet,
    kQuestId,
    kSceneSet,
    kSceneId,
    kItemSet,
    kItemId,
    kTextSet,
    kPairSet,
    kItemWidgetPair,
    kWidgetId,
    kInventory,
    kSlotVector,
    kSlot,
    kFlagsMap,
    kFlagsPair,
    kHiddenMap,
    kHiddenPair,
    kHiddenList,
    kHiddenState,
    kHiddenId,
    kStringsMap,
    kStringsPair,
    kTextMap,
    kTextPair,
    kClassCount
};

class XIncompatible : public std::exception {};

// The archive reader with the memory the game read so far has taken; with
// a memo (LoadSnapshot's), it notes there where the scene maps' entries and
// the sets of identifiers lie in the file (data lies at file + 20), for the
// game's first save to copy them from the file as a later save copies from
// the file it built last.
class CGameReader : public CArchiveReader {
public:
    CGameReader(const char* data, size_t size, std::unique_ptr<CSnapshotMemo> memo = nullptr,
                CSnapshotMemo::TState* state = nullptr, const char* file = nullptr)
        : CArchiveReader(data, size, kClassCount), m_budget(size * kMemoryPerByte + kMemoryAllowance),
          m_owned(std::move(memo)), m_memo(state), m_file(file) {}
    // Accounts for bytes more of memory; a file that would make the game
    // take more than its budget is refused before it gets there.
    void Charge(size_t bytes) {
        if (bytes > m_budget)
            throw XArchiveError("saved game too large for its file");
        m_budget -= bytes;
    }
    CSnapshotMemo::TState* Memo() const { return m_memo; }
    // Where the next token begins, counted from the file's first byte (as
    // the writer counts its Position()); only with a memo.
    size_t Position() const { return static_cast<size_t>(Here() - m_file); }
    // The memo, for the game read, once it is read in full.
    std::unique_ptr<CSnapshotMemo> TakeMemo() {
        m_memo = nullptr;
        return std::move(m_owned);
    }

private:
    size_t m_budget;
    std::unique_ptr<CSnapshotMemo> m_owned;
    CSnapshotMemo::TState* m_memo;
    const char* m_file;
};

// What a memo keeps of an entry's value to tell that it is the same: the
// value itself (TKeptList), or nothing for a map whose every change goes
// through the game, which marks the scene changed (the flags and the texts;
// the hidden objects' lists are handed out to be changed in place).
struct TMarked {
    bool operator==(const TMarked&) const { return true; }
};
// A list kept by value: its elements lie in the map memo's pool, one block
// for every list of the map, so that keeping a large game's lists costs no
// allocation of its own for each.
template <class E>
struct TKeptList {
    typedef E TElement;
    size_t at;
    size_t size;
};

// One map's entries as the last build wrote them (CSnapshotMemo), in key
// order: what is kept of the value and where its bytes lie in the memo's file.
template <class K, class S>
struct TMapMemo {
    struct TEntry {
        K key;
        S value;
        size_t begin;
        size_t end;
    };
    std::vector<TEntry> entries;
    // The storage the next build fills, kept (as entries is) from build to
    // build: a large game's memo is made in the same pages every time.
    std::vector<TEntry> spare;
};
template <class K, class E>
struct TMapMemo<K, TKeptList<E>> {
    struct TEntry {
        K key;
        TKeptList<E> value;
        size_t begin;
        size_t end;
    };
    std::vector<TEntry> entries;
    std::vector<TEntry> spare;
    // The elements of the kept lists. A list kept as it was keeps its
    // elements where they lie; a list written anew has its elements
    // appended, and the pool is made anew, in entry order, only once the
    // elements no list holds outnumber those kept (sparePool is its
    // storage then, kept from build to build).
    std::vector<E> pool;
    std::vector<E> sparePool;
};

} // namespace

struct CSnapshotMemo::TState {
    // Two files in turn: the one the memo's bytes lie in, and the one
    // being built. -1: no file yet, or a build that did not finish. A game
    // read from a file (LoadSnapshot) has that file's bytes, digest
    // included, in files[kReadFile]: its first build copies from them what
    // is as it was read, and its second builds in their storage.
    std::string files[2];
    int last = -1;
    static constexpr int kReadFile = 1;
    // The file the memo's bytes lie in (last >= 0).
    const char* LastData() const { return files[last].data(); }
    size_t LastSize() const { return files[last].size(); }
    // The size of the file the game was read from (Reserve), if any.
    size_t expected = 0;
    TMapMemo<GuidT<GUID_SCENE>, TMarked> flags;
    TMapMemo<GuidT<GUID_SCENE>, TKeptList<CHiddenObjectIngame>> hidden;
    TMapMemo<GuidT<GUID_SCENE>, TMarked> strings;
    // The scenes whose flags or texts changed since the last build.
    CFlatSet<GuidT<GUID_SCENE>> changed;
    // The quest engine's sets of identifiers, by their place in the file.
    static constexpr int kSets = 7;
    struct TSetMemo {
        std::string elements;  // the set's identifiers, as they lie in memory
        size_t begin = 0;
        size_t end = 0;
        unsigned introduced = 0;  // its classes introduced before it
        unsigned after = 0;       // and after it
        bool kept = false;
    } sets[kSets];
    // The objectives' texts: their stamp (CQuestEngine::GetObjectivesStamp)
    // when the last build wrote them, and where those bytes lie.
    struct TTextsMemo {
        uint64_t stamp = 0;
        size_t begin = 0;
        size_t end = 0;
        bool introduced = false;  // their class introduced before them
        bool after = false;       // and after them
        bool kept = false;
    } objectives;
};

namespace {

// The archive writer of a game's file; with a memo, the scene maps' entries
// that are as they were come from the memo's last file.
class CGameWriter : public CArchiveWriter {
public:
    CGameWriter(std::string& file, size_t start, TSink sink, CSnapshotMemo::TState* memo)
        : CArchiveWriter(kClassCount, file, start, std::move(sink)), m_memo(memo) {}
    CSnapshotMemo::TState* Memo() const { return m_memo; }
    // The file the memo's entries lie in.
    const char* LastFile() const { return m_memo->LastData(); }

private:
    CSnapshotMemo::TState* m_memo;
};

// The memory an element keeps outside its own bytes.
size_t HeapBytes(const std::string& text) {
    static const size_t kInline = std::string().capacity();
    return text.capacity() > kInline ? text.capacity() + 1 : 0;
}
template <class Tag>
size_t HeapBytes(const GuidT<Tag>&) {
    return 0;
}
// Nested collections are charged element by element as they are read.
template <class T>
size_t HeapBytes(const T&) {
    return 0;
}
template <class T1, class T2>
size_t HeapBytes(const std::pair<T1, T2>& p) {
    return HeapBytes(p.first) + HeapBytes(p.second);
}

// --- plain values: one function for both directions ------------------------------

template <class A>
void Word(A& ar, uint32_t& w) {
    if constexpr (A::kReading)
        w = static_cast<uint32_t>(ar.Unsigned(0xFFFFFFFFu));
    else
        ar.Unsigned(w);
}

template <class A>
void Text(A& ar, std::string& text) {
    if constexpr (A::kReading)
        text = ar.Text();
    else
        ar.Text(text);
}

template <class A>
void Bool(A& ar, bool& b) {
    if constexpr (A::kReading)
        b = ar.Bool();
    else
        ar.Bool(b);
}

template <class A, class Tag>
void Id(A& ar, size_t cls, GuidT<Tag>& g) {
    ar.Value(cls);
    if constexpr (A::kReading) {
        Word(ar, g.a);
        Word(ar, g.b);
        Word(ar, g.c);
        Word(ar, g.d);
    } else {
        ar.Words(g.a, g.b, g.c, g.d);
    }
}

// --- collections ------------------------------------------------------------------

template <class A>
size_t Header(A& ar, size_t cls, size_t size) {
    ar.Value(cls);
    if constexpr (A::kReading) {
        size = ar.Count();
    } else {
        ar.Count(size);
    }
    ar.ItemVersion();
    return size;
}

// The elements of a sorted container read as they come, in one block: the
// count is charged before the block is made, so a count the file cannot
// back costs nothing.
template <class A, class T>
void ReserveFor(A& ar, std::vector<T>& values, size_t n) {
    ar.Charge(n * sizeof(T));
    values.reserve(n);
}

// A set of identifiers written with a memo: as the last build wrote it
// when it holds the same identifiers and the same of its classes (cls,
// elementCls) were introduced before it; else token by token.
template <class T, class F>
void RememberedSet(CGameWriter& ar, size_t cls, size_t elementCls, CFlatSet<T>& set, F element,
                   CSnapshotMemo::TState::TSetMemo& memo) {
    static_assert(std::is_trivially_copyable<T>::value && sizeof(T) == 16, "identifiers of four words");
    auto state = [&] { return (ar.Introduced(cls) ? 1u : 0u) | (ar.Introduced(elementCls) ? 2u : 0u); };
    const unsigned introduced = state();
    const char* const elements = set.empty() ? nullptr : reinterpret_cast<const char*>(&*set.begin());
    const size_t size = set.size() * sizeof(T);
    if (ar.Memo()->last >= 0 && memo.kept && memo.introduced == introduced && memo.elements.size() == size &&
        (size == 0 || std::memcmp(memo.elements.data(), elements, size) == 0)) {
        const size_t at = ar.Position();
        ar.Bytes(ar.LastFile() + memo.begin, memo.end - memo.begin);
        memo.begin = at;
        memo.end = ar.Position();
        // The class information the bytes hold, in the order it was written.
        if ((memo.after & ~introduced) & 1u)
            ar.Introduce(cls);
        if ((memo.after & ~introduced) & 2u)
            ar.Introduce(elementCls);
        return;
    }
    memo.kept = false;
    const size_t begin = ar.Position();
    Header(ar, cls, set.size());
    for (const T& v : set)
        element(ar, const_cast<T&>(v));
    memo.elements.assign(elements ? elements : "", size);
    memo.begin = begin;
    memo.end = ar.Position();
    memo.introduced = introduced;
    memo.after = state();
    memo.kept = true;
}

// A set of identifiers read with a memo: noted as RememberedSet notes the
// set it wrote, when its tokens are all as the writer writes them (see
// NotedEntries).
template <class T, class F>
void NotedSet(CGameReader& ar, size_t cls, size_t elementCls, CFlatSet<T>& set, F element,
              CSnapshotMemo::TState::TSetMemo& memo);

template <class A>
void TextSet(A& ar, CFlatSet<std::string>& set);

// The objectives' texts written with a memo: as the last build wrote them
// while their stamp is the one they had then and their class was
// introduced before them as it was then; else token by token.
void RememberedTexts(CGameWriter& ar, CFlatSet<std::string>& set, uint64_t stamp,
                     CSnapshotMemo::TState::TTextsMemo& memo) {
    const bool introduced = ar.Introduced(kTextSet);
    if (ar.Memo()->last >= 0 && memo.kept && memo.stamp == stamp && memo.introduced == introduced) {
        const size_t at = ar.Position();
        ar.Bytes(ar.LastFile() + memo.begin, memo.end - memo.begin);
        memo.begin = at;
        memo.end = ar.Position();
        // The class information the bytes hold.
        if (memo.after && !introduced)
            ar.Introduce(kTextSet);
        return;
    }
    memo.kept = false;
    const size_t begin = ar.Position();
    TextSet(ar, set);
    memo.stamp = stamp;
    memo.begin = begin;
    memo.end = ar.Position();
    memo.introduced = introduced;
    memo.after = ar.Introduced(kTextSet);
    memo.kept = true;
}

// Sets: ascending order on writing; refilled on reading.
template <class A, class T, class F>
void SetOf(A& ar, size_t cls, CFlatSet<T>& set, F element) {
    const size_t n = Header(ar, cls, set.size());
    if constexpr (A::kReading) {
        std::vector<T> values;
        ReserveFor(ar, values, n);
        for (size_t i = 0; i < n; ++i) {
            values.emplace_back();
            element(ar, values.back());
            ar.Charge(HeapBytes(values.back()));
        }
        // Written in ascending order: adopting them then costs no search.
        // Others are not as the writer writes the set.
        if (!set.Adopt(std::move(values)))
            ar.NoteUnusual();
    } else {
        // Writing only reads the element: no copy of it is made.
        for (const T& v : set)
            element(ar, const_cast<T&>(v));
    }
}

template <class T, class F>
void NotedSet(CGameReader& ar, size_t cls, size_t elementCls, CFlatSet<T>& set, F element,
              CSnapshotMemo::TState::TSetMemo& memo) {
    static_assert(std::is_trivially_copyable<T>::value && sizeof(T) == 16, "identifiers of four words");
    auto state = [&] { return (ar.Introduced(cls) ? 1u : 0u) | (ar.Introduced(elementCls) ? 2u : 0u); };
    const unsigned introduced = state();
    const size_t unusual = ar.Unusual();
    const size_t begin = ar.Position();
    memo.kept = false;
    SetOf(ar, cls, set, element);
    if (ar.Unusual() != unusual)
        return;
    memo.elements.assign(set.empty() ? "" : reinterpret_cast<const char*>(&*set.begin()), set.size() * sizeof(T));
    memo.begin = begin;
    memo.end = ar.Position();
    memo.introduced = introduced;
    memo.after = state();
    memo.kept = true;
}

// Vectors: sequence order.
template <class A, class T, class F>
void SequenceOf(A& ar, size_t cls, std::vector<T>& seq, F element) {
    const size_t n = Header(ar, cls, seq.size());
    if constexpr (A::kReading) {
        seq.clear();
        ReserveFor(ar, seq, n);
        for (size_t i = 0; i < n; ++i) {
            seq.emplace_back();
            element(ar, seq.back());
        }
    } else {
        for (auto& v : seq)
            element(ar, v);
    }
}

// A map's entries written with a memo: each entry as the last build wrote
// it when it is the same (its scene not marked changed, or its value equal)
// and every class an entry can meet (classes) is introduced, in one copy
// for a run of them; the others token by token, remembered when they
// introduced nothing.
template <class K, class V, class S, class FK, class FV>
void RememberedEntries(CGameWriter& ar, size_t pairCls, CFlatMap<K, V>& map, FK key, FV value,
                       TMapMemo<K, S>& memo, std::initializer_list<size_t> classes) {
    typedef typename TMapMemo<K, S>::TEntry TEntry;
    constexpr bool kMarked = std::is_same<S, TMarked>::value;
    const CFlatSet<K>& changed = ar.Memo()->changed;
    const char* const last = ar.Memo()->last >= 0 ? ar.LastFile() : nullptr;
    std::vector<TEntry>& old = memo.entries;
    std::vector<TEntry>& next = memo.spare;
    next.clear();
    next.reserve(map.size());
    // A list written anew and kept: its elements appended to the pool.
    // (Appending may move the pool: what is compared with it is found
    // from its beginning each time.)
    auto keep = [&memo](const auto* elements, size_t size) {
        if constexpr (kMarked) {
            return TMarked();
        } else {
            const size_t at = memo.pool.size();
            memo.pool.insert(memo.pool.end(), elements, elements + size);
            return S{at, size};
        }
    };
    if constexpr (!kMarked) {
        // A first build counts the elements it will keep.
        if (old.empty()) {
            size_t elements = 0;
            for (const auto& entry : map)
                elements += entry.second.size();
            memo.pool.clear();
            memo.pool.reserve(elements);
        }
    }
    auto was = old.begin();
    bool ready = false;
    // The run of remembered bytes not copied yet.
    size_t runBegin = 0, runEnd = 0;
    auto copyRun = [&] {
        if (runEnd > runBegin)
            ar.Bytes(last + runBegin, runEnd - runBegin);
        runBegin = runEnd = 0;
    };
    auto same = [&](const std::pair<K, V>& entry) {
        if constexpr (kMarked)
            return changed.count(entry.first) == 0;
        else
            return was->value.size == entry.second.size() &&
                   std::equal(entry.second.begin(), entry.second.end(), memo.pool.begin() + was->value.at);
    };
    const std::pair<K, V>* const mapEnd = map.empty() ? nullptr : &*map.begin() + map.size();
    for (auto& entry : map) {
        if constexpr (!kMarked) {
            // Each list lies in a block of its own: the one some entries on
            // is asked for while this one is compared.
            constexpr size_t kAhead = 16;
            if (mapEnd - &entry > std::ptrdiff_t(kAhead)) {
                const V& list = (&entry + kAhead)->second;
                if (!list.empty()) {
                    __builtin_prefetch(list.data());
                    __builtin_prefetch(&list.back());
                }
            }
        }
        while (was != old.end() && was->key < entry.first)
            ++was;
        if (!ready)
            ready = std::all_of(classes.begin(), classes.end(), [&](size_t c) { return ar.Introduced(c); });
        if (last && ready && was != old.end() && !(entry.first < was->key) && same(entry)) {
            const size_t size = was->end - was->begin;
            if (was->begin != runEnd || runEnd == runBegin) {
                copyRun();
                runBegin = was->begin;
            }
            runEnd = was->end;
            const size_t at = ar.Position() + (runEnd - runBegin) - size;
            // The list as it was keeps its elements where they lie.
            next.push_back({was->key, was->value, at, at + size});
            ++was;
            continue;
        }
        copyRun();
        const size_t introduced = ar.Introductions();
        const size_t begin = ar.Position();
        ar.Value(pairCls);
        key(ar, entry.first);
        value(ar, entry.second);
        if (ar.Introductions() == introduced) {
            if constexpr (kMarked)
                next.push_back({entry.first, TMarked(), begin, ar.Position()});
            else
                next.push_back({entry.first, keep(entry.second.data(), entry.second.size()), begin, ar.Position()});
        }
    }
    copyRun();
    old.swap(next);
    next.clear();
    if constexpr (!kMarked) {
        size_t live = 0;
        for (const TEntry& e : old)
            live += e.value.size;
        if (memo.pool.size() > 2 * live) {
            memo.sparePool.clear();
            memo.sparePool.reserve(live);
            for (TEntry& e : old) {
                const size_t at = memo.sparePool.size();
                memo.sparePool.insert(memo.sparePool.end(), memo.pool.begin() + e.value.at,
                                      memo.pool.begin() + e.value.at + e.value.size);
                e.value.at = at;
            }
            memo.pool.swap(memo.sparePool);
        }
    }
}

// A map's entries read with a memo: each entry that introduced no class
// and whose tokens are all as the writer writes them (CArchiveReader::
// Unusual) is noted with where its bytes lie, as RememberedEntries notes
// what it wrote; a hidden object list with its elements as read, as such
// a list is compared with what was read when it is written.
//
// Only the writer's own bytes are noted, not an entry of a file another
// writer made with other white space, leading zeros or its elements in
// another order, although the reader takes it and its bytes copied would
// read back as the same entry: the file a save writes is then always the
// one a fresh build gives (the one this game's saves always wrote), so
// that what a save of a game read from a file writes never depends on how
// that file was spelt (a file padded with white space elsewhere, say, would
// otherwise give a copy that its own, smaller memory budget refuses).
template <class A, class K, class V, class S, class FK, class FV>
void NotedEntries(A& ar, size_t pairCls, std::vector<std::pair<K, V>>& entries, size_t n, FK key, FV value,
                  TMapMemo<K, S>& memo) {
    memo.entries.clear();
    memo.entries.reserve(n);
    if constexpr (!std::is_same<S, TMarked>::value)
        memo.pool.clear();
    for (size_t i = 0; i < n; ++i) {
        const size_t introduced = ar.Introductions();
        const size_t unusual = ar.Unusual();
        const size_t begin = ar.Position();
        ar.Value(pairCls);
        entries.emplace_back();
        std::pair<K, V>& entry = entries.back();
        key(ar, entry.first);
        value(ar, entry.second);
        ar.Charge(HeapBytes(entry));
        if (ar.Introductions() != introduced || ar.Unusual() != unusual)
            continue;
        if constexpr (std::is_same<S, TMarked>::value) {
            memo.entries.push_back({entry.first, TMarked(), begin, ar.Position()});
        } else {
            const size_t at = memo.pool.size();
            memo.pool.insert(memo.pool.end(), entry.second.begin(), entry.second.end());
            memo.entries.push_back({entry.first, S{at, entry.second.size()}, begin, ar.Position()});
        }
    }
}

// The entries read made the map; entries out of order (no game writes them
// so) cost a buffer to sort, and are not as the writer writes the map: no
// entry of theirs is copied (a repeated key's noted bytes may not hold the
// value the map kept).
template <class A, class K, class V, class S>
void AdoptEntries(A& ar, CFlatMap<K, V>& map, std::vector<std::pair<K, V>>& entries, TMapMemo<K, S>* memo) {
    if (CFlatMap<K, V>::NeedsSorting(entries)) {
        ar.Charge(entries.size() * sizeof(std::pair<K, V>));
        ar.NoteUnusual();
        if (memo) {
            memo->entries.clear();
            if constexpr (!std::is_same<S, TMarked>::value)
                memo->pool.clear();
        }
    }
    map.Adopt(std::move(entries));
}

// Maps: each element a pair value (class information the first time), key, value.
// A writer with a memo takes the entries it can from memo.
template <class A, class K, class V, class FK, class FV, class S = TMarked>
void MapOf(A& ar, size_t cls, size_t pairCls, CFlatMap<K, V>& map, FK key, FV value,
           TMapMemo<K, S>* memo = nullptr, std::initializer_list<size_t> classes = {}) {
    const size_t n = Header(ar, cls, map.size());
    if constexpr (A::kReading) {
        std::vector<std::pair<K, V>> entries;
        ReserveFor(ar, entries, n);
        if constexpr (std::is_same<K, GuidT<GUID_SCENE>>::value) {
            if (memo) {
                NotedEntries(ar, pairCls, entries, n, key, value, *memo);
                return AdoptEntries(ar, map, entries, memo);
            }
        }
        for (size_t i = 0; i < n; ++i) {
            ar.Value(pairCls);
            entries.emplace_back();
            key(ar, entries.back().first);
            value(ar, entries.back().second);
            ar.Charge(HeapBytes(entries.back()));
        }
        AdoptEntries(ar, map, entries, memo);
    } else {
        // Only the maps by scene have memos.
        if constexpr (std::is_same<K, GuidT<GUID_SCENE>>::value) {
            if (memo) {
                RememberedEntries(ar, pairCls, map, key, value, *memo, classes);
                return;
            }
        }
        for (auto& entry : map) {
            ar.Value(pairCls);
            key(ar, entry.first);
            value(ar, entry.second);
        }
    }
}

// The memo of one of the game's maps, when ar writes with a memo.
template <class A, class M>
M* MemoOf(A& ar, M CSnapshotMemo::TState::*member) {
    return ar.Memo() ? &(ar.Memo()->*member) : nullptr;
}

template <class A>
void TextSet(A& ar, CFlatSet<std::string>& set) {
    SetOf(ar, kTextSet, set, [](A& a, std::string& t) { Text(a, t); });
}

template <class A, class Tag>
auto IdOf(size_t cls) {
    return [cls](A& a, GuidT<Tag>& g) { Id(a, cls, g); };
}

} // namespace

// --- the saved game's members, in file order ------------------------------------------

// A set of identifiers of class elementCls; slot is its memo's place.
template <class A, class Tag>
void IdSet(A& ar, size_t cls, size_t elementCls, CFlatSet<GuidT<Tag>>& set, int slot) {
    if (ar.Memo()) {
        if constexpr (A::kReading)
            NotedSet(ar, cls, elementCls, set, IdOf<A, Tag>(elementCls), ar.Memo()->sets[slot]);
        else
            RememberedSet(ar, cls, elementCls, set, IdOf<A, Tag>(elementCls), ar.Memo()->sets[slot]);
        return;
    }
    SetOf(ar, cls, set, IdOf<A, Tag>(elementCls));
}

template <class A>
void Quest::CQuestEngine::Serialize(A& ar) {
    IdSet(ar, kQuestSet, kQuestId, m_pending, 0);
    IdSet(ar, kQuestSet, kQuestId, m_active, 1);
    IdSet(ar, kQuestSet, kQuestId, m_completed, 2);
    IdSet(ar, kSceneSet, kSceneId, m_completedScenes, 3);
    IdSet(ar, kSceneSet, kSceneId, m_visited, 4);
    IdSet(ar, kItemSet, kItemId, m_foundItems, 5);
    IdSet(ar, kItemSet, kItemId, m_usedItems, 6);
    static_assert(CSnapshotMemo::TState::kSets == 7, "a memo for each set of identifiers");
    if constexpr (A::kReading) {
        TextSet(ar, m_objectives);
        m_objectivesStamp = NewStamp();
    } else if (ar.Memo()) {
        RememberedTexts(ar, m_objectives, m_objectivesStamp, ar.Memo()->objectives);
    } else {
        TextSet(ar, m_objectives);
    }
    SetOf(ar, kPairSet, m_multiUse, [](A& a, std::pair<GuidT<GUID_INVENTORY_ITEM>, GuidT<GUID_WIDGET>>& p) {
        a.Value(kItemWidgetPair);
        Id(a, kItemId, p.first);
        Id(a, kWidgetId, p.second);
    });
}

template <class A>
void CSavedGame::Serialize(A& ar) {
    ar.Value(kQuestEngine);
    m_questEngine.Serialize(ar);

    ar.Value(kInventory);
    if constexpr (A::kReading) {
        const size_t n = Header(ar, kSlotVector, 0);
        if (n > kMaxInventorySlots)
            throw XArchiveError("inventory of " + std::to_string(n) + " slots, more than " +
                                std::to_string(kMaxInventorySlots));
        m_inventory.Clear();
        for (size_t i = 0; i < n; ++i) {
            ar.Pointer(kSlot);
            GuidT<GUID_INVENTORY_ITEM> item;
            Id(ar, kItemId, item);
            ar.Charge(kNodeBytes + sizeof(void*) + sizeof(CInventorySlot));
            m_inventory.RestoreSlot(item);
        }
    } else {
        const CInventory::TSlotList& slots = m_inventory.GetSlots();
        Header(ar, kSlotVector, slots.size());
        for (const auto& slot : slots) {
            ar.Pointer(kSlot);
            GuidT<GUID_INVENTORY_ITEM> item = slot->GetUid();
            Id(ar, kItemId, item);
        }
    }

    Text(ar, m_location);
    Text(ar, m_player);
    // The name becomes the save file's name: a refused one makes the file a
    // damaged one.
    if constexpr (A::kReading) {
        std::string why;
        if (!IsPlayerNameAccepted(m_player, &why))
            throw XArchiveError(why);
    }
    MapOf(ar, kFlagsMap, kFlagsPair, m_flags, IdOf<A, GUID_SCENE>(kSceneId),
          [](A& a, CFlatSet<std::string>& s) { TextSet(a, s); }, MemoOf(ar, &CSnapshotMemo::TState::flags),
          {kFlagsPair, kSceneId, kTextSet});
    MapOf(ar, kHiddenMap, kHiddenPair, m_hiddenObjects, IdOf<A, GUID_SCENE>(kSceneId),
          [](A& a, std::vector<CHiddenObjectIngame>& list) {
              SequenceOf(a, kHiddenList, list, [](A& b, CHiddenObjectIngame& h) {
                  b.Value(kHiddenState);
                  Id(b, kHiddenId, h.uid);
                  Bool(b, h.found);
                  Bool(b, h.accessible);
              });
          },
          MemoOf(ar, &CSnapshotMemo::TState::hidden), {kHiddenPair, kSceneId, kHiddenList, kHiddenState, kHiddenId});
    MapOf(ar, kStringsMap, kStringsPair, m_strings, IdOf<A, GUID_SCENE>(kSceneId),
          [](A& a, CFlatMap<std::string, std::string>& texts) {
              MapOf(a, kTextMap, kTextPair, texts, [](A& b, std::string& k) { Text(b, k); },
                    [](A& b, std::string& v) { Text(b, v); });
          },
          MemoOf(ar, &CSnapshotMemo::TState::strings), {kStringsPair, kSceneId, kTextMap, kTextPair});

    if constexpr (A::kReading) {
        const int64_t d = ar.Number();
        if (d < 0 || d > 2)
            throw XArchiveError("bad difficulty " + std::to_string(d));
        m_difficulty = static_cast<EDifficulty>(d);
    } else {
        ar.Number(static_cast<int32_t>(m_difficulty));
    }
    Bool(ar, m_showTutorial);
    // A game read in full keeps what the reader noted for its first save,
    // from now on: every change of its scenes is marked in it.
    if constexpr (A::kReading) {
        if (ar.Memo())
            m_saveMemo = ar.TakeMemo();
    }
}

// --- writing -------------------------------------------------------------------------

std::string BuildSnapshot(CSavedGame& game) {
    std::string file;
    BuildSnapshot(game, file);
    return file;
}

namespace {

void Build(CSavedGame& game, std::string& file, CSnapshotMemo::TState* memo) {
    // The digest's place first, then the archive written over what the
    // string holds: the last file's bytes when it is kept from save to save.
    const size_t start = Internal::TStoredDigest().size();
    if (file.size() < start)
        file.resize(start);
    // Each piece of the archive is hashed where it was written.
    Internal::SHA1 sha;
    CGameWriter ar(file, start, [&sha](const char* bytes, size_t size) { sha.Input(bytes, size); }, memo);
    ar.Header();
    ar.Number(kFormatVersion);
    ar.Pointer(kSavedGame);
    game.Serialize(ar);
    ar.Flush();
    Internal::TSha1Words words{};
    sha.Result(words);
    const Internal::TStoredDigest digest = Internal::StoredDigest(words);
    std::copy(digest.begin(), digest.end(), file.begin());
}

} // namespace

void BuildSnapshot(CSavedGame& game, std::string& file) { Build(game, file, nullptr); }

namespace {

// The most storage a memo let go leaves to the next: enough for a game of
// ten thousand scenes (two files of about 3.6 MB and the notes of its maps,
// some 11 MiB in all).
const size_t kMaxKeptStorage = size_t(32) << 20;

template <class K, class S>
size_t StorageBytes(const TMapMemo<K, S>& map) {
    size_t bytes = (map.entries.capacity() + map.spare.capacity()) * sizeof(typename TMapMemo<K, S>::TEntry);
    if constexpr (!std::is_same<S, TMarked>::value)
        bytes += (map.pool.capacity() + map.sparePool.capacity()) * sizeof(typename S::TElement);
    return bytes;
}

// The blocks of a memo's storage that a memo made anew takes over.
size_t StorageBytes(const CSnapshotMemo::TState& m) {
    return m.files[0].capacity() + m.files[1].capacity() + StorageBytes(m.flags) + StorageBytes(m.hidden) +
           StorageBytes(m.strings);
}

// The storage of the memo let go last, for the next memo made. A game's
// later saves build in the storage their first one made, whose pages the
// process has touched; a game's first save (after a start, a player change)
// would otherwise build its file, a few megabytes in a large game, and its
// maps' notes in blocks new to the memo: blocks that the allocator may give
// from pages the process has never touched (or has given back), each of
// them faulted in by the save, or from pages it keeps, by the allocator's
// state at that moment. The first save after a game was let go builds in
// that game's storage instead, whatever the allocator did since. Only the
// storage is kept, emptied, never what it held, for one memo at a time, and
// only up to kMaxKeptStorage: the storage of a larger game goes with it, so
// that a run that once played a very large game does not hold that game's
// blocks for every game after it.
class CMemoShelf {
public:
    // Made once, never destroyed: a memo let go during the process's end
    // finds it still there.
    static CMemoShelf& Get() {
        static CMemoShelf* const shelf = new CMemoShelf();
        return *shelf;
    }
    void Put(std::unique_ptr<CSnapshotMemo::TState> state) {
        if (StorageBytes(*state) > kMaxKeptStorage)
            return;  // (it goes as this returns; what was kept stays)
        std::lock_guard<std::mutex> hold(m_lock);
        state.swap(m_state);
        // (what was kept before goes as this returns, outside the lock)
    }
    std::unique_ptr<CSnapshotMemo::TState> Take() {
        std::lock_guard<std::mutex> hold(m_lock);
        return std::move(m_state);
    }

private:
    std::mutex m_lock;
    std::unique_ptr<CSnapshotMemo::TState> m_state;
};

// The storage of a map's memo moved to another, empty: what it held is
// forgotten, its capacity kept.
template <class K, class S>
void TakeStorage(TMapMemo<K, S>& to, TMapMemo<K, S>& from) {
    to.entries.swap(from.entries);
    to.entries.clear();
    to.spare.swap(from.spare);
    to.spare.clear();
    if constexpr (!std::is_same<S, TMarked>::value) {
        to.pool.swap(from.pool);
        to.pool.clear();
        to.sparePool.swap(from.sparePool);
        to.sparePool.clear();
    }
}

} // namespace

CSnapshotMemo::CSnapshotMemo() : m_state(new TState()) {
    std::unique_ptr<TState> kept = CMemoShelf::Get().Take();
    if (!kept)
        return;
    // A memo made anew with the storage of the one let go: its two files
    // (whose bytes mean nothing now: a build writes over them, a read reads
    // over them) and its maps' blocks, emptied.
    TState& m = *m_state;
    for (int i = 0; i < 2; ++i)
        m.files[i].swap(kept->files[i]);
    TakeStorage(m.flags, kept->flags);
    TakeStorage(m.hidden, kept->hidden);
    TakeStorage(m.strings, kept->strings);
}

void CSnapshotMemo::SceneChanged(const GuidT<GUID_SCENE>& scene) {
    if (m_state->last >= 0)
        m_state->changed.insert(scene);
}
CSnapshotMemo::~CSnapshotMemo() { CMemoShelf::Get().Put(std::move(m_state)); }

void CSnapshotMemo::Reserve(size_t bytes) { m_state->expected = bytes; }

const std::string& CSnapshotMemo::Build(CSavedGame& game) {
    TState& m = *m_state;
    // Built into the file the memo's bytes do not lie in.
    const int into = m.last == 0 ? 1 : 0;
    auto forget = [&m] {
        m.last = -1;
        m.flags.entries.clear();
        m.hidden.entries.clear();
        m.strings.entries.clear();
        m.changed.clear();
        for (TState::TSetMemo& set : m.sets)
            set.kept = false;
    };
    if (m.last < 0)
        forget();
    // Storage for the whole file at once when the string has less than the
    // last file (or the one the game was read from) took, with room for
    // what the game gained since: a string that has it keeps its own.
    std::string& file = m.files[into];
    const size_t expect = std::max(m.expected, m.last >= 0 ? m.LastSize() : size_t(0));
    if (file.capacity() < expect)
        file.reserve(expect + expect / 16 + 4096);
    try {
        Orv::Build(game, file, &m);
    } catch (...) {
        // Some maps' memos may lie in the unfinished file: none is kept.
        forget();
        throw;
    }
    m.last = into;
    m.changed.clear();
    return m.files[into];
}

bool WriteSnapshot(const std::string& snapshot, const std::string& path, std::string& error) {
    if (snapshot.size() > kMaxSnapshotSize) {
        error = "its file would be " + std::to_string(snapshot.size()) + " bytes, more than the " +
                std::to_string(kMaxSnapshotSize >> 20) + " MiB a save file may hold";
        return false;
    }
    return OS::WriteFileAtomic(path, snapshot, error);
}

// --- reading -------------------------------------------------------------------------

namespace {

// The archive part read; with a memo (state its state, file the whole
// file's first byte), the game read keeps it for its first save.
TSnapshotResult ReadArchive(const char* data, size_t size, std::unique_ptr<CSnapshotMemo> memo,
                            CSnapshotMemo::TState* state, const char* file) {
    TSnapshotResult result;
    std::unique_ptr<CSavedGame> game;
    try {
        CGameReader ar(data, size, std::move(memo), state, file);
        ar.Header();
        if (ar.Number() != kFormatVersion)
            throw XIncompatible();
        ar.Pointer(kSavedGame);
        game.reset(new CSavedGame());
        game->SetAutosave(false);
        game->Serialize(ar);
    } catch (const XIncompatible&) {
        result.status = ESnapshotStatus::INCOMPATIBLE;
        return result;
    } catch (const XArchiveError& e) {
        result.status = ESnapshotStatus::UNREADABLE;
        result.corrupt = true;
        result.error = e.what();
        return result;
    } catch (const std::bad_alloc&) {
        result.status = ESnapshotStatus::UNREADABLE;
        result.corrupt = true;
        result.error = "out of memory";
        return result;
    }
    result.status = ESnapshotStatus::OK;
    result.game = std::move(game);
    return result;
}

} // namespace

TSnapshotResult ReadSnapshotArchive(const char* data, size_t size) {
    return ReadArchive(data, size, nullptr, nullptr, nullptr);
}

namespace {

// The whole file into bytes, over what they hold (a string that held a file
// as large keeps its storage and is not cleared first); false with a reason
// for step 7 (too large) or none (cannot open).
bool ReadWholeFile(const std::string& path, std::string& bytes, bool& tooLarge) {
    tooLarge = false;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (static_cast<uint64_t>(st.st_size) > kMaxSnapshotSize) {
        tooLarge = true;
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Read to the end, whatever the size said: the file may have changed since.
    if (bytes.size() < static_cast<size_t>(st.st_size) + 1)
        bytes.resize(static_cast<size_t>(st.st_size) + 1);
    size_t capacity = bytes.size();
    size_t done = 0;
    bool ok = true;
    for (;;) {
        if (done == capacity) {
            if (capacity > kMaxSnapshotSize) {
                tooLarge = true;
                ok = false;
                break;
            }
            capacity *= 2;
            bytes.resize(capacity);
        }
        const ssize_t n = ::read(fd, &bytes[done], capacity - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    if (ok)
        bytes.resize(done);
    else
        std::string().swap(bytes);  // (a file that grew past the limit keeps no storage that large)
    return ok;
}

// A location that leads to no scene (no folder, a folder without a scene,
// a name with "*" that no folder answers) would leave the player where the
// game asks for it (the logo) for good, or in an empty scene that is saved
// again; one that is no place to stand (a close-up, a dialog, a menu) would
// load without a way out, and one spelt otherwise than the game stores it
// without its script. The game goes to its first scene instead, as for a
// game saved before any scene; the line says which of them it was.
void ForgetUnplayableLocation(CSavedGame& game) {
    const std::string& location = game.GetLocation();
    if (location.empty())
        return;
    IResourcePack* pack = g_Application ? g_Application->GetResourcePack() : nullptr;
    const std::string stored = CSavedGame::LocationFor(location);
    const char* refused = nullptr;
    if (stored == location) {
        if (!pack || FindScene(*pack, location))
            return;
        refused = "has no scene";
    } else if (stored.empty() && IsPlainScenePath(AsciiLower(location))) {
        refused = "is no place to stand (a close-up, a dialog or a menu)";
    } else {
        refused = "is not spelt as the game stores a location";
    }
    GetAppLog().BeginError() << "Saved location " << location << " " << refused
                             << "; the game starts at its first scene";
    GetAppLog();
    game.ClearLocation();
}

TSnapshotResult Failure(ESnapshotStatus status, bool corrupt, const std::string& error) {
    TSnapshotResult r;
    r.status = status;
    r.corrupt = corrupt;
    r.error = error;
    GetAppLog().BeginError() << error;
    return r;
}

} // namespace

TSnapshotResult LoadSnapshot(const std::string& path) {
    // The file is read into the memo the reader notes the entries' places
    // in, into the storage of the file a later save builds in: the game's
    // first save copies from these bytes, its second builds over them.
    std::unique_ptr<CSnapshotMemo> memo(new CSnapshotMemo());
    CSnapshotMemo::TState* const state = memo->m_state.get();
    std::string& file = state->files[CSnapshotMemo::TState::kReadFile];
    bool tooLarge = false;
    if (!ReadWholeFile(path, file, tooLarge)) {
        if (tooLarge)
            return Failure(ESnapshotStatus::UNREADABLE, true, "SavedGame.LoadSnapshot: file too large");
        return Failure(ESnapshotStatus::CANT_OPEN, false, "ERR Can't open saved game: " + path);
    }
    const char* const bytes = file.data();
    const size_t size = file.size();
    if (size < 20)
        return Failure(ESnapshotStatus::UNREADABLE, true, "SavedGame.LoadSnapshot: file shorter than 20 bytes");

    Internal::TStoredDigest stored;
    std::memcpy(stored.data(), bytes, stored.size());
    const Internal::TSha1Words words = Internal::Sha1Digest(bytes + 20, size - 20);
    if (!Internal::DigestEquals(words, Internal::WordsOfStoredDigest(stored)))
        return Failure(ESnapshotStatus::CORRUPTED, true, "ERR Save file is corrupted: " + path);

    state->last = CSnapshotMemo::TState::kReadFile;
    TSnapshotResult result = ReadArchive(bytes + 20, size - 20, std::move(memo), state, bytes);
    switch (result.status) {
    case ESnapshotStatus::OK:
        break;
    case ESnapshotStatus::INCOMPATIBLE:
        return Failure(result.status, false, "ERR Incompatible saved game. Progress lost. " + path);
    default:
        return Failure(result.status, true, "SavedGame.LoadSnapshot: " + result.error);
    }
    // Only a game read in full touches the running game's quests: a file
    // that breaks half-way leaves them as they were.
    if (Quest::CQuestGroupedStorage* store = Quest::GetQuestStore())
        store->RestoreFileStates();
    ForgetUnplayableLocation(*result.game);
    result.game->SetAutosave(true);
    result.game->GetQuestEngine().OnLoaded();
    // Until the game changes, its file is the one just checked.
    result.game->NoteSavedFile(path, stored, size);
    return result;
}

} // namespace Orv
