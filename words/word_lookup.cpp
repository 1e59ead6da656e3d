// CheckWord with few passes over the bank. A "*" pattern stands for many
// plain patterns (its expansions) whose finds come out one expansion after
// the other. Expansions are taken in order a batch at a time; each record is
// tested against the batch's distinct expansions of its own length in one
// pass, and the finds are then written out in expansion order until the list
// is full. Neither the expansions nor the finds are ever held all at once.
#include "words/word_lookup.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <new>
#include <string_view>
#include <tuple>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/log.h"
#include "words/word_bank.h"

namespace wf {

namespace {

constexpr int kMaxStarLetters = 12;

// A plain pattern (no "*") as the record test needs it: a record fits when
// (R & m) == p chunk by chunk and it unpacks to exactly `length` characters.
struct PlainPattern {
    uint32_t p[3] = {0, 0, 0};
    uint32_t m[3] = {0, 0, 0};
    uint32_t length = 0;

    auto Key() const { return std::tie(p[0], p[1], p[2], m[0], m[1], m[2], length); }
    bool operator<(const PlainPattern& other) const { return Key() < other.Key(); }
};

// Only called with expansions, which are at most 18 characters long.
PlainPattern PackPlain(const std::string& pattern) {
    PlainPattern plain;
    plain.length = uint32_t(pattern.size());
    for (size_t pos = 0; pos < pattern.size(); ++pos) {
        unsigned char c = static_cast<unsigned char>(pattern[pos]);
        if (c >= 'a' && c <= 'z') c = uint8_t(c - 'a' + 'A');
        // Only letters constrain; "?" and every other character match anything.
        if (c < 'A' || c > 'Z') continue;
        int shift = 5 * int(pos % 6);
        plain.p[pos / 6] |= uint32_t(c - 64) << shift;
        plain.m[pos / 6] |= 31u << shift;
    }
    return plain;
}

// The pattern cut at its "*": segment 0, then one more segment after each.
std::vector<std::string_view> Segments(const std::string& pattern) {
    std::vector<std::string_view> segments;
    std::string_view rest = pattern;
    for (size_t star; (star = rest.find('*')) != std::string_view::npos; rest.remove_prefix(star + 1))
        segments.push_back(rest.substr(0, star));
    segments.push_back(rest);
    return segments;
}

// Every expansion of the "*" in order, first "*" slowest, handed to `take`
// until it returns false. Expansions longer than a record can hold find
// nothing and are left out, and so is all the work below them, which keeps
// long patterns cheap.
template <typename Take>
bool Expand(const std::vector<std::string_view>& segments, size_t next, std::string& built, Take& take) {
    if (built.size() + segments[next].size() > size_t(kWordMaxLetters)) return true;
    size_t keep = built.size();
    built += segments[next];
    bool more = true;
    if (next + 1 == segments.size()) {
        more = take(built);
    } else {
        for (int n = 0; more && n <= kMaxStarLetters && built.size() + size_t(n) <= size_t(kWordMaxLetters); ++n) {
            built.append(size_t(n), '?');
            more = Expand(segments, next + 1, built, take);
            built.resize(built.size() - size_t(n));
        }
    }
    built.resize(keep);
    return more;
}

// The five-bit fields in which a and b differ, all five bits of each set.
uint32_t FieldsThatDiffer(uint32_t a, uint32_t b) { return NonZeroFields(a ^ b) * 31u; }

bool Fits(const PlainPattern& test, uint32_t r0, uint32_t r1, uint32_t r2) {
    // One branch for the three chunks: the outcome is what is predictable.
    return (((r0 & test.m[0]) ^ test.p[0]) | ((r1 & test.m[1]) ^ test.p[1]) | ((r2 & test.m[2]) ^ test.p[2])) == 0;
}

// A record that fitted, kept whole: unpacking it later then needs no second
// trip to a bank that is long out of the cache by then.
struct Record {
    uint32_t c[3];
};

// The chunk to test first: the first one that holds a letter.
int FirstLetterChunk(const PlainPattern& plain) {
    for (int c = 0; c < 3; ++c)
        if (plain.m[c] != 0) return c;
    return 0;
}

// One plain pattern: one chunk rejects nearly every record, so the loop is a
// load, a mask and a well-predicted branch per record.
void ScanOne(const PlainPattern& plain, std::vector<Record>& records) {
    const int f = FirstLetterChunk(plain);
    const uint32_t pf = plain.p[f], mf = plain.m[f];
    for (uint32_t k = 0; k < kWordScanRecords; ++k) {
        if ((WordChunk(k, f) & mf) != pf) continue;
        uint32_t r0 = WordChunk(k, 0), r1 = WordChunk(k, 1), r2 = WordChunk(k, 2);
        if (Fits(plain, r0, r1, r2) && uint32_t(PackedLength(r0, r1, r2)) == plain.length) records.push_back({{r0, r1, r2}});
    }
}

// ------------------------------------------------------- many patterns

constexpr uint32_t kBlockRecords = 1024;  // 12 KB: still in L1 for the second look

// The patterns of one lookup laid out for the scan.
struct ScanPlan {
    PlainPattern common;  // the letters every pattern has at the same place
    uint32_t minLength = 0, maxLength = 0;
    std::vector<PlainPattern> tests;  // by length, then in pattern order
    std::vector<uint32_t> patternOfTest;
    // Tests of length L are [firstOfLength[L], firstOfLength[L + 1]).
    uint32_t firstOfLength[kWordMaxLetters + 2] = {};
};

ScanPlan PlanScan(const std::vector<PlainPattern>& patterns) {
    ScanPlan plan;
    // Letters all patterns have at the same place (such as the fixed start
    // before the first "*") reject most records before their length is counted.
    plan.common = patterns.front();
    plan.minLength = plan.maxLength = patterns.front().length;
    for (const PlainPattern& plain : patterns) {
        for (int c = 0; c < 3; ++c) plan.common.m[c] &= plain.m[c] & ~FieldsThatDiffer(plain.p[c], plan.common.p[c]);
        plan.minLength = std::min(plan.minLength, plain.length);
        plan.maxLength = std::max(plan.maxLength, plain.length);
    }
    for (int c = 0; c < 3; ++c) plan.common.p[c] &= plan.common.m[c];

    for (uint32_t len = 0; len <= uint32_t(kWordMaxLetters) + 1; ++len) {
        plan.firstOfLength[len] = uint32_t(plan.tests.size());
        for (uint32_t i = 0; i < patterns.size() && len <= uint32_t(kWordMaxLetters); ++i) {
            if (patterns[i].length != len) continue;
            plan.tests.push_back(patterns[i]);
            plan.patternOfTest.push_back(i);
        }
    }
    return plan;
}

// Records of a block worth a second look: they have the common letters and a
// length some pattern has.
struct Candidates {
    uint32_t count = 0;
    uint16_t index[kBlockRecords];  // within the block
    uint8_t length[kBlockRecords];
};

#if defined(__SSE2__)
inline __m128i NonZeroFieldsX4(__m128i c) {
    __m128i any = _mm_or_si128(_mm_or_si128(c, _mm_srli_epi32(c, 1)),
                               _mm_or_si128(_mm_srli_epi32(c, 2), _mm_srli_epi32(c, 3)));
    return _mm_and_si128(_mm_or_si128(any, _mm_srli_epi32(c, 4)), _mm_set1_epi32(0x02108421));
}
#endif

void FindCandidates(const ScanPlan& plan, uint32_t k0, uint32_t count, Candidates& out) {
    const PlainPattern& c = plan.common;
    out.count = 0;
    uint32_t i = 0;
    auto consider = [&](uint32_t at, uint32_t r0, uint32_t r1, uint32_t r2) {
        if (!Fits(c, r0, r1, r2)) return;
        uint32_t len = uint32_t(PackedLength(r0, r1, r2));
        if (len < plan.minLength || len > plan.maxLength) return;
        out.index[out.count] = uint16_t(at);
        out.length[out.count++] = uint8_t(len);
    };
    if ((c.m[0] | c.m[1] | c.m[2]) != 0) {
        // A common letter (the C of C*T) rejects most records on one chunk,
        // with a branch that is nearly always taken. (Local copies: the byte
        // stores below could alias the plan's fields.)
        const int f = FirstLetterChunk(c);
        const uint32_t mf = c.m[f], pf = c.p[f];
        for (; i < count; ++i) {
            uint32_t k = k0 + i;
            if ((WordChunk(k, f) & mf) == pf) consider(i, WordChunk(k, 0), WordChunk(k, 1), WordChunk(k, 2));
        }
        return;
    }
#if defined(__SSE2__)
    // No common letter (*ING): every record needs its length, so count four
    // at a time.
    if constexpr (std::endian::native == std::endian::little) {
        const __m128i belowMin = _mm_set1_epi32(int(plan.minLength) - 1);
        const __m128i aboveMax = _mm_set1_epi32(int(plan.maxLength) + 1);
        for (; i + 4 <= count; i += 4) {
            const uint8_t* at = WordBank + size_t(k0 + i) * kWordRecordBytes;
            // Four records are twelve chunks in three registers; regroup them
            // so that each register holds one chunk of all four records.
            __m128 v0 = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
            __m128 v1 = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16)));
            __m128 v2 = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 32)));
            __m128 t = _mm_shuffle_ps(v1, v2, _MM_SHUFFLE(1, 1, 2, 2));  // v1[2] v1[2] v2[1] v2[1]
            __m128i c0 = _mm_castps_si128(_mm_shuffle_ps(v0, t, _MM_SHUFFLE(2, 0, 3, 0)));
            __m128 a = _mm_shuffle_ps(v0, v1, _MM_SHUFFLE(0, 0, 1, 1));  // v0[1] v0[1] v1[0] v1[0]
            __m128 b = _mm_shuffle_ps(v1, v2, _MM_SHUFFLE(2, 2, 3, 3));  // v1[3] v1[3] v2[2] v2[2]
            __m128i c1 = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
            __m128 d = _mm_shuffle_ps(v0, v1, _MM_SHUFFLE(1, 1, 2, 2));  // v0[2] v0[2] v1[1] v1[1]
            __m128i c2 = _mm_castps_si128(_mm_shuffle_ps(d, v2, _MM_SHUFFLE(3, 0, 2, 0)));

            __m128i sum = _mm_add_epi32(_mm_add_epi32(NonZeroFieldsX4(c0), NonZeroFieldsX4(c1)), NonZeroFieldsX4(c2));
            // Fields at bits 0, 5 ... 25 hold 0-3 each; fold them into bits 0-4.
            sum = _mm_add_epi32(sum, _mm_srli_epi32(sum, 15));
            sum = _mm_add_epi32(_mm_add_epi32(sum, _mm_srli_epi32(sum, 5)), _mm_srli_epi32(sum, 10));
            __m128i len = _mm_and_si128(sum, _mm_set1_epi32(31));
            __m128i pass = _mm_and_si128(_mm_cmpgt_epi32(len, belowMin), _mm_cmplt_epi32(len, aboveMax));
            int lanes = _mm_movemask_ps(_mm_castsi128_ps(pass));
            alignas(16) uint32_t lengths[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(lengths), len);
            for (int lane = 0; lane < 4; ++lane) {
                // Written always, kept only for a passing lane: no branch.
                out.index[out.count] = uint16_t(i + uint32_t(lane));
                out.length[out.count] = uint8_t(lengths[lane]);
                out.count += uint32_t(lanes >> lane) & 1u;
            }
        }
    }
