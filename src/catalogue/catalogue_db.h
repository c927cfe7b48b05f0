#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace orvel {

// Field indexes of a catalogue record, in file order.
enum FieldIndex : int {
    State = 0,
    Star,
    Title,
    Genre,
    Author,
    Date,
    Time,
    Member,
    Size,
    Number,
    File,
};
inline constexpr int FieldCount = 11;

// State numbers and the marks they store in the State field.
enum StateNumber : int { StateNone = 0, StateDownloading = 1, StateDownloaded = 2 };
inline constexpr std::array<std::string_view, 3> StateMarks = {"", "@", "+"};

// The genres in the order the web listing numbers them.
inline constexpr std::array<std::string_view, 12> GenreNames = {
    "Popular", "Classical", "Movie", "Television", "Animation", "Chorus",
    "Wind",    "Disney",    "Folk",  "Game",       "Christmas", "Other",
};

// One catalogue entry: eleven UTF-8 text fields.
// The fields live back to back in one buffer, which keeps a loaded catalogue
// close to the size of its file; GetField views into that buffer, so a view
// is valid only until the record is next changed.
class TOrvelDBRecord {
public:
    std::string_view GetField(int index) const
    {
        const std::uint32_t begin = index == 0 ? 0 : end_[index - 1];
        return std::string_view(data_).substr(begin, end_[index] - begin);
    }
    void SetField(int index, std::string_view value);

    // The record as one catalogue-file line, without the line end.
    std::string GetCSVLine() const;
    void AppendCSVLine(std::string& out) const;
    // Fills the record from a catalogue-file line. Throws TOrvelError
    // "List index (n) out of bounds" when the line holds fewer than eleven
    // values; the record is then unchanged.
    void SetCSVLine(std::string_view line);

    void Assign(const TOrvelDBRecord& source);
    // Bytes of all eleven fields together.
    std::size_t DataSize() const { return data_.size(); }
    static std::unique_ptr<TOrvelDBRecord> CloneRecord(const TOrvelDBRecord& source);

private:
    std::string data_;
    std::array<std::uint32_t, FieldCount> end_{};
};

// Byte-wise comparison of two records by one field with Number as the
// tie-break, reversed as a whole when descending.
int CompareRecords(const TOrvelDBRecord& a, const TOrvelDBRecord& b, int fieldIndex, bool ascending);

// An ordered list that owns its records.
class TOrvelDatabase {
public:
    TOrvelDatabase() = default;
    TOrvelDatabase(const TOrvelDatabase&) = delete;
    TOrvelDatabase& operator=(const TOrvelDatabase&) = delete;
    TOrvelDatabase(TOrvelDatabase&&) noexcept = default;
    TOrvelDatabase& operator=(TOrvelDatabase&&) noexcept = default;

    int Count() const { return static_cast<int>(records_.size()); }
    // Throws TOrvelError "List index (i) out of bounds" outside 0..Count-1.
    TOrvelDBRecord& GetRecord(int index);
    const TOrvelDBRecord& GetRecord(int index) const;
    void Add(std::unique_ptr<TOrvelDBRecord> record);
    void Clear();

    // Clears, then appends a clone of every record of source.
    void Assign(const TOrvelDatabase& source);
    // The lowest index whose field equals value byte for byte, or -1.
    int Find(int fieldIndex, std::string_view value) const;

    // Throws TOrvelError "Unable to open file "<path>"" or, for a line with
    // fewer than eleven values, "List index (n) out of bounds"; the records
    // of the lines before a bad line stay loaded.
    void LoadFromFile(const std::string& fileName);
    void LoadFromText(std::string_view text);
    // Replaces the file atomically. Throws TOrvelError
    // "Unable to create file "<path>"".
    void SaveToFile(const std::string& fileName) const;
    // The whole file content: every record's line followed by CR LF.
    std::string ToText() const;

    // Carries the State of the previous catalogue over to this freshly
    // downloaded one, keeps downloaded pieces that left the listing, then
    // sorts by Number, highest first.
    void MergeStates(const TOrvelDatabase& previous);
    // Makes the download marks agree with the archives on disk, whose names
    // are archives: "+" where a record's archive is there, and "" for an "@"
    // or "+" whose archive is not (an unfinished download, a deleted
    // archive). Only a File that is a plain name can be there.
    void CorrectMarks(const std::unordered_set<std::string>& archives);
    // Stable sort by one field, Number breaking ties.
    void Sort(int fieldIndex, bool ascending);
    // The indexes of the records in the order Sort gives them.
    std::vector<int> SortedOrder(int fieldIndex, bool ascending) const;
    // Replaces target with the State of every record, in order.
    void ListStates(std::vector<std::string>& target) const;

private:
    std::vector<std::unique_ptr<TOrvelDBRecord>> records_;
};

} // namespace orvel
