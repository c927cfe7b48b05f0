#pragma once

#include <QAnyStringView>
#include <QString>

class QDialog;
class QLabel;
class QLineEdit;
class QObject;
class QPushButton;
class QSize;
class QTimer;
class QWidget;

namespace orvel {

// A timer named as the form names it, not started; singleShot for the
// timers a handler runs once.
QTimer* MakeTimer(QObject* parent, const char* name, int intervalMs, bool singleShot);

// A dialog with a fixed frame: its form name, its caption, a title bar with
// only the close button, and a size the user cannot change.
void MakeFixedDialog(QDialog& dialog, const char* name, const QString& caption, const QSize& size);

// The controls of the dialogs, each named as the form names it (a name, not
// a text: no translation) and placed at (left, top).
// A label of plain text, one line high; width 0 makes it as wide as its text.
QLabel* MakeLabel(QWidget* parent, QAnyStringView name, const QString& text, int left, int top, int width = 0);
// A one-line edit; height 0 is the style's own.
QLineEdit* MakeEdit(QWidget* parent, QAnyStringView name, int left, int top, int width, int height = 0);
// A push button of the dialogs' button size, 88 by 24.
QPushButton* MakeButton(QWidget* parent, QAnyStringView name, const QString& text, int left, int top);

// Adds to a (non-native) file dialog a line or two that say what it asks
// for and what its Cancel does.
void AddExplanation(QDialog& dialog, const QString& text);

// Keys that are a shortcut of one of window's actions run the action even
// while edit has the focus, instead of the edit's own meaning for them (on
// X11 a line edit takes Ctrl+U to delete what was typed).
void LetWindowShortcutsWin(QWidget* edit, QWidget* window);

} // namespace orvel
