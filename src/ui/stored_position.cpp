/*
 * Keeps a window's place in the ini file and restores it only where enough of its title bar can be
 * seen to drag it. LoadStoredPosition passes the stored corner, with the form's present size,
 * through ReachablePosition before moving; SaveStoredPosition writes the corner back under the
 * same section.
 */
#include "ui/stored_position.h"

#include "base/ini_file.h"

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace orvel {

namespace {

// A dialog's position settings, in the section named after the dialog.
TSetting<int> LeftSetting(const char* section)
{
    return {section, "Left", 0};
}

TSetting<int> TopSetting(const char* section)
{
    return {section, "Top", 0};
}

} // namespace

void LoadStoredPosition(QWidget& form, const char* section)
{
    const TIniFile ini(IniFileName());
    const QPoint stored(Read(ini, LeftSetting(section)), Read(ini, TopSetting(section)));
    // Only the corner is stored, so the form needs its width before this call.
    form.move(ReachablePosition(QRect(stored, form.frameGeometry().size())));
}

void SaveStoredPosition(const QWidget& form, const char* section)
{
    TIniFile ini(IniFileName());
    Write(ini, LeftSetting(section), form.pos().x());
    Write(ini, TopSetting(section), form.pos().y());
    ini.UpdateFile();
}

QPoint ReachablePosition(const QRect& frame, const QList<QRect>& screens, const QRect& primary)
{
    constexpr int TitleBarHeight = 24;
    const QRect titleBar(frame.left(), frame.top(), std::max(frame.width(), 1), TitleBarHeight);
    for (const QRect& screen : screens) {
        const QRect shown = titleBar.intersected(screen);
        // One screen must show this much by itself: on a screen spanning x 0 to 1919, a wide frame
        // at 1872 shows 48 pixels and stays, at 1873 it does not.
        if (shown.width() >= 48 && shown.height() >= 8)
            return frame.topLeft();
    }
    return primary.topLeft();
}

QPoint ReachablePosition(const QRect& frame)
{
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens << screen->availableGeometry();
    const QScreen* primary = QGuiApplication::primaryScreen();
    // With no screen to test against, the position is kept.
    if (!primary)
        return frame.topLeft();
    return ReachablePosition(frame, screens, primary->availableGeometry());
}

} // namespace orvel
