#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>

namespace orvel {

// The command line that starts Muse on a score: the quoted Muse path, the
// switches of the chosen options in table order, the quoted score path.
std::string MuseCommandLine(const std::string& musePath, std::uint32_t options, const std::string& scorePath);

// How Muse is started without a shell: the program and its arguments, the
// same parts as the command line. Muse is a Windows program: on other
// systems a path ending in ".exe" runs through Wine (wine is its path, empty
// when Wine is missing, which makes the launch empty too), and the score is
// handed over as a Windows path on Wine's Z: drive.
struct TMuseLaunch {
    QString program;
    QStringList arguments;
    bool IsEmpty() const { return program.isEmpty(); }
};
TMuseLaunch MuseLaunchFor(const QString& musePath, std::uint32_t options, const QString& scorePath,
                          const QString& wine);

// "/home/u/tune.mus" -> "Z:\home\u\tune.mus", as Wine maps the root.
QString WineWindowsPath(const QString& path);

} // namespace orvel
