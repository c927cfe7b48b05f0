#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

class QWidget;

namespace orvel {

// A dialog's screen position in its own section ("Left", "Top") of the
// settings file named by IniFileName(). Each opens and closes the file. A
// position that would leave the dialog out of reach is not used
// (ReachablePosition).
void LoadStoredPosition(QWidget& form, const char* section);
void SaveStoredPosition(const QWidget& form, const char* section);

// Where a window whose frame would be frame goes so that the user can grab
// its title bar: where it is while a corner of its title bar (48 by 8
// pixels) lies on one of screens, else the top-left corner of primary. A
// position saved on a screen that is gone, or hand-edited, would otherwise
// open the window where nobody can see it.
QPoint ReachablePosition(const QRect& frame, const QList<QRect>& screens, const QRect& primary);
// The same with the screens' free areas as the system gives them now.
QPoint ReachablePosition(const QRect& frame);

} // namespace orvel