#endif
    for (; i < count; ++i) {
        uint32_t k = k0 + i;
        consider(i, WordChunk(k, 0), WordChunk(k, 1), WordChunk(k, 2));
    }
}

struct TestFind {
    uint32_t test;
    Record record;
};

// Many plain patterns in one pass; finds in bank order. Gives up (false)
// once more than `cap` finds are held.
bool ScanMany(const ScanPlan& plan, std::vector<TestFind>& found, size_t cap) {
    Candidates candidates;
    const PlainPattern* tests = plan.tests.data();
    for (uint32_t k0 = 0; k0 < kWordScanRecords; k0 += kBlockRecords) {
        if (found.size() > cap) return false;
        uint32_t count = std::min<uint32_t>(kBlockRecords, uint32_t(kWordScanRecords) - k0);
        FindCandidates(plan, k0, count, candidates);
        for (uint32_t n = 0; n < candidates.count; ++n) {
            uint32_t k = k0 + candidates.index[n], len = candidates.length[n];
            uint32_t r0 = WordChunk(k, 0), r1 = WordChunk(k, 1), r2 = WordChunk(k, 2);
            for (uint32_t t = plan.firstOfLength[len]; t < plan.firstOfLength[len + 1]; ++t)
                if (Fits(tests[t], r0, r1, r2)) found.push_back({t, {{r0, r1, r2}}});
        }
    }
    return found.size() <= cap;
}

