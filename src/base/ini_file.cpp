/*
 * Loads an INI file into memory once, answers reads from that copy, and writes the whole copy back
 * when UpdateFile is called. A file that exists but cannot be read is remembered by name for the
 * rest of the run, and UpdateFile refuses to replace it. The functions at the end keep one file
 * name for the whole process.
 */
#include "base/ini_file.h"

#include "base/atomic_file.h"
#include "base/orvel_error.h"

// Bytes pass through unchanged: no character conversion, nothing to link.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <charconv>
#include <filesystem>

namespace orvel {

// With multiKey off, a key that stands twice in a section keeps its last value.
struct TIniFile::Data : CSimpleIniA {
    Data() : CSimpleIniA(/*utf8*/ false, /*multiKey*/ false, /*multiLine*/ false) {}
};

TIniFile::TIniFile(std::string fileName) : fileName_(std::move(fileName)), ini_(std::make_unique<Data>())
{
    ini_->SetSpaces(false); // key=value, as the file has always been written
    ini_->SetQuotes(false);
    std::error_code ec;
    // symlink_status does not follow links, so a link to a missing file counts as there: reading
    // it fails, and the link is not replaced by a new file.
    const auto status = std::filesystem::symlink_status(fileName_, ec);
    if (status.type() == std::filesystem::file_type::not_found)
        return; // no file yet: the defaults apply
    try {
        ini_->LoadData(ReadWholeFile(fileName_));
    } catch (const TOrvelError&) {
        // A file that is there but cannot be read gives the defaults, and
        // this run never writes it: that would lose what it holds.
        readFailed_ = true;
        // The set is shared, so another TIniFile opened under the same name cannot save either.
        UnreadableFiles().insert(fileName_);
    }
}

std::set<std::string>& TIniFile::UnreadableFiles()
{
    static std::set<std::string> names;
    return names;
}

std::string TIniFile::ReadErrorMessage() const
{
    return QuotedPathMessage(QT_TRANSLATE_NOOP("TOrvelError", "Unable to read the settings file \"%1\"; its settings "
                                                              "are not used this time and it is left as it is"),
                             fileName_);
}

// Defaulted here because unique_ptr needs the complete Data to delete it.
TIniFile::~TIniFile() = default;

// Accepts a number only if it fills the whole text and fits an int: "+5" gives 5, while "", "12a"
// and "99999999999" give false and leave value untouched.
bool ParseDecimalInt(const std::string& text, int& value)
{
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+')
        ++first;
    if (first == last)
        return false;
    int parsed = 0;
    const auto [end, ec] = std::from_chars(first, last, parsed, 10);
    if (ec != std::errc() || end != last)
        return false;
    value = parsed;
    return true;
}

int TIniFile::ReadInteger(const std::string& section, const std::string& key, int defaultValue) const
{
    const char* text = ini_->GetValue(section.c_str(), key.c_str(), nullptr);
    int value = defaultValue;
    if (text == nullptr || !ParseDecimalInt(text, value))
        return defaultValue;
    return value;
}

bool TIniFile::HasKey(const std::string& section, const std::string& key) const
{
    // A key with an empty value counts as present; null stands for a missing one.
    return ini_->GetValue(section.c_str(), key.c_str(), nullptr) != nullptr;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const
{
    const char* text = ini_->GetValue(section.c_str(), key.c_str(), nullptr);
    return text ? std::string(text) : defaultValue;
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int value)
{
    WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value)
{
    ini_->SetValue(section.c_str(), key.c_str(), value.c_str());
}

bool TIniFile::UpdateFile()
{
    if (UnreadableFiles().count(fileName_))
        return false;
    // The text is complete before the file is touched, so a failed Save leaves the old file as it
    // was.
    std::string text;
    if (ini_->Save(text) < 0)
        throw TOrvelError(
            QuotedPathMessage(QT_TRANSLATE_NOOP("TOrvelError", "Unable to create file \"%1\""), fileName_));
    WriteFileAtomically(fileName_, text);
    return true;
}

} // namespace orvel

namespace orvel {

namespace {
std::string& IniFileNameStorage()
{
    static std::string name;
    return name;
}
} // namespace

// Empty until SetIniFileName is called; the returned reference shows later changes too.
const std::string& IniFileName()
{
    return IniFileNameStorage();
}

void SetIniFileName(std::string fileName)
{
    IniFileNameStorage() = std::move(fileName);
}

} // namespace orvel
