/*
 * Runs outside tools and keeps what they produce as a reference to compare with. The constructor
 * has a Python script fill folder_ and reads the piece table from there; Archive and Files later
 * read archives in the same folder, so it must outlive those calls. Files unpacks an archive on
 * first request and remembers the contents in extracted_, which ExtractedIn compares with a
 * folder.
 */
#include "site_reference.h"

#include "core_test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringDecoder>

#include <filesystem>
#include <fstream>
#include <iterator>

int RunTool(const QString& program, const QStringList& arguments, const QString& folder)
{
    QProcess tool;
    if (!folder.isEmpty())
        tool.setWorkingDirectory(folder);
    tool.setStandardInputFile(QProcess::nullDevice());
    tool.setStandardOutputFile(QProcess::nullDevice());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    // waitForFinished is also false when the tool could not start, so a missing program gives -1
    // too. The second wait lets the killed process end before its QProcess is destroyed.
    if (!tool.waitForFinished(60000)) {
        tool.kill();
        tool.waitForFinished();
        return -1;
    }
    return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
}

TSiteReference::TSiteReference(const QString& folder, const QString& genreRows) : folder_(folder)
{
    const int rc = RunTool(QStringLiteral("python3"), {QStringLiteral(ORVEL_REFERENCE_SCRIPT), folder_,
                                                       QStringLiteral("--genre-rows"), genreRows});
    QFile table(folder_ + QStringLiteral("/pieces.tsv"));
    if (rc != 0 || !table.open(QIODevice::ReadOnly))
        return;
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QStringList f = QString::fromUtf8(line).split(QLatin1Char('\t'));
        // Drops the empty string that split leaves after a final newline, and any row without
        // exactly ten columns.
        if (f.size() != 10)
            continue;
        // Not in column order: the file name is column 9, after the two counts in 7 and 8.
        pieces_.push_back({f[0].toInt(), f[1], f[2], f[3], f[4], f[5], f[6], f[9], f[7].toInt(), f[8].toInt()});
    }
}

std::string TSiteReference::Archive(const QString& file) const
{
    return ReadFile((folder_ + QStringLiteral("/archives/") + file).toStdString());
}

const std::map<QString, std::string>& TSiteReference::Files(const QString& file)
{
    auto it = extracted_.find(file);
    if (it != extracted_.end())
        return it->second;
    // The empty entry is stored before the tool runs, so a failed extraction is remembered and not
    // tried again.
    std::map<QString, std::string>& files = extracted_[file];
    const QString out = folder_ + QStringLiteral("/extracted/") + file;
    QDir().mkpath(out);
    const bool extracted = RunTool(QStringLiteral("lhasa"),
                                   {QStringLiteral("-xqf"), folder_ + QStringLiteral("/archives/") + file}, out) == 0;
    // Raw names: Qt would read the Shift_JIS bytes as UTF-8.
    if (extracted)
        for (const auto& entry : std::filesystem::directory_iterator(out.toStdString())) {
            QStringDecoder shiftJis("Shift_JIS");
            std::ifstream in(entry.path(), std::ios::binary);
            files[shiftJis(QByteArray::fromStdString(entry.path().filename().native()))] =
                std::string(std::istreambuf_iterator<char>(in), {});
        }
    // Removed by their bytes as well: Qt cannot name these files to remove
    // them, and the test's folder would stay behind.
    std::error_code ignored;
    std::filesystem::remove_all(out.toStdString(), ignored);
    return files;
}

bool TSiteReference::ExtractedIn(const QString& file, const QString& folder)
{
    const auto& files = Files(file);
    // An empty reference matches nothing, not even an empty folder. With equal counts, finding
    // each name below leaves no room for an extra file.
    if (files.empty() || QDir(folder).entryList(QDir::Files | QDir::Hidden).size() != qsizetype(files.size()))
        return false;
    for (const auto& [name, bytes] : files) {
        QFile extracted(folder + "/" + name);
        if (!extracted.open(QIODevice::ReadOnly) || extracted.readAll().toStdString() != bytes)
            return false;
    }
    return true;
}