// The finds of each distinct plain pattern in bank order: pattern i found
// records[start[i]] to records[start[i + 1] - 1].
struct Finds {
    std::vector<Record> records;
    std::vector<uint32_t> start;
};

// False when the patterns have more than `cap` finds between them (one
// pattern never does: it fits each record at most once).
bool ScanBank(const std::vector<PlainPattern>& patterns, size_t cap, Finds& finds) {
    finds.records.clear();
    finds.start.assign(patterns.size() + 1, 0);
    if (patterns.size() == 1) {
        ScanOne(patterns.front(), finds.records);
        finds.start[1] = uint32_t(finds.records.size());
    } else if (patterns.size() > 1) {
        ScanPlan plan = PlanScan(patterns);
        std::vector<TestFind> found;
        if (!ScanMany(plan, found, cap)) return false;
        // A stable counting sort by pattern keeps bank order within each.
        for (const TestFind& find : found) ++finds.start[plan.patternOfTest[find.test] + 1];
        for (size_t i = 1; i < finds.start.size(); ++i) finds.start[i] += finds.start[i - 1];
        std::vector<uint32_t> next(finds.start.begin(), finds.start.end() - 1);
        finds.records.resize(found.size());
        for (const TestFind& find : found) finds.records[next[plan.patternOfTest[find.test]]++] = find.record;
    }
    return true;
}

