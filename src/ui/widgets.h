#pragma once

#include <QString>

class QDialog;
class QObject;
class QSize;
class QTimer;

namespace orvel {

// A timer named as the form names it, not started; singleShot for the
// timers a handler runs once.
QTimer* MakeTimer(QObject* parent, const char* name, int intervalMs, bool singleShot);

// A dialog with a fixed frame: its form name, its caption, a title bar with
// only the close button, and a size the user cannot change.
void MakeFixedDialog(QDialog& dialog, const char* name, const QString& caption, const QSize& size);

} // namespace orvel
