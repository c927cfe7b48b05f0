#pragma once

#include <memory>
#include <set>
#include <string>

namespace orvel {

// The settings file "orvelplayer.ini": sections of key=value lines.
// It is read when opened; writes stay in memory until UpdateFile, which
// replaces the file atomically and keeps every section and key it does not
// know. Values pass byte for byte, without quoting.
class TIniFile {
public:
    // A missing or unreadable file reads as empty.
    explicit TIniFile(std::string fileName);
    // The file is there but could not be read (no permission, a folder in
    // its place, an I/O error). Such a file is never written in this run.
    bool ReadFailed() const { return readFailed_; }
    std::string ReadErrorMessage() const;
    ~TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    // A missing key, or a value that is not a decimal 32-bit integer, gives
    // the default.
    int ReadInteger(const std::string& section, const std::string& key, int defaultValue) const;
    std::string ReadString(const std::string& section, const std::string& key, const std::string& defaultValue) const;
    bool HasKey(const std::string& section, const std::string& key) const;
    void WriteInteger(const std::string& section, const std::string& key, int value);
    void WriteString(const std::string& section, const std::string& key, const std::string& value);

    // Writes the file; false, and nothing written, when this run could not
    // read it. Throws TOrvelError "Unable to create file "<path>"".
    bool UpdateFile();

private:
    static std::set<std::string>& UnreadableFiles();

    std::string fileName_;
    bool readFailed_ = false;
    struct Data;
    std::unique_ptr<Data> ini_;
};

// One entry of the settings file, declared once: its section, its key and
// what it reads as when the file does not hold it. Loading and saving walk
// the same declarations.
template <typename T>
struct TSetting {
    std::string section;
    std::string key;
    T defaultValue;
};

inline int Read(const TIniFile& ini, const TSetting<int>& setting)
{
    return ini.ReadInteger(setting.section, setting.key, setting.defaultValue);
}
inline std::string Read(const TIniFile& ini, const TSetting<std::string>& setting)
{
    return ini.ReadString(setting.section, setting.key, setting.defaultValue);
}
inline void Write(TIniFile& ini, const TSetting<int>& setting, int value)
{
    ini.WriteInteger(setting.section, setting.key, value);
}
inline void Write(TIniFile& ini, const TSetting<std::string>& setting, const std::string& value)
{
    ini.WriteString(setting.section, setting.key, value);
}

// Parses a whole string as a decimal 32-bit integer (optional sign).
bool ParseDecimalInt(const std::string& text, int& value);

// The full path of the settings file, set once by the main window when it is
// created; the dialogs with a stored position read it.
const std::string& IniFileName();
void SetIniFileName(std::string fileName);

} // namespace orvel
