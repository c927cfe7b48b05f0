/*
 * Parses catalogue text into records, edits and orders them in memory, and writes them back as
 * text. Loading goes line by line through TLineReader and SetCSVLine; saving goes through
 * AppendCSVLine, which quotes what the parser would otherwise split. A record keeps its fields in
 * one buffer with end offsets, so changing one field shifts the later ones and invalidates views
 * taken earlier. The database holds its records by pointer, so sorting moves pointers while the
 * field text, and the views the sort keys hold into it, stay in place.
 */
#include "catalogue/catalogue_db.h"

#include "base/atomic_file.h"
#include "base/names.h"
#include "base/orvel_error.h"
#include "base/text_lines.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace orvel {

namespace {

// A "blank" in the catalogue file is any byte from 0x00 to 0x20.
inline bool IsBlank(char c)
{
    // The cast matters where char is signed: the bytes of non-ASCII UTF-8 text would be negative
    // there and would count as blanks.
    return static_cast<unsigned char>(c) <= 0x20;
}

// In SetCSVLine a blank or a comma ends an unquoted value, and a leading quote opens a quoted one.
// An empty field needs no quotes, because two commas in a row read back as an empty value.
inline bool NeedsQuotes(std::string_view field)
{
    for (char c : field)
        if (IsBlank(c) || c == '"' || c == ',')
            return true;
    return false;
}

void CheckRecordSize(std::size_t bytes)
{
    // Field offsets are 32-bit; no real catalogue line comes near this.
    if (bytes > std::numeric_limits<std::uint32_t>::max())
        throw TOrvelError(ErrorText(QT_TRANSLATE_NOOP("TOrvelError", "Out of memory while expanding memory stream")));
}

inline int CompareBytes(std::string_view a, std::string_view b)
{
    // char_traits<char> compares as unsigned bytes.
    const int c = a.compare(b);
    // Reduced to -1, 0 or 1, so that CompareRecords can negate the result without overflow.
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The first eight bytes of a key, big-endian and zero-padded, so that most
// comparisons during a sort never touch the records themselves.
inline std::uint64_t KeyPrefix(std::string_view s)
{
    // "AB" gives 0x4142000000000000. Prefixes that differ order as the full keys do, but equal
    // ones settle nothing ("ABCDEFGH1" and "ABCDEFGH2" share theirs), so the caller must then
    // compare the whole fields.
    std::uint64_t v = 0;
    const std::size_t n = std::min<std::size_t>(s.size(), 8);
    for (std::size_t i = 0; i < 8; ++i)
        v = (v << 8) | (i < n ? static_cast<unsigned char>(s[i]) : 0u);
    return v;
}

} // namespace

// ---------------------------------------------------------------------------
// TOrvelDBRecord

void TOrvelDBRecord::SetField(int index, std::string_view value)
{
    const std::uint32_t begin = index == 0 ? 0 : end_[index - 1];
    const std::uint32_t oldLength = end_[index] - begin;
    // Checked before the buffer or the offsets change, so a refused value leaves the record as it
    // was.
    CheckRecordSize(data_.size() - oldLength + value.size());
    data_.replace(begin, oldLength, value);
    const std::uint32_t newLength = static_cast<std::uint32_t>(value.size());
    // The ends from index onwards all move by the same amount: State going from "" to "+" raises
    // all eleven by 1. Subtracting first cannot wrap, since each of these ends is at least
    // oldLength.
    for (int i = index; i < FieldCount; ++i)
        end_[i] = end_[i] - oldLength + newLength;
}

void TOrvelDBRecord::AppendCSVLine(std::string& out) const
{
    for (int i = 0; i < FieldCount; ++i) {
        if (i > 0)
            out += ',';
        const std::string_view field = GetField(i);
        if (!NeedsQuotes(field)) {
            out += field;
            continue;
        }
        out += '"';
        std::size_t from = 0;
        // Each pass copies up to and including a quote, then adds a second one. The field say "hi"
        // is written as "say ""hi""", the last of the three closing quotes being the one that ends
        // the value.
        for (std::size_t q; (q = field.find('"', from)) != std::string_view::npos; from = q + 1) {
            out.append(field.substr(from, q + 1 - from));
            out += '"';
        }
        out.append(field.substr(from));
        out += '"';
    }
}

std::string TOrvelDBRecord::GetCSVLine() const
{
    std::string line;
    line.reserve(data_.size() + 2 * FieldCount);
    AppendCSVLine(line);
    return line;
}

void TOrvelDBRecord::SetCSVLine(std::string_view line)
{
    CheckRecordSize(line.size());
    // Values never grow in reading, so the line's length bounds the buffer.
    std::string data;
    data.reserve(line.size());
    std::array<std::uint32_t, FieldCount> ends{};
    int count = 0;
    auto endValue = [&] { ends[count++] = static_cast<std::uint32_t>(data.size()); };

    const std::size_t n = line.size();
    std::size_t pos = 0;
    while (pos < n && count < FieldCount) {
        // A comma is skipped only once a value has been read, so a line that starts with "," gets
        // an empty first value. The comma is optional: blanks alone also separate values, and a b
        // reads as two.
        if (count > 0 && line[pos] == ',')
            ++pos;
        while (pos < n && IsBlank(line[pos]))
            ++pos;
        if (pos < n) {
            if (line[pos] == '"') {
                ++pos;
                for (;;) {
                    const std::size_t q = line.find('"', pos);
                    if (q == std::string_view::npos) {
                        // No closing quote: the value runs to the end of the line.
                        data.append(line.substr(pos));
                        pos = n;
                        break;
                    }
                    data.append(line.substr(pos, q - pos));
                    // A doubled quote inside a quoted value stands for one quote and reading goes
                    // on; a single one closes the value. So "a""b" reads as a"b.
                    if (q + 1 < n && line[q + 1] == '"') {
                        data += '"';
                        pos = q + 2;
                    } else {
                        pos = q + 1;
                        break;
                    }
                }
            } else {
                const std::size_t from = pos;
                while (pos < n && !IsBlank(line[pos]) && line[pos] != ',')
                    ++pos;
                data.append(line.substr(from, pos - from));
            }
            endValue();
        } else if (count > 0) {
            endValue(); // a line that ends with "," has a last, empty value
        }
        while (pos < n && IsBlank(line[pos]))
            ++pos;
    }
    // The count is also the index of the first value not found: a line with ten values throws with
    // 10, an empty line with 0. Text after the eleventh value is ignored.
    if (count < FieldCount)
        ThrowListIndexError(count);
    // Buffer and offsets are replaced together, and only after the whole line was accepted; this
    // is what keeps the record unchanged on a throw.
    data_ = std::move(data);
    end_ = ends;
}

void TOrvelDBRecord::Assign(const TOrvelDBRecord& source)
{
    data_ = source.data_;
    end_ = source.end_;
}

std::unique_ptr<TOrvelDBRecord> TOrvelDBRecord::CloneRecord(const TOrvelDBRecord& source)
{
    auto clone = std::make_unique<TOrvelDBRecord>();
    clone->Assign(source);
    return clone;
}

int CompareRecords(const TOrvelDBRecord& a, const TOrvelDBRecord& b, int fieldIndex, bool ascending)
{
    int c = CompareBytes(a.GetField(fieldIndex), b.GetField(fieldIndex));
    if (c == 0)
        c = CompareBytes(a.GetField(Number), b.GetField(Number));
    return ascending ? c : -c;
}

// ---------------------------------------------------------------------------
// TOrvelDatabase

TOrvelDBRecord& TOrvelDatabase::GetRecord(int index)
{
    if (index < 0 || index >= Count())
        ThrowListIndexError(index);
    return *records_[static_cast<std::size_t>(index)];
}

const TOrvelDBRecord& TOrvelDatabase::GetRecord(int index) const
{
    if (index < 0 || index >= Count())
        ThrowListIndexError(index);
    return *records_[static_cast<std::size_t>(index)];
}

void TOrvelDatabase::Add(std::unique_ptr<TOrvelDBRecord> record)
{
    records_.push_back(std::move(record));
}

void TOrvelDatabase::Clear()
{
    records_.clear();
}

void TOrvelDatabase::Assign(const TOrvelDatabase& source)
{
    // Clear would otherwise destroy the very records that are to be cloned.
    if (&source == this)
        return;
    Clear();
    records_.reserve(source.records_.size());
    for (const auto& record : source.records_)
        records_.push_back(TOrvelDBRecord::CloneRecord(*record));
}

int TOrvelDatabase::Find(int fieldIndex, std::string_view value) const
{
    for (std::size_t i = 0; i < records_.size(); ++i)
        if (records_[i]->GetField(fieldIndex) == value)
            return static_cast<int>(i);
    return -1;
}

void TOrvelDatabase::LoadFromFile(const std::string& fileName)
{
    // The old records go before the file is read, so a read that throws leaves an empty list, not
    // the previous catalogue.
    Clear();
    LoadFromText(ReadWholeFile(fileName));
}

void TOrvelDatabase::LoadFromText(std::string_view text)
{
    Clear();
    TLineReader lines(text);
    for (std::string_view line; lines.Next(line);) {
        auto record = std::make_unique<TOrvelDBRecord>();
        // Parsed before it is added, so a bad line leaves no half-filled record behind. An empty
        // line between others counts as a bad line too. The values are copied, so the records do
        // not need text afterwards.
        record->SetCSVLine(line);
        records_.push_back(std::move(record));
    }
}

std::string TOrvelDatabase::ToText() const
{
    std::string text;
    std::size_t estimate = 0;
    // Ten commas and the line end take 12 of the 32 bytes, the rest is room for quotes. It is only
    // an estimate; the string grows when a record needs more.
    for (const auto& record : records_)
        estimate += record->DataSize() + 32; // separators, quotes, line end
    text.reserve(estimate);
    for (const auto& record : records_) {
        record->AppendCSVLine(text);
        text += "\r\n";
    }
    return text;
}

void TOrvelDatabase::CorrectMarks(const std::unordered_set<std::string>& archives)
{
    for (const auto& record : records_) {
        const std::string_view file = record->GetField(File);
        const std::string_view state = record->GetField(State);
        // An archive on disk wins over whatever State held. Without one, only the two download
        // marks are cleared and other text in State stays. SetField invalidates file and state, so
        // neither may be used after it.
        if (IsPlainName(file) && archives.count(std::string(file)))
            record->SetField(State, StateMarks[StateDownloaded]);
        else if (state == StateMarks[StateDownloading] || state == StateMarks[StateDownloaded])
            record->SetField(State, StateMarks[StateNone]);
    }
}

void TOrvelDatabase::SaveToFile(const std::string& fileName) const
{
    WriteFileAtomically(fileName, ToText());
}

namespace {

// The first record of each File, by index: an open-addressing table whose
// slots hold record indexes, so it allocates once and compares against the
// records' current fields.
class TFirstByFile {
public:
    TFirstByFile(const std::vector<std::unique_ptr<TOrvelDBRecord>>& records, std::size_t capacity) : records_(records)
    {
        // The size is a power of two, so that a mask can replace the modulo, and at least twice
        // the capacity, so that free slots remain. For 13 records it goes from 16 to 32.
        std::size_t size = 16;
        while (size < capacity * 2)
            size *= 2;
        slots_.assign(size, Empty);
    }
    // The index of the first record with this File, or -1.
    long long Find(std::string_view file) const
    {
        // Probing steps to the next slot and wraps at the end (with 32 slots, 31 is followed by
        // 0). Entries are never removed, so the first empty slot proves the File absent. This
        // holds only while the File fields of the entered records stay unchanged.
        for (std::size_t s = Start(file);; s = (s + 1) & (slots_.size() - 1)) {
            if (slots_[s] == Empty)
                return -1;
            if (records_[slots_[s]]->GetField(File) == file)
                return static_cast<long long>(slots_[s]);
        }
    }
    // Adds record index unless an earlier record has the same File.
    void Add(std::size_t index)
    {
        const std::string_view file = records_[index]->GetField(File);
        for (std::size_t s = Start(file);; s = (s + 1) & (slots_.size() - 1)) {
            if (slots_[s] == Empty) {
                slots_[s] = index;
                return;
            }
            if (records_[slots_[s]]->GetField(File) == file)
                return;
        }
    }

private:
    static constexpr std::size_t Empty = static_cast<std::size_t>(-1);
    std::size_t Start(std::string_view file) const { return std::hash<std::string_view>{}(file) & (slots_.size() - 1); }
    const std::vector<std::unique_ptr<TOrvelDBRecord>>& records_;
    std::vector<std::size_t> slots_;
};

} // namespace

void TOrvelDatabase::MergeStates(const TOrvelDatabase& previous)
{
    // Kept up to date as records are appended, so every lookup gives what a
    // scan from index 0 would find.
    TFirstByFile first(records_, records_.size() + previous.records_.size());
    // Entering the indexes in ascending order makes the lowest one win among records with the same
    // File.
    for (std::size_t i = 0; i < records_.size(); ++i)
        first.Add(i);

    // previous must be a different database: the loop walks its list while this one may grow, and
    // state is a view into its records.
    for (const auto& p : previous.records_) {
        const std::string_view file = p->GetField(File);
        const std::string_view state = p->GetField(State);
        if (const long long i = first.Find(file); i >= 0) {
            // The previous State replaces the current one even when it is empty. If previous holds
            // a File twice, the later record's State is the one that remains.
            records_[static_cast<std::size_t>(i)]->SetField(State, state);
        } else if (state == StateMarks[StateDownloaded]) {
            // A downloaded piece that has left the web listing stays.
            records_.push_back(TOrvelDBRecord::CloneRecord(*p));
            // Entered at once, so a later record of previous with the same File updates this clone
            // and adds no second one.
            first.Add(records_.size() - 1);
        }
    }
    // Comes last because it moves the records, after which the indexes held in first no longer
    // match.
    Sort(Number, false);
}

std::vector<int> TOrvelDatabase::SortedOrder(int fieldIndex, bool ascending) const
{
    struct Key {
        std::uint64_t prefix;
        std::string_view field;
        std::string_view number;
        std::size_t index;
    };
    std::vector<Key> keys;
    keys.reserve(records_.size());
    for (std::size_t i = 0; i < records_.size(); ++i) {
        const std::string_view field = records_[i]->GetField(fieldIndex);
        keys.push_back({KeyPrefix(field), field, records_[i]->GetField(Number), i});
    }
    const auto compare = [](const Key& a, const Key& b) {
        int c;
        if (a.prefix != b.prefix)
            c = a.prefix < b.prefix ? -1 : 1;
        else
            c = CompareBytes(a.field, b.field);
        return c != 0 ? c : CompareBytes(a.number, b.number);
    };
    // Descending tests for > 0 instead of reversing an ascending result, so records equal in both
    // the field and Number keep their present order in either direction.
    if (ascending)
        std::stable_sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) { return compare(a, b) < 0; });
    else
        std::stable_sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) { return compare(a, b) > 0; });

    std::vector<int> order;
    order.reserve(keys.size());
    for (const Key& key : keys)
        order.push_back(static_cast<int>(key.index));
    return order;
}

void TOrvelDatabase::Sort(int fieldIndex, bool ascending)
{
    if (records_.size() < 2)
        return;
    std::vector<std::unique_ptr<TOrvelDBRecord>> sorted;
    sorted.reserve(records_.size());
    // The whole order is computed before the first pointer moves, since SortedOrder reads every
    // record. From then on records_ holds null pointers until it is replaced below; with the space
    // reserved, no allocation can fail in between.
    for (const int i : SortedOrder(fieldIndex, ascending))
        sorted.push_back(std::move(records_[static_cast<std::size_t>(i)]));
    records_ = std::move(sorted);
}

void TOrvelDatabase::ListStates(std::vector<std::string>& target) const
{
    std::vector<std::string> states;
    states.reserve(records_.size());
    for (const auto& record : records_)
        states.emplace_back(record->GetField(State));
    // The states are copies, so they stay valid when the records change later, and target keeps
    // its old content until the new list is complete.
    target = std::move(states);
}

} // namespace orvel