// Expansions per batch: one pass over the bank serves them all.
constexpr size_t kBatchExpansions = 16384;
// Finds one pass may hold (16 bytes each while scanning); a batch whose
// distinct expansions have more is halved until they fit.
constexpr size_t kScanCap = size_t(1) << 21;
// Finds kept between batches for expansions that come back (the same plain
// pattern recurs throughout a pattern with several "*").
constexpr size_t kKnownCap = size_t(1) << 20;

// Writes the finds of the expansions, in order, into WordMatches until it
// holds kWordMaxFinds.
class Collector {
public:
    // False once the list is full: no later expansion can add anything.
    bool Take(const std::string& expansion) {
        pending_.push_back(PackPlain(expansion));
        if (pending_.size() == kBatchExpansions) Flush();
        return !cut_;
    }

    void Flush() {
        if (!pending_.empty() && !cut_) FlushRange(0, pending_.size());
        pending_.clear();
    }

    bool Cut() const { return cut_; }

private:
    struct Span {
        uint32_t first, count;
    };

    std::vector<PlainPattern> pending_;
    std::map<PlainPattern, Span> known_;
    std::vector<Record> knownRecords_;
    bool cut_ = false;

    void FlushRange(size_t begin, size_t end) {
        std::map<PlainPattern, uint32_t> local;
        std::vector<PlainPattern> toScan;
        for (size_t i = begin; i < end; ++i)
            if (!known_.count(pending_[i]) && local.emplace(pending_[i], uint32_t(toScan.size())).second)
                toScan.push_back(pending_[i]);
        Finds finds;
        if (!ScanBank(toScan, kScanCap, finds)) {
            // One expansion alone always fits, so the halving ends.
            size_t middle = begin + (end - begin) / 2;
            FlushRange(begin, middle);
            if (!cut_) FlushRange(middle, end);
            return;
        }
        for (size_t i = begin; i < end && !cut_; ++i) {
            auto seen = known_.find(pending_[i]);
            if (seen != known_.end()) {
                Emit(knownRecords_.data() + seen->second.first, seen->second.count);
            } else {
                uint32_t list = local.at(pending_[i]);
                Emit(finds.records.data() + finds.start[list], finds.start[list + 1] - finds.start[list]);
            }
        }
        for (const auto& [plain, list] : local) {
            uint32_t count = finds.start[list + 1] - finds.start[list];
            if (knownRecords_.size() + count > kKnownCap) continue;
            known_.emplace(plain, Span{uint32_t(knownRecords_.size()), count});
            knownRecords_.insert(knownRecords_.end(), finds.records.begin() + finds.start[list],
                                 finds.records.begin() + finds.start[list + 1]);
        }
    }

    void Emit(const Record* records, uint32_t count) {
        for (uint32_t f = 0; f < count; ++f) {
            if (WordMatches.size() >= kWordMaxFinds) {
                cut_ = true;
                return;
            }
            WordMatches.push_back({UnpackWord(records[f].c[0], records[f].c[1], records[f].c[2])});
        }
    }
};

// True when the list was cut at kWordMaxFinds.
bool FindAll(const std::string& pattern) {
    Collector collector;
    auto take = [&collector](const std::string& expansion) { return collector.Take(expansion); };
    std::string built;
    Expand(Segments(pattern), 0, built, take);
    collector.Flush();
    return collector.Cut();
}

}  // namespace

std::string CheckWord(const std::string& pattern, int top) {
    if (top == 1) {
        WordMatches.clear();
        WordMatchesCut = false;
    }
    uint32_t t0 = DebugClockMs();
    try {
        if (FindAll(pattern)) {
            WordMatchesCut = true;
            DebugLine("Check cut : \"" + pattern + "\" has more finds than the " + std::to_string(kWordMaxFinds) +
                      " the list holds");
        }
    } catch (const std::bad_alloc&) {
        // The list is bounded, but a small machine may still not have room
        // for it: the caller gets an empty list rather than a dead program.
        std::vector<WordType>().swap(WordMatches);
        DebugLine("Check failed : not enough memory for the finds of \"" + pattern + "\"");
        return {};
    }
    if (top == 1) DebugLine("Check took " + std::to_string(DebugClockMs() - t0) + " millisecs");
    return {};
}

}  // namespace wf
